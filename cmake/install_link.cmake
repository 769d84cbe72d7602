# A relative symbolic link installed as DESTINATION/NAME, pointing at TARGET (a path below the
# install prefix), so that a staged or moved tree keeps working.
function(pell_install_link destination name target)
  file(RELATIVE_PATH relative "/${destination}" "/${target}")
  install(CODE "
    set(link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${destination}/${name}\")
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${destination}\")
    file(REMOVE \"\${link}\")
    file(CREATE_LINK \"${relative}\" \"\${link}\" SYMBOLIC)
    message(STATUS \"Installing: \${link}\")
  ")
endfunction()
