# Compresses SOURCE (a file of the current source directory) into OUTPUT_VARIABLE's file in the
# current binary directory, as Debian wants documentation and pages: gzip -9, without a time
# stamp, so that every build gives the same bytes. TARGET builds it with ALL.
find_program(PELL_GZIP gzip REQUIRED)
function(pell_gzip_file source target output_variable)
  set(copy "${CMAKE_CURRENT_BINARY_DIR}/${source}")
  set(compressed "${copy}.gz")
  add_custom_command(OUTPUT "${compressed}"
    COMMAND ${CMAKE_COMMAND} -E copy "${CMAKE_CURRENT_SOURCE_DIR}/${source}" "${copy}"
    COMMAND ${PELL_GZIP} -9 -n -f "${copy}"
    DEPENDS "${source}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS "${compressed}")
  set(${output_variable} "${compressed}" PARENT_SCOPE)
endfunction()
