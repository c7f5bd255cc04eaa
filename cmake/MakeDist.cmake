# cmake -DVERSION=<v> -DBUILDS=<dir> -DDIST=<dir> -DREADME=<file> -DSOURCE_DATE_EPOCH=<s> -P MakeDist.cmake
#
# Writes DIST/wpapsk-VERSION.zip, the same files unpacked in DIST/wpapsk-VERSION/,
# and DIST/SHA256SUMS over the zip and every file in it (sha256sum -c reads it).
# The zip's bytes depend only on the files: every entry dated SOURCE_DATE_EPOCH,
# in sorted order, no directory entries, no owners or access times.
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

# Info-ZIP's zip with -X stores no extra fields (no access or change times, no
# owner); DOS times are local time, so UTC, and every file dated from the epoch.
find_program(ZIP zip REQUIRED)
find_program(TOUCH touch REQUIRED)
set(ENV{TZ} UTC)
foreach(entry IN LISTS entries)
    execute_process(COMMAND ${TOUCH} -d @${SOURCE_DATE_EPOCH} ${stage}/${entry} RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "touch failed for ${entry}")
    endif()
endforeach()
execute_process(
    COMMAND ${ZIP} -X -D -q -9 ${DIST}/${name}.zip ${entries}
    WORKING_DIRECTORY ${stage}
    RESULT_VARIABLE status)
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
