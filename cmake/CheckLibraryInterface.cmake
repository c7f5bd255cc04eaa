# SPDX-License-Identifier: Apache-2.0
# cmake -DLIBRARY=<file> -DOBJDUMP=<objdump> -DEXPORT=<name> -DALLOWED_IMPORTS=<a;b> -P CheckLibraryInterface.cmake
#
# Fails unless the library exports exactly EXPORT (undecorated) and needs no
# module besides ALLOWED_IMPORTS: DLL imports for a PE file, NEEDED entries for
# an ELF file, which must also be bound at load and free of text relocations.
# With -DREADELF=<readelf> -DARM_CPU_ARCH=v6 (32-bit Arm), also that every part
# of the file is built for that Arm architecture, in Arm or Thumb-1 code with
# VFP and hard-float calls (the linker records the highest any object needs).
cmake_minimum_required(VERSION 3.25)

foreach(var LIBRARY OBJDUMP EXPORT ALLOWED_IMPORTS)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "${var} is not set")
    endif()
endforeach()

execute_process(COMMAND ${OBJDUMP} -p ${LIBRARY} OUTPUT_VARIABLE headers RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} -p ${LIBRARY} failed")
endif()

set(exports "")
set(imports "")
if(headers MATCHES "pei-i386|pei-x86-64|PE32")
    # Address-space layout randomisation and no-execute data, and on PE32+
    # (x64, arm64) addresses above 4 GiB: DllCharacteristics bits 0x40, 0x100,
    # 0x20. (GNU objdump's words; llvm-objdump's, for arm64, are alike.)
    if(NOT headers MATCHES "DllCharacteristics[ \t]+([0-9a-fA-F]+)")
        message(FATAL_ERROR "no DllCharacteristics in ${OBJDUMP} -p ${LIBRARY}")
    endif()
    set(field ${CMAKE_MATCH_1})
    math(EXPR characteristics "0x${field}")
    set(wanted 0x140)
    if(headers MATCHES "pei-x86-64|\\(PE32\\+\\)")
        set(wanted 0x160)
    endif()
    math(EXPR present "${characteristics} & ${wanted}")
    if(NOT present EQUAL wanted)
        message(FATAL_ERROR "DllCharacteristics 0x${field} lacks some of ${wanted} "
            "(DYNAMIC_BASE 0x40, NX_COMPAT 0x100, HIGH_ENTROPY_VA 0x20 on PE32+)")
    endif()
    message(STATUS "DllCharacteristics: 0x${field}")
    string(REGEX MATCHALL "DLL Name: [^\n]+" lines "${headers}")
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "DLL Name: " "" dll "${line}")
        list(APPEND imports "${dll}")
    endforeach()
    # Export names: GNU objdump lists them after its "[Ordinal/Name Pointer]
    # Table" heading, llvm-objdump as "<ordinal> <RVA> <name>" lines of its
    # export table (an unused ordinal has neither address nor name).
    if(headers MATCHES "\\[Ordinal/Name Pointer\\] Table")
        set(heading "\\[Ordinal/Name Pointer\\] Table\n")
        set(entry "\t\\[ *[0-9]+\\] ")
    else()
        set(heading "\nExport Table:\n")
        set(entry "\n +[0-9]+ +0x[0-9a-f]+ +")
    endif()
    string(REGEX REPLACE ".*${heading}" "" tail "${headers}")
    string(REGEX MATCHALL "${entry}[^\n]+" lines "\n${tail}")
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "${entry}" "" name "${line}")
        list(APPEND exports "${name}")
    endforeach()
else()
    # Bound at load (-z now): no lazy-binding trampoline runs inside a call.
    # DT_FLAGS bit 0x8 is DF_BIND_NOW.
    set(bind_now 0)
    if(headers MATCHES "\n  FLAGS[ \t]+0x([0-9a-fA-F]+)")
        math(EXPR bind_now "0x${CMAKE_MATCH_1} & 0x8")
    endif()
    if(NOT bind_now)
        message(FATAL_ERROR "${LIBRARY} is not linked with -z now (no DF_BIND_NOW in DT_FLAGS)")
    endif()
    # No text relocations: the loader would have to make code pages writable
    # (and SELinux or PaX refuse it). DF_TEXTREL is DT_FLAGS bit 0x4.
    set(text_relocations 0)
    if(headers MATCHES "\n  FLAGS[ \t]+0x([0-9a-fA-F]+)")
        math(EXPR text_relocations "0x${CMAKE_MATCH_1} & 0x4")
    endif()
    if(text_relocations OR headers MATCHES "\n  TEXTREL[ \t]")
        message(FATAL_ERROR "${LIBRARY} has text relocations (DT_TEXTREL)")
    endif()
    string(REGEX MATCHALL "NEEDED +[^\n]+" lines "${headers}")
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "NEEDED +" "" so "${line}")
        list(APPEND imports "${so}")
    endforeach()
    execute_process(COMMAND ${OBJDUMP} -T ${LIBRARY} OUTPUT_VARIABLE symbols)
    string(REGEX MATCHALL "\n[0-9a-f]+ g [^\n]+" lines "${symbols}")
    foreach(line IN LISTS lines)
        if(NOT line MATCHES "\\*UND\\*")
            string(REGEX REPLACE ".* " "" name "${line}")
            list(APPEND exports "${name}")
        endif()
    endforeach()
endif()

if(DEFINED ARM_CPU_ARCH)
    execute_process(COMMAND ${READELF} -A ${LIBRARY} OUTPUT_VARIABLE attributes RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${READELF} -A ${LIBRARY} failed")
    endif()
    if(NOT attributes MATCHES "Tag_CPU_arch: ${ARM_CPU_ARCH}\n" OR attributes MATCHES "Thumb-2|Tag_Advanced_SIMD_arch"
            OR NOT attributes MATCHES "Tag_ABI_VFP_args: VFP registers")
        message(FATAL_ERROR "${LIBRARY} is not all ${ARM_CPU_ARCH} code with hard-float calls:\n${attributes}")
    endif()
    message(STATUS "Arm attributes: ${ARM_CPU_ARCH}, VFP registers for arguments")
endif()
message(STATUS "exports: ${exports}")
message(STATUS "imports: ${imports}")
if(NOT exports STREQUAL EXPORT)
    message(FATAL_ERROR "expected the one export ${EXPORT}, found: ${exports}")
endif()
foreach(module IN LISTS imports)
    if(NOT module IN_LIST ALLOWED_IMPORTS)
        message(FATAL_ERROR "unexpected dependency ${module} (allowed: ${ALLOWED_IMPORTS})")
    endif()
endforeach()
