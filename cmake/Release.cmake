# SPDX-License-Identifier: Apache-2.0
# The release bundle (configure preset "release"): builds the library of each
# platform in java/platforms.txt with that line's preset, its toolchain and
# flags, as the tests do (in build/release/<preset>, without the tests); then
# the jar holding all of them, its sources and javadoc jars and its CycloneDX
# SBOM (Maven, profile "release"), checked against the index; the toolchains'
# code in each library read from its link map (cmake/ThirdPartyCode.cmake),
# whose licence files the jar carries in META-INF/third-party; the SBOM given
# the libraries and that code (cmake/SbomNatives.cmake); then
# cmake/MakeDist.cmake lays out build/release/dist.
wpapsk_platforms(_platform)
set(_built "")
set(_libraries "")
set(_maps "")
foreach(key IN LISTS _platform_KEYS)
    set(preset ${_platform_${key}_PRESET})
    set(binary ${CMAKE_BINARY_DIR}/${preset})
    add_custom_target(release_${preset} ALL
        # --no-warn-unused-cli: without the tests, a preset's test settings
        # (WPAPSK_VALGRIND, WPAPSK_TEST_JAVAS) have no use, as expected.
        COMMAND ${CMAKE_COMMAND} --preset ${preset} -B ${binary} -DBUILD_TESTING=OFF --no-warn-unused-cli
        COMMAND ${CMAKE_COMMAND} --build ${binary} --target wpapsk -j 4
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        COMMENT "Release build: ${preset} (${key})"
        USES_TERMINAL VERBATIM)
    # One after the other: each build already runs in parallel.
    if(_built)
        list(GET _built -1 before)
        add_dependencies(release_${preset} ${before})
    endif()
    list(APPEND _built release_${preset})
    list(APPEND _libraries "${key}=${_platform_${key}_FILE}=${binary}/bin/${_platform_${key}_FILE}")
    list(APPEND _maps "${key}=${binary}/jni/wpapsk.map")
endforeach()

set(_maven_dir ${CMAKE_BINARY_DIR}/java)
wpapsk_maven(_maven ${_maven_dir})
set(_jar ${_maven_dir}/wpapsk-${WPAPSK_VERSION}.jar)
# The licence files of the toolchains' code, as the jar holds them.
set(_third_party ${_maven_dir}/natives/META-INF/third-party)
add_custom_target(release_jar ALL
    COMMAND ${CMAKE_COMMAND} -DSTAGE=${_maven_dir}/natives -DSOURCES=${_maven_dir}/generated-sources/libraries
        -DVERSION=${WPAPSK_VERSION} "-DLIBRARIES=${_libraries}" -DTABLE=${WPAPSK_PLATFORM_TABLE}
        -DNATIVE_CODE=${_maven_dir}/native-code.bnd -P ${PROJECT_SOURCE_DIR}/cmake/StageNatives.cmake
    COMMAND ${CMAKE_COMMAND} "-DMAPS=${_maps}" -DTABLE=${PROJECT_SOURCE_DIR}/cmake/third-party.txt
        -DOUTPUT=${_maven_dir}/third-party.json -DLICENCES=${_third_party}
        -P ${PROJECT_SOURCE_DIR}/cmake/ThirdPartyCode.cmake
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${_maven_dir}/classes ${_maven_dir}/maven-status
    COMMAND ${_maven} -Prelease package -Dmaven.test.skip=true -Dwpapsk.natives=${_maven_dir}/natives
        -Dwpapsk.nativeCode=${_maven_dir}/native-code.bnd
    COMMAND ${CMAKE_COMMAND} -DJAR=${_jar} "-DREQUIRED=${_platform_KEYS}" -DWORK=${_maven_dir}/check
        -P ${PROJECT_SOURCE_DIR}/cmake/CheckJarNatives.cmake
    COMMAND ${CMAKE_COMMAND} -DBOM=${_maven_dir}/bom.json -DSTAGE=${_maven_dir}/natives -DJAR=${_jar}
        -DTHIRD_PARTY=${_maven_dir}/third-party.json -DOUTPUT=${_maven_dir}/wpapsk-${WPAPSK_VERSION}-cyclonedx.json -P ${PROJECT_SOURCE_DIR}/cmake/SbomNatives.cmake
    COMMENT "Release jar with ${_platform_KEYS}, sources and javadoc jars, CycloneDX SBOM (Maven)"
    VERBATIM)
