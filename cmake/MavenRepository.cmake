# SPDX-License-Identifier: Apache-2.0
# cmake -DREPOSITORY=<dir> -DPOM=<file> -DVERSION=<v> -DJAR=<file>
#       [-DSOURCES=<file>] [-DJAVADOC=<file>] [-DSBOM=<file>] -P MavenRepository.cmake
#
# Puts com.tavix.pelmot:wpapsk:VERSION into REPOSITORY in Maven's repository
# layout, each file with its .sha1 and .md5: a folder that a build uses as a
# repository (file: URL) or as its local repository. No metadata files, whose
# time stamps would make two releases differ; a fixed version needs none.
cmake_minimum_required(VERSION 3.25)
foreach(var REPOSITORY POM VERSION JAR)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "${var} is not set")
    endif()
endforeach()
set(directory ${REPOSITORY}/com/tavix/pelmot/wpapsk/${VERSION})
file(REMOVE_RECURSE ${directory})
file(MAKE_DIRECTORY ${directory})
set(files "wpapsk-${VERSION}.pom=${POM}" "wpapsk-${VERSION}.jar=${JAR}")
if(SOURCES)
    list(APPEND files "wpapsk-${VERSION}-sources.jar=${SOURCES}")
endif()
if(JAVADOC)
    list(APPEND files "wpapsk-${VERSION}-javadoc.jar=${JAVADOC}")
endif()
if(SBOM)
    list(APPEND files "wpapsk-${VERSION}-cyclonedx.json=${SBOM}")
endif()
foreach(pair IN LISTS files)
    string(REGEX MATCH "^([^=]+)=(.+)$" _ "${pair}")
    set(name ${CMAKE_MATCH_1})
    file(COPY_FILE ${CMAKE_MATCH_2} ${directory}/${name})
    file(CHMOD ${directory}/${name} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    foreach(algorithm SHA1 MD5)
        file(${algorithm} ${directory}/${name} sum)
        string(TOLOWER ${algorithm} extension)
        file(WRITE ${directory}/${name}.${extension} "${sum}")
    endforeach()
endforeach()
