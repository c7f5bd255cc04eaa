# SPDX-License-Identifier: Apache-2.0
# Java tests: JUnit 5 (from Maven Central through pom.xml; the console
# launcher is copied beside the test classes) in each real JVM of
# WPAPSK_TEST_JAVAS with -Xcheck:jni, which must print no warning. The class
# under test comes from the built jar, which loads its own library: no
# java.library.path. Each JVM gets a cache directory of its own in the build
# tree ($XDG_CACHE_HOME), so tests never touch the user's cache.
set(WPAPSK_TEST_JAVAS "" CACHE STRING
    "Every JVM (java executables, ;-separated) that runs the Java tests; one of the target's word size each; empty: the installed JDKs (cmake/TestJdks.cmake)")
include(TestJdks)
if(NOT WPAPSK_TEST_JAVAS)
    wpapsk_installed_test_javas(WPAPSK_TEST_JAVAS)
endif()
wpapsk_report_test_javas(${WPAPSK_TEST_JAVAS})
option(WPAPSK_ALLOW_MISSING_JDKS
    "Report a JVM of WPAPSK_TEST_JAVAS that is not installed as NOT TESTED instead of failing (where Debian cannot install it)" OFF)
# A JVM under qemu-user takes seconds for what a native one does at once, so
# such a preset may choose the lean set, which keeps what no native JVM can
# show for that processor: the key, modified UTF-8 byte count and refusal
# rows with -Xcheck:jni, the exact native stdout (trace lines and messages),
# the platform key and the jar's index, the loader extracting the library
# from the jar, and the front end's key through java -jar with no flag.
set(WPAPSK_JAVA_TEST_SET all CACHE STRING "The Java tests each JVM runs: all, or lean (see java/JavaTests.cmake)")
set_property(CACHE WPAPSK_JAVA_TEST_SET PROPERTY STRINGS all lean)
if(NOT WPAPSK_JAVA_TEST_SET MATCHES "^(all|lean)$")
    message(FATAL_ERROR "WPAPSK_JAVA_TEST_SET is all or lean, not '${WPAPSK_JAVA_TEST_SET}'")
endif()
set(_lean_methods
    "WpaToPskConverterTest#ieee80211iVectors(java.lang.String,java.lang.String,java.lang.String)"
    "WpaToPskConverterTest#lengthsCountModifiedUtf8Bytes(java.lang.String,java.lang.String,java.lang.String,boolean)"
    "WpaToPskConverterTest#refusedInputsGiveTheEmptyString(java.lang.String,java.lang.String,java.lang.String)"
    "WpaToPskConverterTest#nullArgumentsGiveTheEmptyString"
    "WpaToPskConverterTest#runsInTheJvmOfTheLibrarysWordSize"
    "BadInputTest#nativeOutputIsExactlyTheMessagesAndTraceLines()"
    "NativeLibraryLoaderTest#buildTableAndJarIndexAgreeWithTheLoader")
# A 32-bit JVM under qemu-user on a 64-bit host cannot list an ext4 directory
# (the host's 64-bit directory offsets overflow its 32-bit readdir: EOVERFLOW),
# so javax.crypto, which lists its policy directory, cannot start there: the
# rows checked against the JDK's PBKDF2 run in the 64-bit JVMs only.
if(CMAKE_CROSSCOMPILING_EMULATOR AND CMAKE_SIZEOF_VOID_P EQUAL 4)
    list(FILTER _lean_methods EXCLUDE REGEX "lengthsCountModifiedUtf8Bytes")
    set(_lean_not_tested "NOT TESTED: the rows against the JDK's PBKDF2 in the ${WPAPSK_PLATFORM} JVM (javax.crypto cannot list its policy directory under qemu-user: EOVERFLOW)")
    message(STATUS "${_lean_not_tested}")
endif()
list(TRANSFORM _lean_methods PREPEND --select-method=com.tavix.pelmot.internal.win32.)
math(EXPR _data_model "${CMAKE_SIZEOF_VOID_P} * 8")
set(_console ${WPAPSK_MAVEN_DIR}/test-tools/junit-platform-console-standalone.jar)
set(_test_classes ${WPAPSK_MAVEN_DIR}/test-classes)
set(_instance_classes ${WPAPSK_MAVEN_DIR}/instance-test-classes)

