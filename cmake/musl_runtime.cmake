# Executables linked statically against Debian's musl, with libstdc++ used through its headers
# alone: no C++ library code, no exceptions, no RTTI, and the few library pieces the headers
# call for (allocation, the throw helpers, the tree and hash table steps) from runtime/musl/.
# glibc's static start-up costs more than a whole command of the interpreter; musl's costs
# next to nothing.
#
#   PELL_MUSL_RUNTIME        true when such executables can be built here
#   pell_use_musl_runtime(target)   builds `target` that way (its sources compiled for musl)
#   pell_build_inputs_of(prefix target...)
#                            the sources, include directories and definitions of the targets
#                            and the libraries they link

option(PELL_MUSL "Build the interpreter statically against musl when musl-dev is installed" ON)
# For a build that ships the interpreter (packaging/build-deb): no musl is an error, not a warning.
option(PELL_REQUIRE_MUSL "Fail the configure when the interpreter cannot be built on musl" OFF)

set(PELL_MUSL_RUNTIME FALSE)
set(_musl_lib "/usr/lib/x86_64-linux-musl")
set(_musl_include "/usr/include/x86_64-linux-musl")

# Why musl cannot serve here, in `reason`; empty when it can, when the build asks for glibc, and
# in the DOS build, which has no Linux interpreter.
function(_pell_musl_probe result reason)
  set(${result} FALSE PARENT_SCOPE)
  set(${reason} "" PARENT_SCOPE)
  if(NOT PELL_MUSL OR PELL_SANITIZE OR PELL_FUZZERS OR PELL_DOS)
    return()
  endif()
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU" OR NOT CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
    set(${reason} "the musl build needs g++ on x86-64, not ${CMAKE_CXX_COMPILER_ID} on ${CMAKE_SYSTEM_PROCESSOR}" PARENT_SCOPE)
    return()
  endif()
  foreach(file "${_musl_lib}/crt1.o" "${_musl_lib}/crti.o" "${_musl_lib}/crtn.o"
          "${_musl_lib}/libc.a" "${_musl_include}/stdlib.h")
    if(NOT EXISTS "${file}")
      set(${reason} "no musl-dev (${file} is missing; apt-get install musl-dev)" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${result} TRUE PARENT_SCOPE)
endfunction()

_pell_musl_probe(_musl_usable _musl_missing)

