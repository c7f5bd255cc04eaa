# Java tests: JUnit 5 (Debian's junit5) in a real JVM with -Xcheck:jni, which
# must print no warning. WPAPSK_TEST_JAVA picks the JVM, so the x86 build runs
# the same tests in a 32-bit VM.
find_jar(WPAPSK_JUNIT_CONSOLE NAMES junit-platform-console-standalone PATHS /usr/share/java
    DOC "JUnit 5 console launcher (Debian package junit5)")
if(NOT WPAPSK_JUNIT_CONSOLE)
    message(FATAL_ERROR "JUnit 5 console launcher not found: apt-get install junit5")
endif()
set(WPAPSK_TEST_JAVA "${Java_JAVA_EXECUTABLE}" CACHE FILEPATH "The JVM that runs the Java tests")
math(EXPR _data_model "${CMAKE_SIZEOF_VOID_P} * 8")

add_jar(wpapsk_java_tests
    SOURCES
        test/com/tavix/pelmot/internal/win32/Pbkdf2Oracle.java
        test/com/tavix/pelmot/internal/win32/WpaToPskConverterTest.java
        test/com/tavix/pelmot/internal/win32/BadInputTest.java
        test/com/tavix/pelmot/internal/win32/NativeOutputProbe.java
        test/com/tavix/pelmot/internal/win32/StressTest.java
    INCLUDE_JARS wpapsk_java ${WPAPSK_JUNIT_CONSOLE}
    OUTPUT_DIR ${PROJECT_BINARY_DIR}/bin)

# The instance-method declaration of the same class, compiled apart.
add_jar(wpapsk_instance_tests
    SOURCES
        instance/com/tavix/pelmot/internal/win32/WpaToPskConverter.java
        test/com/tavix/pelmot/internal/win32/Pbkdf2Oracle.java
        instance-test/com/tavix/pelmot/internal/win32/InstanceDeclarationTest.java
    INCLUDE_JARS ${WPAPSK_JUNIT_CONSOLE}
    OUTPUT_DIR ${PROJECT_BINARY_DIR}/bin)

# wpapsk_java_test(<name> CLASS_PATH <jar>... [LABELS <label>...])
# Runs every JUnit test on the class path in WPAPSK_TEST_JAVA, beside the
# native library, with native memory tracking for the stress test.
function(wpapsk_java_test name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "CLASS_PATH;LABELS")
    string(JOIN ":" class_path ${arg_CLASS_PATH})
    add_test(NAME ${name}
        COMMAND ${WPAPSK_TEST_JAVA} -Xcheck:jni -XX:NativeMemoryTracking=summary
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

wpapsk_java_test(java.static_declaration
    CLASS_PATH $<TARGET_PROPERTY:wpapsk_java,JAR_FILE> $<TARGET_PROPERTY:wpapsk_java_tests,JAR_FILE>)
wpapsk_java_test(java.instance_declaration
    CLASS_PATH $<TARGET_PROPERTY:wpapsk_instance_tests,JAR_FILE>)
