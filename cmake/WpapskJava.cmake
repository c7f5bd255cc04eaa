# SPDX-License-Identifier: Apache-2.0
# The jar's side of the build: the platform table (java/platforms.txt), Maven,
# and the steps that put native libraries into the jar.

set(WPAPSK_PLATFORM_TABLE ${PROJECT_SOURCE_DIR}/java/platforms.txt)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${WPAPSK_PLATFORM_TABLE})

include(${CMAKE_CURRENT_LIST_DIR}/PlatformTable.cmake)

# wpapsk_platforms(<prefix>)
# Reads the table (cmake/PlatformTable.cmake says into which variables).
macro(wpapsk_platforms prefix)
    wpapsk_read_platforms(${prefix} ${WPAPSK_PLATFORM_TABLE})
endmacro()

# wpapsk_target_platform(<out>)
# The key of the platform this build targets, by the loader's rules applied to
# CMake's names for it (CMAKE_SYSTEM_NAME, CMAKE_SYSTEM_PROCESSOR); empty when
# the rules know none.
function(wpapsk_target_platform out)
    string(TOLOWER "${CMAKE_SYSTEM_NAME}" os)
    string(TOLOWER "${CMAKE_SYSTEM_PROCESSOR}" arch)
    set(key "")
    if(arch MATCHES "^(amd64|x86_64|x64)$")
        set(arch x86_64)
    elseif(arch MATCHES "^(x86|i[3-6]86)$")
        set(arch x86)
    elseif(arch MATCHES "^(aarch64|arm64)$")
        set(arch aarch64)
    elseif(arch MATCHES "^(arm|armv[67].*)$")
        set(arch arm)  # 32-bit Arm, hard float: the only 32-bit Arm library the jar carries
    elseif(arch MATCHES "^(ppc64le|s390x|riscv64)$")
        # as the JVM's os.arch names them
    else()
        set(arch "")
    endif()
    if(os MATCHES "^(linux|windows)$" AND arch)
        set(key ${os}-${arch})
    endif()
    set(${out} ${key} PARENT_SCOPE)
endfunction()

find_program(WPAPSK_MAVEN mvn DOC "Apache Maven (Debian package maven)")
if(NOT WPAPSK_MAVEN)
    message(FATAL_ERROR "Maven not found: apt-get install maven")
endif()

# wpapsk_maven(<variable> <build directory>)
# The Maven command line for java/pom.xml working in <build directory>:
# quiet (its output shown only if it fails), batch mode, jar entries dated
# from SOURCE_DATE_EPOCH.
function(wpapsk_maven variable directory)
    set(${variable} ${CMAKE_COMMAND} -P ${PROJECT_SOURCE_DIR}/cmake/RunMaven.cmake --
        ${WPAPSK_MAVEN} -q -B --no-transfer-progress -Dstyle.color=never
        -f ${PROJECT_SOURCE_DIR}/java/pom.xml
        -Dwpapsk.buildDirectory=${directory}
        -Dproject.build.outputTimestamp=${WPAPSK_SOURCE_DATE}
        PARENT_SCOPE)
endfunction()
