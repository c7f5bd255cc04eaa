# SPDX-License-Identifier: Apache-2.0
# cmake -DBOM=<bom.json> -DSTAGE=<dir> -DJAR=<jar> -DTHIRD_PARTY=<file.json> -DOUTPUT=<file>
#       -P SbomNatives.cmake
#
# Writes OUTPUT: the CycloneDX SBOM that cyclonedx-maven-plugin made (BOM),
# with each native library the jar carries as a component of its own. The
# plugin knows only Maven dependencies; the libraries are read from STAGE,
# laid out as in the jar (cmake/StageNatives.cmake): each line of
# com/tavix/pelmot/wpapsk/native/index.properties, with the SHA-256 of its
# file. The jar's own component and reference become the plain Maven package
# URL, pkg:maven/<group>/<artifact>@<version> (jar is Maven's default type),
# with the SHA-256 of JAR and its supplier, and it depends on each library.
# The toolchains' code in the libraries (THIRD_PARTY, from
# cmake/ThirdPartyCode.cmake) adds a component per Debian package it comes
# from, on which each library that holds some of it depends. The bytes depend
# only on the inputs: the plugin's serial number is derived from the
# coordinates, and it writes no time in reproducible mode
# (project.build.outputTimestamp).
cmake_minimum_required(VERSION 3.25)
foreach(var BOM STAGE JAR THIRD_PARTY OUTPUT)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "${var} is not set")
    endif()
endforeach()
file(READ ${BOM} bom)
file(READ ${THIRD_PARTY} third_party)
string(JSON format ERROR_VARIABLE error GET "${bom}" bomFormat)
if(error OR NOT format STREQUAL "CycloneDX")
    message(FATAL_ERROR "${BOM}: not a CycloneDX SBOM")
endif()
string(JSON group GET "${bom}" metadata component group)
string(JSON artifact GET "${bom}" metadata component name)
string(JSON version GET "${bom}" metadata component version)
string(JSON old_ref GET "${bom}" metadata component bom-ref)
set(ref "pkg:maven/${group}/${artifact}@${version}")
string(JSON bom SET "${bom}" metadata component bom-ref "\"${ref}\"")
string(JSON bom SET "${bom}" metadata component purl "\"${ref}\"")
# Who supplies the jar (the manifest's Bundle-Vendor and Implementation-Vendor), and its bytes.
set(supplier "{\"name\": \"Tavix\"}")
string(JSON bom SET "${bom}" metadata supplier "${supplier}")
string(JSON bom SET "${bom}" metadata component supplier "${supplier}")
file(SHA256 ${JAR} jar_sum)
string(JSON bom SET "${bom}" metadata component hashes "[{\"alg\": \"SHA-256\", \"content\": \"${jar_sum}\"}]")

# append(<variable> <JSON value>): appends the value to the JSON array in <variable>.
function(append variable value)
    string(JSON count LENGTH "${${variable}}")
    string(JSON array SET "${${variable}}" ${count} "${value}")
    set(${variable} "${array}" PARENT_SCOPE)
endfunction()

string(JSON licences GET "${bom}" metadata component licenses)
set(folder com/tavix/pelmot/wpapsk/native)
file(STRINGS ${STAGE}/${folder}/index.properties lines REGEX "^[a-z0-9_]+-[a-z0-9_]+=")
if(NOT lines)
    message(FATAL_ERROR "${STAGE}/${folder}/index.properties lists no library")
endif()
string(JSON components ERROR_VARIABLE error GET "${bom}" components)
if(error)
    set(components "[]")
endif()
set(libraries "")
foreach(line IN LISTS lines)
    if(NOT line MATCHES "^([^=]+)=([^ ]+) ")
        message(FATAL_ERROR "index.properties: cannot read '${line}'")
    endif()
    set(key ${CMAKE_MATCH_1})
    set(name ${CMAKE_MATCH_2})
    set(${key}_NAME ${name})
    set(entry ${folder}/${key}/${name})
    file(SHA256 ${STAGE}/${entry} sum)
    set(library_ref "${ref}#${entry}")
    list(APPEND libraries "${library_ref}")
    string(JSON uses_${key} ERROR_VARIABLE error GET "${third_party}" uses ${key})
    if(error)
        message(FATAL_ERROR "${THIRD_PARTY} says nothing of ${key}")
    endif()
    append(components "{\"type\": \"library\", \"bom-ref\": \"${library_ref}\", \"name\": \"${name}\",
        \"version\": \"${version}\", \"description\": \"The native library for ${key}, ${entry} in the jar\",
        \"hashes\": [{\"alg\": \"SHA-256\", \"content\": \"${sum}\"}], \"licenses\": ${licences},
        \"properties\": [{\"name\": \"wpapsk:platform\", \"value\": \"${key}\"},
                         {\"name\": \"wpapsk:jar-entry\", \"value\": \"${entry}\"}]}")
endforeach()
string(JSON count LENGTH "${third_party}" components)
if(count GREATER 0)
    math(EXPR last "${count} - 1")
    foreach(i RANGE ${last})
        string(JSON item GET "${third_party}" components ${i})
        append(components "${item}")
    endforeach()
endif()
string(JSON bom SET "${bom}" components "${components}")

# The dependency graph: the jar (the plugin's entry, under its new reference)
# depends on each library; a library on nothing listed.
set(graph "[]")
set(depends "[]")
foreach(library_ref IN LISTS libraries)
    append(depends "\"${library_ref}\"")
endforeach()
append(graph "{\"ref\": \"${ref}\", \"dependsOn\": ${depends}}")
string(JSON count ERROR_VARIABLE error LENGTH "${bom}" dependencies)
if(NOT error AND count GREATER 0)
    math(EXPR last "${count} - 1")
    foreach(i RANGE ${last})
        string(JSON item GET "${bom}" dependencies ${i})
        string(JSON item_ref GET "${item}" ref)
        string(JSON item_depends LENGTH "${item}" dependsOn)
        if(item_ref STREQUAL old_ref)
            if(NOT item_depends EQUAL 0)
                message(FATAL_ERROR "${BOM}: the jar has dependencies of its own, which this script does not keep")
            endif()
        else()
            append(graph "${item}")
        endif()
    endforeach()
endif()
# Each library on the toolchains' packages it holds code of; those on nothing listed.
foreach(line IN LISTS lines)
    string(REGEX MATCH "^[^=]+" key "${line}")
    append(graph "{\"ref\": \"${ref}#${folder}/${key}/${${key}_NAME}\", \"dependsOn\": ${uses_${key}}}")
endforeach()
if(count GREATER 0)
    foreach(i RANGE ${last})
        string(JSON package_ref GET "${third_party}" components ${i} bom-ref)
        append(graph "{\"ref\": \"${package_ref}\", \"dependsOn\": []}")
    endforeach()
endif()
string(JSON bom SET "${bom}" dependencies "${graph}")
file(WRITE ${OUTPUT} "${bom}\n")
