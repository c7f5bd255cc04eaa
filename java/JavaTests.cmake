# Java tests: JUnit 5 (Debian's junit5) in a real JVM with -Xcheck:jni, which
# must print no warning. WPAPSK_TEST_JAVA picks the JVM, so the x86 build runs
# the same tests in a 32-bit VM.
find_jar(WPAPSK_JUNIT_CONSOLE NAMES junit-platform-console-standalone PATHS /usr/share/java
    DOC "JUnit 5 console launcher (Debian package junit5)")
if(NOT WPAPSK_JUNIT_CONSOLE)
    message(FATAL_ERROR "JUnit 5 console launcher not found: apt-get install junit5")
endif()
set(WPAPSK_TEST_JAVAS "" CACHE STRING
    "Every JVM (java executables, ;-separated) that runs the Java tests; one of the target's word size each; empty: the installed JDKs (cmake/TestJdks.cmake)")
include(TestJdks)
if(NOT WPAPSK_TEST_JAVAS)
    wpapsk_installed_test_javas(WPAPSK_TEST_JAVAS)
endif()
wpapsk_report_test_javas(${WPAPSK_TEST_JAVAS})
option(WPAPSK_ALLOW_MISSING_JDKS "Skip a JVM of WPAPSK_TEST_JAVAS that is not installed instead of failing" OFF)
math(EXPR _data_model "${CMAKE_SIZEOF_VOID_P} * 8")
# Tests are compiled for Java 17, the oldest JDK that runs them here.
set(CMAKE_JAVA_COMPILE_FLAGS --release 17 ${WPAPSK_JAVA_LINT})

add_jar(wpapsk_java_tests
    SOURCES
        src/test/java/com/tavix/pelmot/internal/win32/Pbkdf2Oracle.java
        src/test/java/com/tavix/pelmot/internal/win32/WpaToPskConverterTest.java
        src/test/java/com/tavix/pelmot/internal/win32/BadInputTest.java
        src/test/java/com/tavix/pelmot/internal/win32/NativeOutputProbe.java
        src/test/java/com/tavix/pelmot/internal/win32/StressTest.java
    INCLUDE_JARS wpapsk_java ${WPAPSK_JUNIT_CONSOLE}
    OUTPUT_DIR ${PROJECT_BINARY_DIR}/bin)

# The instance-method declaration of the same class, compiled apart.
add_jar(wpapsk_instance_tests
    SOURCES
        src/instance/java/com/tavix/pelmot/internal/win32/WpaToPskConverter.java
        src/test/java/com/tavix/pelmot/internal/win32/Pbkdf2Oracle.java
        src/instance-test/java/com/tavix/pelmot/internal/win32/InstanceDeclarationTest.java
    INCLUDE_JARS ${WPAPSK_JUNIT_CONSOLE}
    OUTPUT_DIR ${PROJECT_BINARY_DIR}/bin)

# wpapsk_java_test(<name> JAVA <java> CLASS_PATH <jar>... [LABELS <label>...])
# Runs every JUnit test on the class path in <java>, beside the native library,
# with -Xcheck:jni (any WARNING fails the test), native access granted as
# JDK 24 and later want it, and native memory tracking for the stress test.
function(wpapsk_java_test name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "JAVA" "CLASS_PATH;LABELS")
    string(JOIN ":" class_path ${arg_CLASS_PATH})
    add_test(NAME ${name}
        COMMAND ${arg_JAVA} -Xcheck:jni --enable-native-access=ALL-UNNAMED -XX:NativeMemoryTracking=summary
            -Djava.library.path=$<TARGET_FILE_DIR:wpapsk>
            -Dwpapsk.classPath=${class_path}
            -Dwpapsk.expectedDataModel=${_data_model}
            -jar ${WPAPSK_JUNIT_CONSOLE}
            --disable-banner --disable-ansi-colors --details=tree --fail-if-no-tests
            --class-path ${class_path}
            --scan-class-path ${class_path})
    set_tests_properties(${name} PROPERTIES
        LABELS "java;${arg_LABELS}"
        FAIL_REGULAR_EXPRESSION "WARNING")
endfunction()

# Each JDK's tests are named after its directory, e.g.
# java[temurin-25-jdk-amd64].static_declaration. A JDK that is not there fails
# its test rather than letting the run pass on fewer.
foreach(java IN LISTS WPAPSK_TEST_JAVAS)
    get_filename_component(_jdk_dir "${java}" DIRECTORY)
    get_filename_component(_jdk_dir "${_jdk_dir}" DIRECTORY)
    get_filename_component(jdk "${_jdk_dir}" NAME)
    if(NOT EXISTS "${java}")
        message(WARNING "No JVM at ${java}: the Java tests cannot run in ${jdk}")
        if(NOT WPAPSK_ALLOW_MISSING_JDKS)
            add_test(NAME java[${jdk}].missing
                COMMAND ${CMAKE_COMMAND} -E echo "MISSING JDK: no JVM at ${java}; the Java tests did not run in it")
            set_tests_properties(java[${jdk}].missing PROPERTIES LABELS java WILL_FAIL ON)
        endif()
        continue()
    endif()
    # The arm64 JVM of a cross build runs only where binfmt_misc hands arm64
    # programs to qemu-user (scripts/register-qemu-binfmt); elsewhere its tests
    # are reported as not run, and the native ones under qemu still run.
    if(CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
        execute_process(COMMAND ${java} -version RESULT_VARIABLE _jvm_status OUTPUT_QUIET ERROR_QUIET TIMEOUT 120)
        if(NOT _jvm_status EQUAL 0)
            message(STATUS "NOT TESTED: arm64 JVM (no binfmt): ${java} does not start here")
            add_test(NAME java[${jdk}].not_tested
                COMMAND ${CMAKE_COMMAND} -E echo "NOT TESTED: arm64 JVM (no binfmt)")
            set_tests_properties(java[${jdk}].not_tested PROPERTIES LABELS java)
            continue()
        endif()
    endif()
    wpapsk_java_test(java[${jdk}].static_declaration JAVA ${java}
        CLASS_PATH $<TARGET_PROPERTY:wpapsk_java,JAR_FILE> $<TARGET_PROPERTY:wpapsk_java_tests,JAR_FILE>)
    wpapsk_java_test(java[${jdk}].instance_declaration JAVA ${java}
        CLASS_PATH $<TARGET_PROPERTY:wpapsk_instance_tests,JAR_FILE>)
    # The front end through ./wpa-psk and java -jar, a table of cases.
    add_test(NAME java[${jdk}].front_end
        COMMAND bash ${PROJECT_SOURCE_DIR}/tests/front_end_test.sh $<TARGET_FILE_DIR:wpapsk> ${java})
    set_tests_properties(java[${jdk}].front_end PROPERTIES LABELS "java;front_end")
endforeach()