# wpapsk_java_test(<name> JAVA <java> CLASS_PATH <path>... SCAN <dir> [SELECT <option>...]
#                  [LABELS <label>...] [OPTIONS <jvm option>...])
# Runs every JUnit test found in <dir> in <java> (or only those the console
# launcher's SELECT options name), with -Xcheck:jni (any WARNING fails the
# test), native access granted as JDK 24 and later want it, and native memory
# tracking for the stress test.
function(wpapsk_java_test name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "JAVA;SCAN;CACHE" "CLASS_PATH;LABELS;OPTIONS;SELECT")
    string(JOIN ":" class_path ${arg_CLASS_PATH})
    set(select --scan-class-path ${arg_SCAN})
    if(arg_SELECT)
        set(select ${arg_SELECT})
    endif()
    add_test(NAME ${name}
        COMMAND ${arg_JAVA} -Xcheck:jni --enable-native-access=ALL-UNNAMED -XX:NativeMemoryTracking=summary
            ${arg_OPTIONS}
            -Dwpapsk.classPath=${class_path}
            -Dwpapsk.expectedDataModel=${_data_model}
            -jar ${_console} execute
            --disable-banner --disable-ansi-colors --details=tree --fail-if-no-tests
            --class-path ${class_path}
            ${select})
    set_tests_properties(${name} PROPERTIES
        LABELS "java;${arg_LABELS}"
        ENVIRONMENT "XDG_CACHE_HOME=${arg_CACHE}"
        FAIL_REGULAR_EXPRESSION "WARNING")
endfunction()

# A library that is not ours, which the loader's race test offers in place of
# the cache: its constructor leaves a mark if it is ever loaded.
add_library(wpapsk_foreign_library MODULE ${PROJECT_SOURCE_DIR}/tests/support/foreign_library.cpp)

# Preloaded by the front end's tests into the JVM, of the target's word size:
# fsync waits, holding `-o FILE` with its temporary file in place.
add_library(wpapsk_fsync_delay MODULE ${PROJECT_SOURCE_DIR}/tests/support/fsync_delay.c)

