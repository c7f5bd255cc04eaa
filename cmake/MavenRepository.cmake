# SPDX-License-Identifier: Apache-2.0
# cmake -DREPOSITORY=<dir> -DPOM=<file> -DVERSION=<v> -DJAR=<file>
#       [-DSOURCES=<file>] [-DJAVADOC=<file>] [-DSBOM=<file>] [-DLAST_UPDATED=<yyyyMMddHHmmss>]
#       -P MavenRepository.cmake
#
# Puts com.tavix.pelmot:wpapsk:VERSION into REPOSITORY in Maven's repository
# layout, each file with its .sha1 and .md5: a folder that a build uses as a
# repository (file: URL) or as its local repository. With LAST_UPDATED (the
# release's date, so that two builds of one commit match), also the
# artifact's maven-metadata.xml, with its .sha1 and .md5, which a file:
# repository needs to serve a version range ([1.0,2.0)) or LATEST: a fixed
# version needs none.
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
if(DEFINED LAST_UPDATED)
    string(LENGTH "${LAST_UPDATED}" length)
    if(NOT LAST_UPDATED MATCHES "^[0-9]+$" OR NOT length EQUAL 14)
        message(FATAL_ERROR "LAST_UPDATED is not yyyyMMddHHmmss: ${LAST_UPDATED}")
    endif()
    file(WRITE ${REPOSITORY}/com/tavix/pelmot/wpapsk/maven-metadata.xml
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<metadata>\n"
        "  <groupId>com.tavix.pelmot</groupId>\n"
        "  <artifactId>wpapsk</artifactId>\n"
        "  <versioning>\n"
        "    <latest>${VERSION}</latest>\n"
        "    <release>${VERSION}</release>\n"
        "    <versions>\n"
        "      <version>${VERSION}</version>\n"
        "    </versions>\n"
        "    <lastUpdated>${LAST_UPDATED}</lastUpdated>\n"
        "  </versioning>\n"
        "</metadata>\n")
    list(APPEND files "../maven-metadata.xml=")
endif()
foreach(pair IN LISTS files)
    string(REGEX MATCH "^([^=]+)=(.*)$" _ "${pair}")
    set(name ${CMAKE_MATCH_1})
    if(CMAKE_MATCH_2)
        file(COPY_FILE ${CMAKE_MATCH_2} ${directory}/${name})
    endif()
    file(CHMOD ${directory}/${name} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    foreach(algorithm SHA1 MD5)
        file(${algorithm} ${directory}/${name} sum)
        string(TOLOWER ${algorithm} extension)
        file(WRITE ${directory}/${name}.${extension} "${sum}")
    endforeach()
endforeach()
