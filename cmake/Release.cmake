# The release bundle (configure preset "release"): builds the library for each
# target with that target's own preset, its toolchain and flags, as the tests
# do (in build/release/<preset>, without the tests), and the jar once; then
# cmake/MakeDist.cmake packs them into build/release/dist.
set(_presets x64-linux x86-linux x86-windows x64-windows)
set(_built "")
foreach(preset IN LISTS _presets)
    set(binary ${CMAKE_BINARY_DIR}/${preset})
    add_custom_target(release_${preset} ALL
        COMMAND ${CMAKE_COMMAND} --preset ${preset} -B ${binary} -DBUILD_TESTING=OFF
        COMMAND ${CMAKE_COMMAND} --build ${binary} --target wpapsk wpapsk_java -j 4
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        COMMENT "Release build: ${preset}"
        USES_TERMINAL VERBATIM)
    list(APPEND _built release_${preset})
endforeach()
# One after the other: each build already runs in parallel.
list(LENGTH _presets _count)
math(EXPR _last "${_count} - 1")
foreach(i RANGE 1 ${_last})
    math(EXPR previous "${i} - 1")
    list(GET _presets ${i} this)
    list(GET _presets ${previous} before)
    add_dependencies(release_${this} release_${before})
endforeach()

add_custom_target(dist ALL
    COMMAND ${CMAKE_COMMAND}
        -DVERSION=${PROJECT_VERSION}
        -DBUILDS=${CMAKE_BINARY_DIR}
        -DDIST=${CMAKE_BINARY_DIR}/dist
        -DREADME=${PROJECT_SOURCE_DIR}/README.md
        -DSOURCE_DATE_EPOCH=${WPAPSK_SOURCE_DATE_EPOCH}
        -P ${PROJECT_SOURCE_DIR}/cmake/MakeDist.cmake
    COMMENT "Release bundle in ${CMAKE_BINARY_DIR}/dist"
    VERBATIM)
add_dependencies(dist ${_built})
