# The DOS build: g++ emitting 16-bit real-mode code (-m16, a 386 or later), freestanding, linked
# by GNU ld into small-model MZ executables (runtime/dos16/dos.ld). Use with
#   cmake -S . -B build-dos -DCMAKE_TOOLCHAIN_FILE=cmake/dos.cmake && cmake --build build-dos
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(PELL_DOS ON CACHE BOOL "Build the real-DOS executables" FORCE)

find_program(PELL_DOS_CXX NAMES g++-12 g++ REQUIRED)
find_program(PELL_DOS_LD NAMES ld.bfd ld REQUIRED)
set(CMAKE_CXX_COMPILER "${PELL_DOS_CXX}")
set(CMAKE_ASM_COMPILER "${PELL_DOS_CXX}")
set(CMAKE_LINKER "${PELL_DOS_LD}")
# Only compiles are tried: nothing of the host's C library can be linked.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# -m16 does not pick the 32-bit c++config.h by itself; g++-multilib brings it.
execute_process(COMMAND "${PELL_DOS_CXX}" -dumpversion OUTPUT_VARIABLE pell_gcc_major
                OUTPUT_STRIP_TRAILING_WHITESPACE)
string(REGEX MATCH "^[0-9]+" pell_gcc_major "${pell_gcc_major}")
set(PELL_DOS_CXXCONFIG "/usr/include/x86_64-linux-gnu/c++/${pell_gcc_major}/32")

# Code size decides the options: the code segment holds 64 KiB, and 16-bit code with 32-bit
# operands is large. (The build type's -O2, which CMake puts after these, overrides -Os.) Arguments go in registers (-mregparm=3, also for the helpers that g++ calls
# by itself, like __udivdi3), the stack is aligned to 4, and only small functions are inlined.
# The assembler's "shortened" warnings mean an address or value did not fit 16 bits: errors.
set(pell_dos_flags "-m16 -march=i386 -ffreestanding -fno-pic -fno-pie -Os \
-mregparm=3 -mpreferred-stack-boundary=2 -finline-limit=8 -fomit-frame-pointer \
-fno-asynchronous-unwind-tables -fno-unwind-tables -ffunction-sections -fdata-sections -falign-functions=1 -falign-jumps=1 -falign-loops=1 -falign-labels=1 \
-fno-stack-protector -fno-threadsafe-statics -fno-use-cxa-atexit -Wa,--fatal-warnings \
-isystem ${PELL_DOS_CXXCONFIG}")
set(CMAKE_CXX_FLAGS_INIT "${pell_dos_flags} -fno-exceptions -fno-rtti")
set(CMAKE_ASM_FLAGS_INIT "${pell_dos_flags}")

# Executables are linked by ld itself, with the MZ layout of the linker script, into an ELF file
# (<TARGET>.elf, kept beside the image for tests/dos_services/check_link.sh), which objcopy writes
# out as the image, section by section at their load addresses. The static libraries of the
# folders refer to one another, so they are searched as one group. --emit-relocs keeps the
# relocations in the ELF file, so that the check can see where each one leads.
find_program(PELL_DOS_OBJCOPY NAMES objcopy REQUIRED)
set(CMAKE_CXX_LINK_EXECUTABLE
    "<CMAKE_LINKER> -m elf_i386 --gc-sections --emit-relocs -z noexecstack -e pell_start -T ${CMAKE_CURRENT_LIST_DIR}/../runtime/dos16/dos.ld <LINK_FLAGS> <OBJECTS> --start-group <LINK_LIBRARIES> --end-group -o <TARGET>.elf -Map=<TARGET>.map"
    "${PELL_DOS_OBJCOPY} -O binary <TARGET>.elf <TARGET>")
set(CMAKE_EXECUTABLE_SUFFIX "")
