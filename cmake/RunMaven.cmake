# SPDX-License-Identifier: Apache-2.0
# cmake -P RunMaven.cmake -- <mvn> <arguments>...
#
# Runs Maven and shows its output only when it fails: even with -q -B, Maven
# 3.8 writes terminal escape codes, which a quiet build (./wpa-psk) must not.
cmake_minimum_required(VERSION 3.25)
set(command "")
set(collect OFF)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE 0 ${last})
    if(collect)
        list(APPEND command "${CMAKE_ARGV${i}}")
    elseif(CMAKE_ARGV${i} STREQUAL "--")
        set(collect ON)
    endif()
endforeach()
if(NOT command)
    message(FATAL_ERROR "usage: cmake -P RunMaven.cmake -- <mvn> <arguments>...")
endif()
execute_process(COMMAND ${command} OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    string(ASCII 27 escape)
    string(REGEX REPLACE "${escape}\\[[0-9;]*m" "" output "${output}")
    message(FATAL_ERROR "Maven failed (${status}):\n${output}")
endif()