if(_musl_usable)
  # GCC's own pieces: its freestanding headers and libgcc for the arithmetic helpers the compiler
  # may call. Not its start and end objects: they register unwind tables, which nothing reads
  # without exceptions (runtime/musl/dso_handle.cpp defines the one symbol they would give).
  foreach(piece include)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${piece}
                    OUTPUT_VARIABLE _path OUTPUT_STRIP_TRAILING_WHITESPACE)
    string(REPLACE "." "_" _name "${piece}")
    set(_gcc_${_name} "${_path}")
  endforeach()
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-libgcc-file-name
                  OUTPUT_VARIABLE _gcc_libgcc OUTPUT_STRIP_TRAILING_WHITESPACE)
  # libstdc++'s header directories, in the compiler's own order.
  set(_cxx_includes "")
  foreach(dir ${CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES})
    if(dir MATCHES "/c\\+\\+/")
      list(APPEND _cxx_includes "${dir}")
    endif()
  endforeach()
  # The kernel's own headers (<linux/...>, <asm/...>) without the rest of glibc's include tree.
  set(_kernel_headers "${CMAKE_BINARY_DIR}/musl-kernel-headers")
  file(MAKE_DIRECTORY "${_kernel_headers}")
  foreach(pair "linux=/usr/include/linux" "asm-generic=/usr/include/asm-generic"
          "asm=/usr/include/${CMAKE_LIBRARY_ARCHITECTURE}/asm")
    string(REPLACE "=" ";" pair "${pair}")
    list(GET pair 0 _link)
    list(GET pair 1 _target)
    if(EXISTS "${_target}" AND NOT EXISTS "${_kernel_headers}/${_link}")
      file(CREATE_LINK "${_target}" "${_kernel_headers}/${_link}" SYMBOLIC)
    endif()
  endforeach()

  # Such a program runs a few ten thousand instructions from cold caches, once per process:
  # smaller code beats faster loops, and a static executable needs no position-independent code.
  set(PELL_MUSL_COMPILE_OPTIONS
      -Os -fno-pie -nostdinc -fno-exceptions -fno-rtti -fno-threadsafe-statics
      -ffunction-sections -fdata-sections
      "--include=${CMAKE_SOURCE_DIR}/runtime/musl/libstdcxx_on_musl.h")
  # Joined to their directories: CMake would merge repeated separate "-isystem" words.
  foreach(dir ${_cxx_includes} "${_musl_include}" "${_gcc_include}")
    list(APPEND PELL_MUSL_COMPILE_OPTIONS "-isystem${dir}")
  endforeach()
  list(APPEND PELL_MUSL_COMPILE_OPTIONS "-idirafter${_kernel_headers}")
  # The start files before the objects; the libraries and end files after them. Text, read-only
  # data and headers in one segment: fewer mappings, fewer first-touch faults at each start.
  set(PELL_MUSL_LINK_OPTIONS
      -static -nostdlib -nostartfiles -Wl,--gc-sections -Wl,-z,noseparate-code
      "${_musl_lib}/crt1.o" "${_musl_lib}/crti.o")
  set(PELL_MUSL_LINK_LIBRARIES
      -Wl,--start-group "${_musl_lib}/libc.a" "${_gcc_libgcc}" -Wl,--end-group
      "${_musl_lib}/crtn.o")
  file(GLOB PELL_MUSL_RUNTIME_SOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/runtime/musl/*.cpp")

  # Proof that this compiler, these headers and this C library make a program that runs.
  set(_probe_dir "${CMAKE_BINARY_DIR}/CMakeFiles/musl-probe")
  file(MAKE_DIRECTORY "${_probe_dir}")
  file(WRITE "${_probe_dir}/probe.cpp" [=[
#include <map>
#include <string>
#include <unordered_map>
#include <vector>
int main() {
  std::map<std::string, int> sorted{{"b", 2}, {"a", 1}};
  std::unordered_map<std::string, int> hashed{{"c", 3}};
  std::vector<std::string> names(40, std::string(30, 'x'));
  return sorted.begin()->second + hashed["c"] + static_cast<int>(names.size()) == 44 ? 0 : 1;
}
]=])
  execute_process(
    COMMAND ${CMAKE_CXX_COMPILER} -std=c++20 -O2 ${PELL_MUSL_COMPILE_OPTIONS}
            ${PELL_MUSL_LINK_OPTIONS} "${_probe_dir}/probe.cpp" ${PELL_MUSL_RUNTIME_SOURCES}
            -I "${CMAKE_SOURCE_DIR}" ${PELL_MUSL_LINK_LIBRARIES} -o "${_probe_dir}/probe"
    RESULT_VARIABLE _built OUTPUT_VARIABLE _log ERROR_VARIABLE _log)
  if(_built EQUAL 0)
    execute_process(COMMAND "${_probe_dir}/probe" RESULT_VARIABLE _ran)
  endif()
  if(_built EQUAL 0 AND _ran EQUAL 0)
    set(PELL_MUSL_RUNTIME TRUE)
    message(STATUS "Interpreter: static musl build")
  else()
    file(WRITE "${_probe_dir}/log.txt" "${_log}")
    set(_musl_missing "musl-dev is installed, but a program built on it fails (see ${_probe_dir}/log.txt)")
  endif()
endif()

# One line, not CMake's warning block: what is wrong, what it costs, and the cure. A deliberate
# glibc build (PELL_MUSL=OFF, the sanitizers, the fuzzers) says nothing.
if(_musl_missing)
  set(_glibc_cost "static glibc, whose start-up about doubles the cost of each moved file")
  if(PELL_REQUIRE_MUSL)
    message(FATAL_ERROR "Interpreter: ${_musl_missing}; PELL_REQUIRE_MUSL refuses the interpreter on ${_glibc_cost}")
  endif()
  message(NOTICE "Warning: ${_musl_missing}: the interpreter is built on ${_glibc_cost}")
elseif(PELL_REQUIRE_MUSL AND NOT PELL_MUSL_RUNTIME AND NOT PELL_DOS)
  message(FATAL_ERROR "Interpreter: PELL_REQUIRE_MUSL asks for the musl build, which PELL_MUSL=OFF, PELL_SANITIZE or PELL_FUZZERS turns off")
endif()

# What building the targets and, recursively, the libraries they link takes, for a build that
# compiles their sources again: <prefix>_SOURCES (absolute paths), <prefix>_INCLUDES and
# <prefix>_DEFINITIONS, each target's own ones and those it passes on.
function(pell_build_inputs_of prefix)
  set(sources "")
  set(includes "")
  set(definitions "")
  set(pending ${ARGN})
  set(seen "")
  while(pending)
    list(POP_FRONT pending target)
    if(NOT TARGET ${target} OR target IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${target})
    get_target_property(type ${target} TYPE)
    set(properties INTERFACE_LINK_LIBRARIES INTERFACE_INCLUDE_DIRECTORIES
                   INTERFACE_COMPILE_DEFINITIONS)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(dir ${target} SOURCE_DIR)
      get_target_property(target_sources ${target} SOURCES)
      foreach(source ${target_sources})
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${dir}")
        list(APPEND sources "${source}")
      endforeach()
      list(APPEND properties LINK_LIBRARIES INCLUDE_DIRECTORIES COMPILE_DEFINITIONS)
    endif()
    foreach(property ${properties})
      get_target_property(values ${target} ${property})
      if(NOT values)
        continue()
      elseif(property MATCHES "LINK_LIBRARIES")
        list(APPEND pending ${values})
      elseif(property MATCHES "INCLUDE_DIRECTORIES")
        list(APPEND includes ${values})
      else()
        list(APPEND definitions ${values})
      endif()
    endforeach()
  endwhile()
  foreach(kind sources includes definitions)
    list(REMOVE_DUPLICATES ${kind})
  endforeach()
  set(${prefix}_SOURCES ${sources} PARENT_SCOPE)
  set(${prefix}_INCLUDES ${includes} PARENT_SCOPE)
  set(${prefix}_DEFINITIONS ${definitions} PARENT_SCOPE)
endfunction()

function(pell_use_musl_runtime target)
  target_sources(${target} PRIVATE ${PELL_MUSL_RUNTIME_SOURCES})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_options(${target} PRIVATE ${PELL_MUSL_COMPILE_OPTIONS})
  target_link_options(${target} PRIVATE ${PELL_MUSL_LINK_OPTIONS})
  target_link_libraries(${target} PRIVATE ${PELL_MUSL_LINK_LIBRARIES})
endfunction()
