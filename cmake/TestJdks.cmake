# SPDX-License-Identifier: Apache-2.0
# The JDKs that the Java tests run in, when no one names them.
#
# wpapsk_installed_test_javas(<variable>)
#   Sets <variable> to the java executables of the JDKs installed under
#   WPAPSK_JDK_ROOT (/usr/lib/jvm) that fit the target's processor and word
#   size: Debian's OpenJDK 17 (listed even when absent, so that its absence
#   fails the run: ./run-tests installs it) and every other JDK of version 21
#   or later. Each JDK counts once, however many names (symlinks) it has; the
#   list is in version order. Nothing is cached, so a JDK installed later is
#   found at the next configure.
#
# wpapsk_report_test_javas(<java>...)
#   Prints the version of each JVM at configure time and writes them to
#   <build>/test-jdks.txt (one "<version> <java>" per line), which ./run-tests
#   shows at its end.
include_guard(GLOBAL)

set(WPAPSK_JDK_ROOT /usr/lib/jvm CACHE PATH "Where wpapsk_installed_test_javas looks for JDKs")

# The JDK's own description: JAVA_VERSION and OS_ARCH of <jdk>/release.
function(_wpapsk_jdk_release jdk version_out arch_out)
    set(version "")
    set(arch "")
    if(EXISTS "${jdk}/release")
        file(STRINGS "${jdk}/release" lines REGEX "^(JAVA_VERSION|OS_ARCH)=")
        foreach(line IN LISTS lines)
            if(line MATCHES "^JAVA_VERSION=\"?([^\"]*)\"?")
                set(version "${CMAKE_MATCH_1}")
            elseif(line MATCHES "^OS_ARCH=\"?([^\"]*)\"?")
                set(arch "${CMAKE_MATCH_1}")
            endif()
        endforeach()
    endif()
    set(${version_out} "${version}" PARENT_SCOPE)
    set(${arch_out} "${arch}" PARENT_SCOPE)
endfunction()

# The target's processor as Debian names its JDK directories, and the OS_ARCH
# values JDK builds use for it.
function(_wpapsk_target_jdk_arch debian_out os_arch_out)
    string(TOLOWER "${CMAKE_SYSTEM_PROCESSOR}" processor)
    if(processor MATCHES "^(aarch64|arm64)$")
        set(debian arm64)
        set(os_arch aarch64 arm64)
    elseif(processor MATCHES "^(x86_64|amd64|i.86|x86)$" AND CMAKE_SIZEOF_VOID_P EQUAL 8)
        set(debian amd64)
        set(os_arch x86_64 amd64)
    elseif(processor MATCHES "^(x86_64|amd64|i.86|x86)$")
        set(debian i386)
        set(os_arch x86 i386 i586 i686)
    elseif(processor MATCHES "^(arm|armv[67].*)$")
        set(debian armhf)
        set(os_arch arm)
    elseif(processor STREQUAL "ppc64le")
        set(debian ppc64el)
        set(os_arch ppc64le)
    else()
        set(debian "${processor}")  # s390x, riscv64: Debian's name and the JDKs' are the same
        set(os_arch "${processor}")
    endif()
    set(${debian_out} "${debian}" PARENT_SCOPE)
    set(${os_arch_out} "${os_arch}" PARENT_SCOPE)
endfunction()

function(wpapsk_installed_test_javas out)
    _wpapsk_target_jdk_arch(debian_arch os_arches)
    set(openjdk17 "${WPAPSK_JDK_ROOT}/java-17-openjdk-${debian_arch}")
    get_filename_component(openjdk17_real "${openjdk17}" REALPATH)
    set(found "")
    set(seen "${openjdk17_real}")
    file(GLOB candidates LIST_DIRECTORIES true "${WPAPSK_JDK_ROOT}/*")
    list(SORT candidates)
    foreach(jdk IN LISTS candidates)
        get_filename_component(real "${jdk}" REALPATH)
        if(NOT IS_DIRECTORY "${real}" OR NOT EXISTS "${real}/bin/java" OR real IN_LIST seen)
            continue()
        endif()
        _wpapsk_jdk_release("${real}" version arch)
        if(NOT arch IN_LIST os_arches OR NOT version MATCHES "^([0-9]+)")
            continue()
        endif()
        if(CMAKE_MATCH_1 LESS 21)
            continue()
        endif()
        list(APPEND seen "${real}")
        # By its real directory, not a symlink's name: the tests carry that name.
        list(APPEND found "${version}|${real}/bin/java")
    endforeach()
    list(SORT found COMPARE NATURAL)
    set(javas "${openjdk17}/bin/java")
    foreach(entry IN LISTS found)
        string(REGEX REPLACE "^[^|]*\\|" "" java "${entry}")
        list(APPEND javas "${java}")
    endforeach()
    set(${out} "${javas}" PARENT_SCOPE)
endfunction()

function(wpapsk_report_test_javas)
    set(report "")
    set(versions "")
    foreach(java IN LISTS ARGN)
        get_filename_component(bin "${java}" DIRECTORY)
        get_filename_component(jdk "${bin}" DIRECTORY)
        _wpapsk_jdk_release("${jdk}" version arch)
        if(NOT EXISTS "${java}")
            set(version missing)
        elseif(version STREQUAL "")
            set(version unknown)
        endif()
        string(APPEND report "${version} ${java}\n")
        list(APPEND versions "${version}")
    endforeach()
    list(JOIN versions ", " versions)
    message(STATUS "Java tests run in JDK ${versions}")
    file(WRITE "${PROJECT_BINARY_DIR}/test-jdks.txt" "${report}")
endfunction()
