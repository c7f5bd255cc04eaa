# SPDX-License-Identifier: Apache-2.0
# cmake -DLIBRARY=<file> -DOBJDUMP=<objdump for it> -DMUSL_LIBC=<musl's libc.so> -DMUSL_OBJDUMP=<objdump for that>
#       -P CheckMuslSymbols.cmake
#
# Fails unless every symbol the ELF library LIBRARY takes from elsewhere is one
# that musl's C library exports as well as glibc: no _FORTIFY_SOURCE __*_chk
# function, nothing of GLIBC_PRIVATE, no name only glibc has. musl's loader
# ignores symbol versions, so names are what must match. Weak references that
# the start-up files make (__gmon_start__, _ITM_*) may stay unresolved.
# musl exports the same names on every architecture it supports, so one
# musl's list serves every Linux library.
cmake_minimum_required(VERSION 3.25)

foreach(var LIBRARY OBJDUMP MUSL_LIBC MUSL_OBJDUMP)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "${var} is not set")
    endif()
endforeach()

# objdump -T: "<address> <flags> <section> <size> <version> <name>"; an
# import has section *UND*, a weak one the flag w.
function(dynamic_symbols objdump file out_defined out_imports)
    execute_process(COMMAND ${objdump} -T ${file} OUTPUT_VARIABLE table RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${objdump} -T ${file} failed")
    endif()
    string(REGEX MATCHALL "\n[0-9a-f]+ [^\n]+" lines "${table}")
    set(defined "")
    set(imports "")
    foreach(line IN LISTS lines)
        string(REGEX REPLACE ".*[ \t]" "" name "${line}")
        if(line MATCHES "\\*UND\\*")
            if(NOT line MATCHES "^\n[0-9a-f]+  w ")
                set(version "")
                if(line MATCHES "\\(([^)]+)\\)")
                    set(version "${CMAKE_MATCH_1}")
                endif()
                list(APPEND imports "${name}@${version}")
            endif()
        else()
            list(APPEND defined "${name}")
        endif()
    endforeach()
    set(${out_defined} "${defined}" PARENT_SCOPE)
    set(${out_imports} "${imports}" PARENT_SCOPE)
endfunction()

dynamic_symbols(${MUSL_OBJDUMP} ${MUSL_LIBC} musl_exports unused)
list(LENGTH musl_exports musl_count)
if(musl_count LESS 1000)
    message(FATAL_ERROR "only ${musl_count} exports read from ${MUSL_LIBC}: not musl's C library?")
endif()
dynamic_symbols(${OBJDUMP} ${LIBRARY} unused imports)
message(STATUS "imports: ${imports}")

set(problems "")
foreach(import IN LISTS imports)
    string(REGEX REPLACE "@.*" "" name "${import}")
    string(REGEX REPLACE "^[^@]*@" "" version "${import}")
    if(name MATCHES "^__.*_chk$")
        list(APPEND problems "${name} (a _FORTIFY_SOURCE check, which musl lacks)")
    elseif(version STREQUAL "GLIBC_PRIVATE")
        list(APPEND problems "${name}@GLIBC_PRIVATE (glibc's own)")
    elseif(NOT name IN_LIST musl_exports)
        list(APPEND problems "${name}@${version} (musl does not export it)")
    endif()
endforeach()
if(problems)
    list(JOIN problems "\n  " text)
    message(FATAL_ERROR "${LIBRARY} takes symbols that musl does not provide:\n  ${text}")
endif()
message(STATUS "every import is one musl exports (${musl_count} names read from ${MUSL_LIBC})")
