# SPDX-License-Identifier: Apache-2.0
# Build settings shared by the project's own targets.

# wpapsk_project_options(<target>)
# Warnings (errors with WPAPSK_WERROR), no exceptions or RTTI in library code,
# and the sanitizers chosen in WPAPSK_SANITIZE.
function(wpapsk_project_options target)
    if(MSVC)
        target_compile_options(${target} PRIVATE /W4 $<$<BOOL:${WPAPSK_WERROR}>:/WX>)
    else()
        target_compile_options(${target} PRIVATE
            -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
            $<$<BOOL:${WPAPSK_WERROR}>:-Werror>)
    endif()
    wpapsk_sanitize(${target})
endfunction()

# wpapsk_library_options(<target>)
# For the library's own code: as above, plus no exceptions and no RTTI; on
# Linux no _FORTIFY_SOURCE (which some compilers turn on by default), whose
# __*_chk functions glibc has and musl does not.
function(wpapsk_library_options target)
    wpapsk_project_options(${target})
    if(NOT MSVC)
        target_compile_options(${target} PRIVATE -fno-exceptions -fno-rtti)
    endif()
    if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
        target_compile_options(${target} PRIVATE -U_FORTIFY_SOURCE)
    endif()
    if(CMAKE_SYSTEM_PROCESSOR STREQUAL "s390x" AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        # GCC for IBM Z keeps a leaf function's call-saved registers in
        # floating-point registers instead of on the stack; those copies (of key
        # words, among others) outlive the call until a later function stores
        # them where no wipe reaches (a variadic one's register save area). The
        # library has no floating point, so without floating-point registers
        # nothing changes but that.
        target_compile_options(${target} PRIVATE -msoft-float)
    endif()
endfunction()

# wpapsk_sanitize(<target>)
# Compiles and links <target> with the sanitizers in WPAPSK_SANITIZE, if any,
# and with libFuzzer's coverage when WPAPSK_FUZZ is on.
function(wpapsk_sanitize target)
    if(WPAPSK_SANITIZE)
        target_compile_options(${target} PRIVATE -fsanitize=${WPAPSK_SANITIZE} -fno-omit-frame-pointer
            -fno-sanitize-recover=all)
        target_link_options(${target} PRIVATE -fsanitize=${WPAPSK_SANITIZE})
    endif()
    if(WPAPSK_FUZZ)
        # Coverage for libFuzzer in everything the fuzz targets run.
        target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
    endif()
endfunction()

# wpapsk_static_runtime(<target>)
# On Windows, links the GCC, C++ and thread runtimes into <target>, so it needs
# no DLL beyond the system's own (KERNEL32.dll, msvcrt.dll). A test program's
# printf family is MinGW's own, which writes to msvcrt.dll's stdout stream (the
# library has none: digest/stdout_text.h).
function(wpapsk_static_runtime target)
    if(MINGW)
        target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++)
    endif()
endfunction()

# wpapsk_import_libraries(<target> <file.def>...)
# Links <target> with an import library written from each .def file by
# llvm-dlltool (WPAPSK_DLLTOOL): the Windows on Arm64 build has no MinGW
# runtime, and so none of its import libraries; each .def file names one system
# DLL and only the functions <target> calls in it.
function(wpapsk_import_libraries target)
    set(libraries "")
    foreach(def IN LISTS ARGN)
        get_filename_component(name ${def} NAME_WE)
        set(library ${CMAKE_CURRENT_BINARY_DIR}/${target}-imports/lib${name}.a)
        add_custom_command(OUTPUT ${library}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/${target}-imports
            COMMAND ${WPAPSK_DLLTOOL} -m arm64 -d ${def} -l ${library}
            DEPENDS ${def}
            COMMENT "Import library for ${target}: ${name}"
            VERBATIM)
        list(APPEND libraries ${library})
    endforeach()
    add_custom_target(${target}_imports DEPENDS ${libraries})
    add_dependencies(${target} ${target}_imports)
    target_link_libraries(${target} PRIVATE ${libraries})
endfunction()
