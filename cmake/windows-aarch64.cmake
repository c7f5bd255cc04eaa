# SPDX-License-Identifier: Apache-2.0
# Cross build for 64-bit Arm Windows (Windows on Arm) with Debian's clang and
# lld. Debian has no MinGW-w64 runtime and no C++ runtime for arm64, so:
# - headers: MinGW-w64's (packaged for x86-64, written for every Windows
#   processor), clang's own, and libstdc++'s header-only parts (<atomic>,
#   <utility>, <cstdint>, ...), with none of the compiler's default folders;
# - libraries: none but import libraries of system DLLs, which
#   wpapsk_import_libraries (cmake/WpapskTargets.cmake) writes from .def files
#   with llvm-dlltool; the DLL's entry point is its DllMain.
# Test programs are C and run under Debian's arm64 Wine through qemu-aarch64
# (tests/windows-arm64).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ARM64)
set(WPAPSK_WINDOWS_NO_RUNTIME ON)

set(_triple aarch64-w64-windows-gnu)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET ${_triple})
set(CMAKE_CXX_COMPILER_TARGET ${_triple})
find_program(CMAKE_RC_COMPILER NAMES llvm-windres llvm-windres-14 REQUIRED DOC "llvm-windres (Debian package llvm-14)")
find_program(CMAKE_OBJDUMP NAMES llvm-objdump llvm-objdump-14 REQUIRED DOC "llvm-objdump (Debian package llvm)")
find_program(WPAPSK_DLLTOOL NAMES llvm-dlltool llvm-dlltool-14 REQUIRED DOC "llvm-dlltool (Debian package llvm)")

set(_mingw_headers /usr/x86_64-w64-mingw32/include)
set(_libstdcxx_headers /usr/lib/gcc/x86_64-w64-mingw32/12-posix/include/c++)
execute_process(COMMAND ${CMAKE_C_COMPILER} -print-resource-dir OUTPUT_VARIABLE _clang_resources
    OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
foreach(_folder ${_mingw_headers} ${_libstdcxx_headers}/x86_64-w64-mingw32)
    if(NOT IS_DIRECTORY ${_folder})
        message(FATAL_ERROR "${_folder} is missing (apt-get install g++-mingw-w64-x86-64-posix)")
    endif()
endforeach()
# System folders (-isystem), libstdc++'s first: its <cstdlib> and <cmath> reach
# the C headers with #include_next.
set(_c_folders "-isystem ${_clang_resources}/include -isystem ${_mingw_headers}")
set(CMAKE_C_FLAGS_INIT "-nostdinc ${_c_folders}")
set(CMAKE_CXX_FLAGS_INIT
    "-nostdinc -isystem ${_libstdcxx_headers} -isystem ${_libstdcxx_headers}/x86_64-w64-mingw32 ${_c_folders}")
set(CMAKE_RC_FLAGS_INIT "--target=aarch64-w64-mingw32 -I${_mingw_headers}")
# lld, no start files, no default libraries: each target names its imports.
# (The compile flags come along to the link, where -nostdinc means nothing.)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fuse-ld=lld -nostdlib -Wno-unused-command-line-argument")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-fuse-ld=lld -nostdlib -Wno-unused-command-line-argument")
set(CMAKE_C_STANDARD_LIBRARIES "" CACHE STRING "None: each target names its import libraries")
set(CMAKE_CXX_STANDARD_LIBRARIES "" CACHE STRING "None: each target names its import libraries")
# Nothing links without its import libraries, so CMake's checks only compile.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
