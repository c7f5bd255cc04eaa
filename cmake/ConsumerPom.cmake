# SPDX-License-Identifier: Apache-2.0
# cmake -DPOM=<java/pom.xml> -DOUTPUT=<file>
#       [-DURL=<url> -DSCM_URL=<url> -DSCM_CONNECTION=<scm:git:...>
#        -DDEVELOPER_ID=<id> -DDEVELOPER_NAME=<name> -DDEVELOPER_EMAIL=<address>]
#       -P ConsumerPom.cmake
#
# Writes the pom that a release publishes: what a user's build reads of
# com.tavix.pelmot:wpapsk (coordinates, name, description, licences; no
# dependency, as the jar needs none at run time) and nothing of how it is
# built (no CMake paths, plugins, profiles or test dependencies). The project's
# url, scm and developer come from the release configuration
# (scripts/central-bundle passes them); given none, they are left out, as in
# the build's own file: repositories. The bytes depend only on java/pom.xml and
# those values.
cmake_minimum_required(VERSION 3.25)
foreach(var POM OUTPUT)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "${var} is not set")
    endif()
endforeach()
file(READ "${POM}" pom)

# The build's sections go first, so that what is read below is the project's
# own (profiles before <build>, which they hold too).
string(REGEX REPLACE "<!--([^-]|-[^-])*-->" "" pom "${pom}")
foreach(section profiles dependencyManagement build properties)
    string(REGEX REPLACE "<${section}>.*</${section}>" "" pom "${pom}")
endforeach()

# A dependency outside the tests would be one that users need too: this script
# would drop it, so it refuses.
string(REGEX MATCHALL "<dependency>([^<]|<[^/]|</[^d])*</dependency>" dependencies "${pom}")
foreach(dependency IN LISTS dependencies)
    if(NOT dependency MATCHES "<scope>test</scope>")
        message(FATAL_ERROR "${POM} has a dependency that is not test-scoped, which the consumer pom would lose:\n${dependency}")
    endif()
endforeach()

function(element name out)
    if(NOT pom MATCHES "<${name}>([^<]*)</${name}>")
        message(FATAL_ERROR "${POM}: no <${name}>")
    endif()
    set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()
element(groupId group)
element(artifactId artifact)
element(version version)
element(name name)
element(description description)
if(NOT pom MATCHES "<packaging>([^<]*)</packaging>")
    set(CMAKE_MATCH_1 jar)
endif()
set(packaging ${CMAKE_MATCH_1})
if(NOT pom MATCHES "\n([ \t]*<licenses>.*</licenses>)")
    message(FATAL_ERROR "${POM}: no <licenses>")
endif()
set(licenses "${CMAKE_MATCH_1}")

# escape(<variable>): the variable's text as XML character data.
function(escape variable)
    set(text "${${variable}}")
    string(REPLACE "&" "&amp;" text "${text}")
    string(REPLACE "<" "&lt;" text "${text}")
    string(REPLACE ">" "&gt;" text "${text}")
    set(${variable} "${text}" PARENT_SCOPE)
endfunction()

set(site_keys URL SCM_URL SCM_CONNECTION DEVELOPER_ID DEVELOPER_NAME DEVELOPER_EMAIL)
set(given "")
foreach(key IN LISTS site_keys)
    if(DEFINED ${key})
        list(APPEND given ${key})
        if("${${key}}" STREQUAL "")
            message(FATAL_ERROR "${key} is empty")
        endif()
        escape(${key})
    endif()
endforeach()
if(given AND NOT given STREQUAL site_keys)
    message(FATAL_ERROR "give all of ${site_keys} or none (given: ${given})")
endif()

string(CONCAT text
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!-- SPDX-License-Identifier: Apache-2.0 -->\n"
    "<project xmlns=\"http://maven.apache.org/POM/4.0.0\"\n"
    "         xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"\n"
    "         xsi:schemaLocation=\"http://maven.apache.org/POM/4.0.0 https://maven.apache.org/xsd/maven-4.0.0.xsd\">\n"
    "  <modelVersion>4.0.0</modelVersion>\n"
    "  <groupId>${group}</groupId>\n"
    "  <artifactId>${artifact}</artifactId>\n"
    "  <version>${version}</version>\n"
    "  <packaging>${packaging}</packaging>\n"
    "\n"
    "  <name>${name}</name>\n"
    "  <description>${description}</description>\n")
if(given)
    string(APPEND text "  <url>${URL}</url>\n")
endif()
string(APPEND text "\n${licenses}\n")
if(given)
    string(APPEND text
        "\n"
        "  <developers>\n"
        "    <developer>\n"
        "      <id>${DEVELOPER_ID}</id>\n"
        "      <name>${DEVELOPER_NAME}</name>\n"
        "      <email>${DEVELOPER_EMAIL}</email>\n"
        "    </developer>\n"
        "  </developers>\n"
        "\n"
        "  <scm>\n"
        "    <connection>${SCM_CONNECTION}</connection>\n"
        "    <url>${SCM_URL}</url>\n"
        "  </scm>\n")
endif()
string(APPEND text "</project>\n")
file(WRITE "${OUTPUT}" "${text}")
