# SPDX-License-Identifier: Apache-2.0
# cmake -DWORK=<empty directory> -P tests/test_jdks_test.cmake
# JDK discovery (cmake/TestJdks.cmake) over made-up /usr/lib/jvm trees: a plain
# Debian 12 machine, this machine's kind (plus Temurin 25), JDKs of other
# processors and older versions, and a machine without OpenJDK 17.
cmake_minimum_required(VERSION 3.25)
get_filename_component(_root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
include(${_root}/cmake/TestJdks.cmake)
set(failures 0)

# jdk(<tree> <directory> <JAVA_VERSION> <OS_ARCH>): a JDK with a release file and bin/java.
function(jdk tree name version arch)
    file(MAKE_DIRECTORY "${tree}/${name}/bin")
    file(WRITE "${tree}/${name}/bin/java" "")
    file(WRITE "${tree}/${name}/release" "IMPLEMENTOR=\"x\"\nJAVA_VERSION=\"${version}\"\nOS_ARCH=\"${arch}\"\n")
endfunction()

# expect(<case> <processor> <pointer size> <tree> <java directories, in order>...)
function(expect case processor pointer tree)
    set(CMAKE_SYSTEM_PROCESSOR ${processor})
    set(CMAKE_SIZEOF_VOID_P ${pointer})
    set(WPAPSK_JDK_ROOT "${tree}")
    wpapsk_installed_test_javas(found)
    set(want "")
    foreach(name IN LISTS ARGN)
        list(APPEND want "${tree}/${name}/bin/java")
    endforeach()
    if(found STREQUAL want)
        message(STATUS "ok   ${case}")
    else()
        message(STATUS "FAIL ${case}:\n  found ${found}\n  want  ${want}")
        math(EXPR n "${failures} + 1")
        set(failures ${n} PARENT_SCOPE)
    endif()
endfunction()

file(REMOVE_RECURSE "${WORK}")

set(plain "${WORK}/plain")
jdk("${plain}" java-17-openjdk-amd64 17.0.21.1 x86_64)
jdk("${plain}" java-17-openjdk-i386 17.0.21.1 x86)
file(CREATE_LINK java-17-openjdk-amd64 "${plain}/java-1.17.0-openjdk-amd64" SYMBOLIC)
file(MAKE_DIRECTORY "${plain}/openjdk-17")  # Debian's, without a bin/java
expect(plain_debian_64 x86_64 8 "${plain}" java-17-openjdk-amd64)
expect(plain_debian_32 i686 4 "${plain}" java-17-openjdk-i386)

set(many "${WORK}/many")
jdk("${many}" java-17-openjdk-amd64 17.0.21.1 x86_64)
jdk("${many}" java-17-openjdk-i386 17.0.21.1 x86)
jdk("${many}" java-17-openjdk-arm64 17.0.21.1 aarch64)
jdk("${many}" temurin-25-jdk-amd64 25.0.3 x86_64)
jdk("${many}" jdk-21.0.2 21.0.2 amd64)
jdk("${many}" jdk-22-i386 22.0.1 i386)
jdk("${many}" jdk-11 11.0.20 x86_64)          # too old
jdk("${many}" java-21-openjdk-arm64 21.0.5 aarch64)
jdk("${many}" java-17-openjdk-armhf 17.0.21.1 arm)
jdk("${many}" java-17-openjdk-ppc64el 17.0.21.1 ppc64le)
jdk("${many}" jdk-21-ppc64le 21.0.4 ppc64le)
jdk("${many}" java-17-openjdk-s390x 17.0.21.1 s390x)
file(CREATE_LINK temurin-25-jdk-amd64 "${many}/temurin-25" SYMBOLIC)  # the same JDK twice
file(MAKE_DIRECTORY "${many}/broken/bin")      # no release file
file(WRITE "${many}/broken/bin/java" "")
expect(version_order_64 x86_64 8 "${many}" java-17-openjdk-amd64 jdk-21.0.2 temurin-25-jdk-amd64)
expect(only_32_bit i686 4 "${many}" java-17-openjdk-i386 jdk-22-i386)
expect(only_arm64 aarch64 8 "${many}" java-17-openjdk-arm64 java-21-openjdk-arm64)
expect(only_armhf arm 4 "${many}" java-17-openjdk-armhf)
expect(only_ppc64el ppc64le 8 "${many}" java-17-openjdk-ppc64el jdk-21-ppc64le)
expect(only_s390x s390x 8 "${many}" java-17-openjdk-s390x)
expect(none_for_riscv64 riscv64 8 "${many}" java-17-openjdk-riscv64)

# OpenJDK 17 missing: still listed, so its java[...].missing test fails the run.
set(bare "${WORK}/bare")
jdk("${bare}" temurin-25-jdk-amd64 25.0.3 x86_64)
expect(openjdk17_missing_still_named x86_64 8 "${bare}" java-17-openjdk-amd64 temurin-25-jdk-amd64)

if(failures GREATER 0)
    message(FATAL_ERROR "JDK discovery: ${failures} failed")
endif()
