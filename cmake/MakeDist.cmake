# cmake -DVERSION=<v> -DBUILDS=<dir> -DDIST=<dir> -DREADME=<file> -DSOURCE_DATE_EPOCH=<s> -P MakeDist.cmake
#
# Writes DIST/wpapsk-VERSION.zip, the same files unpacked in DIST/wpapsk-VERSION/,
# and DIST/SHA256SUMS over the zip and every file in it (sha256sum -c reads it).
# The zip's bytes depend only on the files: every entry dated SOURCE_DATE_EPOCH,
# in sorted order, no directory entries.
cmake_minimum_required(VERSION 3.25)
foreach(var VERSION BUILDS DIST README SOURCE_DATE_EPOCH)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "${var} is not set")
    endif()
endforeach()

set(name wpapsk-${VERSION})
set(stage ${DIST}/${name})
file(REMOVE_RECURSE ${DIST})
file(MAKE_DIRECTORY ${stage})

# Bundle path, then the built file.
set(contents
    linux-x86-64/libwpapsk.so ${BUILDS}/x64-linux/bin/libwpapsk.so
    linux-x86/libwpapsk.so ${BUILDS}/x86-linux/bin/libwpapsk.so
    windows-x64/wpapsk.dll ${BUILDS}/x64-windows/bin/wpapsk.dll
    windows-x86/wpapsk.dll ${BUILDS}/x86-windows/bin/wpapsk.dll
    wpapsk.jar ${BUILDS}/x64-linux/bin/wpapsk.jar
    README.md ${README})
set(entries "")
list(LENGTH contents count)
math(EXPR last "${count} - 1")
foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET contents ${i} entry)
    list(GET contents ${j} source)
    if(NOT EXISTS ${source})
        message(FATAL_ERROR "missing from the release: ${source}")
    endif()
    get_filename_component(directory ${stage}/${entry} DIRECTORY)
    file(MAKE_DIRECTORY ${directory})
    # Same permissions whatever the umask: the zip records them.
    file(COPY_FILE ${source} ${stage}/${entry})
    file(CHMOD ${stage}/${entry} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    list(APPEND entries ${entry})
endforeach()
list(SORT entries)

# libarchive writes zip times as local time: UTC, from the epoch.
set(ENV{TZ} UTC)
set(ENV{SOURCE_DATE_EPOCH} ${SOURCE_DATE_EPOCH})
string(TIMESTAMP mtime "%Y-%m-%d %H:%M:%S" UTC)
string(JOIN "\n" list_text ${entries})
file(WRITE ${DIST}/entries.txt "${list_text}\n")
execute_process(
    COMMAND ${CMAKE_COMMAND} -E tar cf ${DIST}/${name}.zip --format=zip "--mtime=${mtime} UTC"
        --files-from=${DIST}/entries.txt
    WORKING_DIRECTORY ${stage}
    RESULT_VARIABLE status)
file(REMOVE ${DIST}/entries.txt)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "could not write ${name}.zip")
endif()

file(SHA256 ${DIST}/${name}.zip sum)
set(sums "${sum}  ${name}.zip\n")
foreach(entry IN LISTS entries)
    file(SHA256 ${stage}/${entry} sum)
    string(APPEND sums "${sum}  ${name}/${entry}\n")
endforeach()
file(WRITE ${DIST}/SHA256SUMS "${sums}")
message(STATUS "Release ${VERSION} in ${DIST}:\n${sums}")
