# SPDX-License-Identifier: Apache-2.0
# The release bundle (configure preset "release"): builds the library of each
# platform in java/platforms.txt with that line's preset, its toolchain and
# flags, as the tests do (in build/release/<preset>, without the tests); then
# the jar holding all of them, its sources and javadoc jars (Maven, profile
# "release"), checked against the index; then cmake/MakeDist.cmake lays out
# build/release/dist.
wpapsk_platforms(_platform)
set(_built "")
set(_libraries "")
foreach(key IN LISTS _platform_KEYS)
    set(preset ${_platform_${key}_PRESET})
    set(binary ${CMAKE_BINARY_DIR}/${preset})
    add_custom_target(release_${preset} ALL
        COMMAND ${CMAKE_COMMAND} --preset ${preset} -B ${binary} -DBUILD_TESTING=OFF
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
endforeach()

set(_maven_dir ${CMAKE_BINARY_DIR}/java)
wpapsk_maven(_maven ${_maven_dir})
set(_jar ${_maven_dir}/wpapsk-${WPAPSK_VERSION}.jar)
add_custom_target(release_jar ALL
    COMMAND ${CMAKE_COMMAND} -DSTAGE=${_maven_dir}/natives -DVERSION=${WPAPSK_VERSION}
        "-DLIBRARIES=${_libraries}" -P ${PROJECT_SOURCE_DIR}/cmake/StageNatives.cmake
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${_maven_dir}/classes ${_maven_dir}/maven-status
    COMMAND ${_maven} -Prelease package -Dmaven.test.skip=true -Dwpapsk.natives=${_maven_dir}/natives
    COMMAND ${CMAKE_COMMAND} -DJAR=${_jar} "-DREQUIRED=${_platform_KEYS}" -DWORK=${_maven_dir}/check
        -P ${PROJECT_SOURCE_DIR}/cmake/CheckJarNatives.cmake
    COMMENT "Release jar with ${_platform_KEYS}, sources and javadoc jars (Maven)"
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
        -DSOURCE_DATE_EPOCH=${WPAPSK_SOURCE_DATE_EPOCH}
        -P ${PROJECT_SOURCE_DIR}/cmake/MakeDist.cmake
    COMMENT "Release bundle in ${CMAKE_BINARY_DIR}/dist"
    VERBATIM)
add_dependencies(dist release_jar)