list(GET _built -1 _last)
add_dependencies(release_jar ${_last})

# The README and the pages it links to, so that its links work in the zip too.
file(GLOB _docs RELATIVE ${PROJECT_SOURCE_DIR} CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.md)
list(SORT _docs)
set(_texts README.md LICENSE NOTICE ${_docs})

add_custom_target(dist ALL
    COMMAND ${CMAKE_COMMAND}
        -DVERSION=${WPAPSK_VERSION}
        -DDIST=${CMAKE_BINARY_DIR}/dist
        -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
        "-DTEXTS=${_texts}"
        -DPOM=${PROJECT_SOURCE_DIR}/java/pom.xml
        -DJARS=${_maven_dir}
        "-DLIBRARIES=${_libraries}"
        -DTHIRD_PARTY=${_third_party}
        -DSOURCE_DATE_EPOCH=${WPAPSK_SOURCE_DATE_EPOCH}
        -P ${PROJECT_SOURCE_DIR}/cmake/MakeDist.cmake
    COMMENT "Release bundle in ${CMAKE_BINARY_DIR}/dist"
    VERBATIM)
add_dependencies(dist release_jar)

# The release's tests, which its workflow runs after the build: every jar holds
# the licence; every source file its SPDX line; scripts/central-bundle and its
# checker over this release, signed with a throwaway key.
enable_testing()
set(_dist ${CMAKE_BINARY_DIR}/dist)
set(_name wpapsk-${WPAPSK_VERSION})
add_test(NAME release_jars_licence
    COMMAND ${CMAKE_COMMAND}
        "-DJARS=${_dist}/${_name}.jar;${_dist}/${_name}-sources.jar;${_dist}/${_name}-javadoc.jar"
        -DLICENSE=${PROJECT_SOURCE_DIR}/LICENSE -DNOTICE=${PROJECT_SOURCE_DIR}/NOTICE
        -DWORK=${CMAKE_BINARY_DIR}/tests/licence
        -P ${PROJECT_SOURCE_DIR}/cmake/CheckJarLicence.cmake)
find_program(WPAPSK_BASH bash REQUIRED)
add_test(NAME source_spdx_lines COMMAND ${WPAPSK_BASH} ${PROJECT_SOURCE_DIR}/tests/spdx_test.sh ${PROJECT_SOURCE_DIR})
# A user's Maven project that asks for the version range [1.0,2.0) gets the
# release's jar from maven-repository/ as a file: repository (its
# maven-metadata.xml), and its tests derive the key with it in this JVM.
find_program(WPAPSK_JAVA java REQUIRED DOC "A JDK's java (Debian package openjdk-17-jdk)")
# In its JDK's folder, where Surefire reads the JDK's version (for /usr/bin/java it
# would take Java 8, and put everything on the class path).
file(REAL_PATH ${WPAPSK_JAVA} _test_java)
add_test(NAME release_version_range
    COMMAND ${WPAPSK_BASH} ${PROJECT_SOURCE_DIR}/tests/consumer_test.sh ${WPAPSK_MAVEN}
        ${CMAKE_BINARY_DIR}/tests/range/repository "[1.0,2.0)" ${CMAKE_BINARY_DIR}/tests/range/build
        ${_test_java} ${CMAKE_BINARY_DIR}/tests/range/cache quick --remote ${_dist}/maven-repository)
find_program(WPAPSK_PYTHON3 python3 DOC "Python 3 (Debian package python3)")
find_program(WPAPSK_GPG gpg DOC "GnuPG (Debian package gnupg)")
find_program(WPAPSK_GPGV gpgv DOC "GnuPG's signature check (Debian package gpgv)")
if(WPAPSK_PYTHON3 AND WPAPSK_GPG AND WPAPSK_GPGV)
    add_test(NAME central_bundle
        COMMAND ${WPAPSK_PYTHON3} ${PROJECT_SOURCE_DIR}/tests/central_bundle_test.py
            ${PROJECT_SOURCE_DIR} ${_dist} ${CMAKE_BINARY_DIR}/tests/central-bundle)
else()
    add_test(NAME central_bundle
        COMMAND ${CMAKE_COMMAND} -E echo "MISSING: python3, gpg or gpgv (apt-get install python3 gnupg); the Central bundle is not tested")
    set_tests_properties(central_bundle PROPERTIES WILL_FAIL ON)
endif()
