# SPDX-License-Identifier: Apache-2.0
# cmake -DSTAGE=<dir> -DVERSION=<v> -DLIBRARIES=<key>=<file name>=<path>;... -P StageNatives.cmake
#
# Lays out STAGE as the jar holds the native libraries:
# com/tavix/pelmot/wpapsk/native/<key>/<file name>, and beside them
# index.properties: version=<v>, then <key>=<file name> <size> <sha256> for
# each library, in the order given (the loader reads it; the check reads it).
cmake_minimum_required(VERSION 3.25)
foreach(var STAGE VERSION LIBRARIES)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "${var} is not set")
    endif()
endforeach()
set(folder ${STAGE}/com/tavix/pelmot/wpapsk/native)
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${folder})
set(index "# The native libraries of this jar, written by the build: key=file size sha256\nversion=${VERSION}\n")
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
    string(APPEND index "${key}=${name} ${size} ${sum}\n")
endforeach()
file(WRITE ${folder}/index.properties "${index}")