# Each JDK's tests are named after its directory, e.g.
# java[temurin-25-jdk-amd64].static_declaration. A JDK that is not there fails
# its test rather than letting the run pass on fewer (unless
# WPAPSK_ALLOW_MISSING_JDKS, where it is reported NOT TESTED).
foreach(java IN LISTS WPAPSK_TEST_JAVAS)
    get_filename_component(_jdk_dir "${java}" DIRECTORY)
    get_filename_component(_jdk_dir "${_jdk_dir}" DIRECTORY)
    get_filename_component(jdk "${_jdk_dir}" NAME)
    if(NOT EXISTS "${java}")
        if(WPAPSK_ALLOW_MISSING_JDKS)
            message(STATUS "NOT TESTED: ${WPAPSK_PLATFORM} JVM (not installed): no JVM at ${java}")
            add_test(NAME java[${jdk}].not_tested
                COMMAND ${CMAKE_COMMAND} -E echo "NOT TESTED: ${WPAPSK_PLATFORM} JVM (not installed: no JVM at ${java})")
            set_tests_properties(java[${jdk}].not_tested PROPERTIES LABELS java)
        else()
            message(WARNING "No JVM at ${java}: the Java tests cannot run in ${jdk}")
            add_test(NAME java[${jdk}].missing
                COMMAND ${CMAKE_COMMAND} -E echo "MISSING JDK: no JVM at ${java}; the Java tests did not run in it")
            set_tests_properties(java[${jdk}].missing PROPERTIES LABELS java WILL_FAIL ON)
        endif()
        continue()
    endif()
    # A foreign processor's JVM runs only where binfmt_misc hands its programs
    # to qemu-user (scripts/register-qemu-binfmt); elsewhere its tests are
    # reported as not run, and the native ones under qemu still run.
    if(CMAKE_CROSSCOMPILING_EMULATOR)
        execute_process(COMMAND ${java} -version RESULT_VARIABLE _jvm_status OUTPUT_QUIET ERROR_QUIET TIMEOUT 120)
        if(NOT _jvm_status EQUAL 0)
            message(STATUS "NOT TESTED: ${WPAPSK_PLATFORM} JVM (no binfmt): ${java} does not start here")
            add_test(NAME java[${jdk}].not_tested
                COMMAND ${CMAKE_COMMAND} -E echo "NOT TESTED: ${WPAPSK_PLATFORM} JVM (no binfmt)")
            set_tests_properties(java[${jdk}].not_tested PROPERTIES LABELS java)
            continue()
        endif()
    endif()
    set(_cache ${CMAKE_CURRENT_BINARY_DIR}/cache/${jdk})
    if(WPAPSK_JAVA_TEST_SET STREQUAL "lean")
        wpapsk_java_test(java[${jdk}].lean JAVA ${java} CACHE ${_cache}
            CLASS_PATH ${WPAPSK_JAR} ${_test_classes} SCAN ${_test_classes} SELECT ${_lean_methods}
            OPTIONS -Dwpapsk.jar=${WPAPSK_JAR} -Dwpapsk.platform=${WPAPSK_PLATFORM}
                -Dwpapsk.platformTable=${WPAPSK_PLATFORM_TABLE})
        if(_lean_not_tested)
            add_test(NAME java[${jdk}].jdk_pbkdf2_not_tested COMMAND ${CMAKE_COMMAND} -E echo "${_lean_not_tested}")
            set_tests_properties(java[${jdk}].jdk_pbkdf2_not_tested PROPERTIES LABELS java)
        endif()
        add_test(NAME java[${jdk}].loader
            COMMAND bash ${PROJECT_SOURCE_DIR}/tests/loader_test.sh ${WPAPSK_JAR} ${java}
                ${CMAKE_CURRENT_BINARY_DIR}/loader-work/${jdk} $<TARGET_FILE_DIR:wpapsk> lean)
        set_tests_properties(java[${jdk}].loader PROPERTIES LABELS "java;loader")
        continue()
    endif()
    wpapsk_java_test(java[${jdk}].static_declaration JAVA ${java} CACHE ${_cache}
        CLASS_PATH ${WPAPSK_JAR} ${_test_classes} SCAN ${_test_classes}
        OPTIONS -Dwpapsk.jar=${WPAPSK_JAR} -Dwpapsk.platform=${WPAPSK_PLATFORM}
            -Dwpapsk.platformTable=${WPAPSK_PLATFORM_TABLE})
    # The instance declaration is test-only and loads from java.library.path.
    wpapsk_java_test(java[${jdk}].instance_declaration JAVA ${java} CACHE ${_cache}
        CLASS_PATH ${_instance_classes} ${_test_classes} SCAN ${_instance_classes}
        OPTIONS -Djava.library.path=$<TARGET_FILE_DIR:wpapsk>)
    # The jar's loading as users meet it: cache fixtures, the trust rules for
    # the cache's parents, a race against another user swapping them, many
    # JVMs at once, the module path, denied native access, the
    # java.library.path fallback.
    add_test(NAME java[${jdk}].loader
        COMMAND bash ${PROJECT_SOURCE_DIR}/tests/loader_test.sh ${WPAPSK_JAR} ${java}
            ${CMAKE_CURRENT_BINARY_DIR}/loader-work/${jdk} $<TARGET_FILE_DIR:wpapsk> $<TARGET_FILE:wpapsk_foreign_library>)
    set_tests_properties(java[${jdk}].loader PROPERTIES LABELS "java;loader")
    # A Maven project of a user's: depends on com.tavix.pelmot:wpapsk from the
    # local repository this build installed it into, its test run in this JVM.
    # (One at a time: they share that repository.)
    # Its tests run on the module path and the class path with Surefire's
    # channel kept clean, and once over the default channel to show why; what
    # that channel does is the same everywhere, so an emulated JVM skips it.
    set(_quick "")
    if(CMAKE_CROSSCOMPILING_EMULATOR)
        set(_quick quick)
    endif()
    add_test(NAME java[${jdk}].consumer
        COMMAND bash ${PROJECT_SOURCE_DIR}/tests/consumer_test.sh ${WPAPSK_MAVEN} ${WPAPSK_LOCAL_REPOSITORY}
            ${WPAPSK_VERSION} ${CMAKE_CURRENT_BINARY_DIR}/consumer/${jdk} ${java} ${_cache} ${_quick})
    set_tests_properties(java[${jdk}].consumer PROPERTIES
        LABELS "java;consumer" RESOURCE_LOCK wpapsk_local_repository)
    # The front end through ./wpa-psk and java -jar, a table of cases.
    add_test(NAME java[${jdk}].front_end
        COMMAND bash ${PROJECT_SOURCE_DIR}/tests/front_end_test.sh $<TARGET_FILE_DIR:wpapsk> ${java}
            $<TARGET_FILE:wpapsk_fsync_delay>)
    set_tests_properties(java[${jdk}].front_end PROPERTIES LABELS "java;front_end"
        ENVIRONMENT "XDG_CACHE_HOME=${_cache}")
    # The jar as a named module: a modular application on the module path and
    # in a jlink image.
    add_test(NAME java[${jdk}].module
        COMMAND bash ${PROJECT_SOURCE_DIR}/tests/module_test.sh ${WPAPSK_JAR} ${java}
            ${CMAKE_CURRENT_BINARY_DIR}/module-work/${jdk})
    set_tests_properties(java[${jdk}].module PROPERTIES LABELS "java;module")
    # The jar as an OSGi bundle in Felix and Equinox, a fresh JVM each. What
    # the frameworks do with it is the same on every processor: the JVMs under
    # qemu-user leave it out.
    if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
        add_test(NAME java[${jdk}].osgi
            COMMAND bash ${PROJECT_SOURCE_DIR}/tests/osgi_test.sh ${WPAPSK_JAR} ${java} ${WPAPSK_MAVEN_DIR}
                ${CMAKE_CURRENT_BINARY_DIR}/osgi-work/${jdk})
        set_tests_properties(java[${jdk}].osgi PROPERTIES LABELS "java;osgi")
    endif()
endforeach()

# The javadoc's list of the platforms the jar carries is java/platforms.txt's.
add_test(NAME java.javadoc_platforms
    COMMAND ${CMAKE_COMMAND} -DTABLE=${WPAPSK_PLATFORM_TABLE}
        -DSOURCE=${CMAKE_CURRENT_SOURCE_DIR}/src/main/java/com/tavix/pelmot/internal/win32/WpaToPskConverter.java
        -P ${PROJECT_SOURCE_DIR}/tests/javadoc_platforms.cmake)
set_tests_properties(java.javadoc_platforms PROPERTIES LABELS "java;docs")
