# SPDX-License-Identifier: Apache-2.0
# cmake -DSTAGE=<dir> -DSOURCES=<dir> -DVERSION=<v> -DLIBRARIES=<key>=<file name>=<path>;...
#       -DTABLE=<java/platforms.txt> -DNATIVE_CODE=<file> -P StageNatives.cmake
#
# Lays out STAGE as the jar holds the native libraries:
# com/tavix/pelmot/wpapsk/native/<key>/<file name>, and beside them
# index.properties: version=<v>, then <key>=<file name> <size> <sha256> <crc32>
# for each library, in the order given (the check and the SBOM read it). The
# same text goes into SOURCES as the Java constant
# com.tavix.pelmot.internal.win32.BuiltLibraries.INDEX, which the loader is
# compiled with: its index, read without opening the jar. LIBRARIES may be
# empty (the classes' first compile, before any library is built).
# Writes NATIVE_CODE, the instruction that gives bnd (java/pom.xml) the
# bundle's Bundle-NativeCode header: a clause for each library with its
# platform's OSGi osname and processor from TABLE, then the optional "*",
# which lets the bundle resolve on a platform the jar does not serve.
cmake_minimum_required(VERSION 3.25)
foreach(var STAGE SOURCES VERSION LIBRARIES TABLE NATIVE_CODE)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "${var} is not set")
    endif()
endforeach()
include(${CMAKE_CURRENT_LIST_DIR}/Crc32.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/PlatformTable.cmake)
wpapsk_read_platforms(platform ${TABLE})
set(entries com/tavix/pelmot/wpapsk/native)
set(folder ${STAGE}/${entries})
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${folder})
set(native_code "")
set(index "# The native libraries of this jar, written by the build: key=file size sha256 crc32\nversion=${VERSION}\n")
foreach(library IN LISTS LIBRARIES)
    if(NOT library MATCHES "^([^=]+)=([^=]+)=(.+)$")
        message(FATAL_ERROR "not <key>=<file name>=<path>: ${library}")
    endif()
    set(key ${CMAKE_MATCH_1})
    set(name ${CMAKE_MATCH_2})
    set(path ${CMAKE_MATCH_3})
    if(NOT EXISTS ${path})
        message(FATAL_ERROR "the library for ${key} is missing: ${path}")
    endif()
    file(MAKE_DIRECTORY ${folder}/${key})
    file(COPY_FILE ${path} ${folder}/${key}/${name})
    file(CHMOD ${folder}/${key}/${name} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    file(SIZE ${path} size)
    file(SHA256 ${path} sum)
    wpapsk_crc32(${path} crc ${STAGE}/crc32.gz)
    string(APPEND index "${key}=${name} ${size} ${sum} ${crc}\n")
    if(NOT key IN_LIST platform_KEYS)
        message(FATAL_ERROR "${TABLE} has no line for ${key}")
    endif()
    set(clause "${entries}/${key}/${name};osname=${platform_${key}_OSNAME}")
    foreach(processor IN LISTS platform_${key}_PROCESSOR)
        string(APPEND clause ";processor=${processor}")
    endforeach()
    # (A string, not a list: a clause holds semicolons.)
    string(APPEND native_code "${clause}, ")
endforeach()
file(WRITE ${folder}/index.properties "${index}")
string(APPEND native_code "*")
file(WRITE ${NATIVE_CODE} "# Written by cmake/StageNatives.cmake from ${TABLE}\nBundle-NativeCode: ${native_code}\n")

# The index as a Java string literal: its lines are printable ASCII.
string(REPLACE "\n" "\\n\"\n            + \"" literal "${index}")
string(REGEX REPLACE "\n            \\+ \"$" "" literal "\"${literal}")
set(java [[
// SPDX-License-Identifier: Apache-2.0
// Written by the build (cmake/StageNatives.cmake) with the jar's libraries: not to be edited.
package com.tavix.pelmot.internal.win32;

/** The jar's index of its native libraries, compiled into the loader. */
final class BuiltLibraries {

    private BuiltLibraries() {}

    /**
     * The text of {@value LibraryIndex#INDEX} in this jar, byte for byte: {@code version=<v>},
     * then {@code <key>=<file> <size> <sha256> <crc32>} per library.
     */
    static final String INDEX = @literal@;
}
]])
string(CONFIGURE "${java}" java @ONLY)
set(source ${SOURCES}/com/tavix/pelmot/internal/win32/BuiltLibraries.java)
# Rewritten only when it changes, so that an unchanged index compiles nothing again.
set(old "")
if(EXISTS ${source})
    file(READ ${source} old)
endif()
if(NOT old STREQUAL java)
    file(WRITE ${source} "${java}")
endif()
