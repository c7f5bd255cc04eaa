# SPDX-License-Identifier: Apache-2.0
# cmake -DVERSION=<v> -DDIST=<dir> -DSOURCE_DIR=<dir> -DTEXTS=<path>;... -DPOM=<java/pom.xml>
#       -DJARS=<dir> -DLIBRARIES=<key>=<file name>=<path>;... -DTHIRD_PARTY=<dir> -DSOURCE_DATE_EPOCH=<s>
#       -P MakeDist.cmake
#
# Lays out DIST:
#   wpapsk-V.jar (every platform's library inside), wpapsk-V-sources.jar,
#   wpapsk-V-javadoc.jar, wpapsk-V.pom (the consumer pom, cmake/ConsumerPom.cmake),
#   wpapsk-V-cyclonedx.json (the SBOM);
#   maven-repository/ holding them in Maven's layout, with the artifact's
#   maven-metadata.xml (a file: repository, version ranges included);
#   wpapsk-V.zip with one folder wpapsk-V/: the jar, <key>/<library> for
#   applications that install the library themselves, the TEXTS (README.md,
#   LICENSE, NOTICE, docs/*.md: paths relative to SOURCE_DIR, kept so that the
#   README's links work), third-party/ (the licence files of the toolchains'
#   code in the libraries, THIRD_PARTY), SHA256SUMS;
#   the same folder unpacked; SHA256SUMS over the zip and the Maven files.
# The zip's bytes depend only on the files: every entry dated SOURCE_DATE_EPOCH,
# in sorted order, no extra fields; sha256sum -c reads both SHA256SUMS.
cmake_minimum_required(VERSION 3.25)
foreach(var VERSION DIST SOURCE_DIR TEXTS POM JARS LIBRARIES THIRD_PARTY SOURCE_DATE_EPOCH)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "${var} is not set")
    endif()
endforeach()

set(name wpapsk-${VERSION})
set(stage ${DIST}/${name})
file(REMOVE_RECURSE ${DIST})
file(MAKE_DIRECTORY ${stage})

# copy_into(<destination> <source>): same permissions whatever the umask.
function(copy_into destination source)
    if(NOT EXISTS ${source})
        message(FATAL_ERROR "missing from the release: ${source}")
    endif()
    get_filename_component(directory ${destination} DIRECTORY)
    file(MAKE_DIRECTORY ${directory})
    file(COPY_FILE ${source} ${destination})
    file(CHMOD ${destination} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endfunction()

# The Maven artifacts and their repository.
set(maven_files ${name}.jar ${name}-sources.jar ${name}-javadoc.jar ${name}-cyclonedx.json)
foreach(file IN LISTS maven_files)
    copy_into(${DIST}/${file} ${JARS}/${file})
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -DPOM=${POM} -DOUTPUT=${DIST}/${name}.pom
        -P ${CMAKE_CURRENT_LIST_DIR}/ConsumerPom.cmake
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "could not write the consumer pom")
endif()
file(CHMOD ${DIST}/${name}.pom PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
# The repository's metadata dated like the zip's entries: string(TIMESTAMP) reads SOURCE_DATE_EPOCH.
set(ENV{SOURCE_DATE_EPOCH} ${SOURCE_DATE_EPOCH})
string(TIMESTAMP last_updated "%Y%m%d%H%M%S" UTC)
execute_process(COMMAND ${CMAKE_COMMAND} -DREPOSITORY=${DIST}/maven-repository -DVERSION=${VERSION}
        -DLAST_UPDATED=${last_updated}
        -DPOM=${DIST}/${name}.pom -DJAR=${DIST}/${name}.jar
        -DSOURCES=${DIST}/${name}-sources.jar -DJAVADOC=${DIST}/${name}-javadoc.jar
        -DSBOM=${DIST}/${name}-cyclonedx.json
        -P ${CMAKE_CURRENT_LIST_DIR}/MavenRepository.cmake
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "could not lay out the Maven repository")
endif()

# The zip's folder.
set(entries ${name}.jar)
copy_into(${stage}/${name}.jar ${JARS}/${name}.jar)
foreach(text IN LISTS TEXTS)
    copy_into(${stage}/${text} ${SOURCE_DIR}/${text})
    list(APPEND entries ${text})
endforeach()
foreach(library IN LISTS LIBRARIES)
    string(REGEX MATCH "^([^=]+)=([^=]+)=(.+)$" _ "${library}")
    copy_into(${stage}/${CMAKE_MATCH_1}/${CMAKE_MATCH_2} ${CMAKE_MATCH_3})
    list(APPEND entries ${CMAKE_MATCH_1}/${CMAKE_MATCH_2})
endforeach()
file(GLOB licences RELATIVE ${THIRD_PARTY} ${THIRD_PARTY}/*)
if(NOT licences)
    message(FATAL_ERROR "no licence files in ${THIRD_PARTY}")
endif()
foreach(licence IN LISTS licences)
    copy_into(${stage}/third-party/${licence} ${THIRD_PARTY}/${licence})
    list(APPEND entries third-party/${licence})
endforeach()
list(SORT entries)
set(sums "")
foreach(entry IN LISTS entries)
    file(SHA256 ${stage}/${entry} sum)
    string(APPEND sums "${sum}  ${entry}\n")
endforeach()
file(WRITE ${stage}/SHA256SUMS "${sums}")
file(CHMOD ${stage}/SHA256SUMS PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
list(APPEND entries SHA256SUMS)
list(SORT entries)

# Info-ZIP's zip with -X stores no extra fields (no access or change times, no
# owner); DOS times are local time, so UTC, and every file dated from the epoch.
find_program(ZIP zip REQUIRED)
find_program(TOUCH touch REQUIRED)
set(ENV{TZ} UTC)
set(paths "")
foreach(entry IN LISTS entries)
    execute_process(COMMAND ${TOUCH} -d @${SOURCE_DATE_EPOCH} ${stage}/${entry} RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "touch failed for ${entry}")
    endif()
    list(APPEND paths ${name}/${entry})
endforeach()
execute_process(
    COMMAND ${ZIP} -X -D -q -9 ${DIST}/${name}.zip ${paths}
    WORKING_DIRECTORY ${DIST}
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "could not write ${name}.zip")
endif()

set(sums "")
foreach(file ${name}.zip ${maven_files} ${name}.pom)
    file(SHA256 ${DIST}/${file} sum)
    string(APPEND sums "${sum}  ${file}\n")
endforeach()
file(WRITE ${DIST}/SHA256SUMS "${sums}")
message(STATUS "Release ${VERSION} in ${DIST}:\n${sums}")
