# SPDX-License-Identifier: Apache-2.0
# The platform table, java/platforms.txt: read by the build and by the scripts
# it runs (cmake -P), which include this file.

# wpapsk_read_platforms(<prefix> <table file>)
# <prefix>_KEYS lists the keys in order, and for each key <prefix>_<key>_FILE,
# <prefix>_<key>_PRESET, <prefix>_<key>_OSNAME and <prefix>_<key>_PROCESSOR
# (the OSGi names; the processor's values as a CMake list).
function(wpapsk_read_platforms prefix table)
    file(STRINGS ${table} lines)
    set(keys "")
    set(name "[A-Za-z0-9._-]+")
    foreach(line IN LISTS lines)
        if(line MATCHES "^[ \t]*(#|$)")
            continue()
        endif()
        if(NOT line MATCHES "^([a-z0-9_]+-[a-z0-9_]+)[ \t]+(${name})[ \t]+(${name})[ \t]+(${name})[ \t]+(${name}(,${name})*)[ \t]*$")
            message(FATAL_ERROR "${table}: cannot read the line '${line}'")
        endif()
        set(key ${CMAKE_MATCH_1})
        list(APPEND keys ${key})
        set(${prefix}_${key}_FILE ${CMAKE_MATCH_2} PARENT_SCOPE)
        set(${prefix}_${key}_PRESET ${CMAKE_MATCH_3} PARENT_SCOPE)
        set(${prefix}_${key}_OSNAME ${CMAKE_MATCH_4} PARENT_SCOPE)
        string(REPLACE "," ";" processor "${CMAKE_MATCH_5}")
        set(${prefix}_${key}_PROCESSOR "${processor}" PARENT_SCOPE)
    endforeach()
    set(${prefix}_KEYS ${keys} PARENT_SCOPE)
endfunction()
