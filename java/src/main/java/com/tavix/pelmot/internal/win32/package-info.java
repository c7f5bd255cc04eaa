// SPDX-License-Identifier: Apache-2.0
/**
 * The WPA pre-shared key of IEEE 802.11i, derived in native code: {@link
 * com.tavix.pelmot.internal.win32.WpaToPskConverter#phraseToValue(String, String)} takes a network
 * name (SSID) and a pass-phrase and returns the key as 64 uppercase hexadecimal digits. This is the
 * library's API on every platform; the package's name is the one its native method was first
 * exported under, and the library still binds to it.
 *
 * <p>What a caller meets, each told in full on the class and the method:
 *
 * <ul>
 *   <li>Refused inputs (a pass-phrase outside 8 to 63 bytes, an SSID over 32 bytes, a {@code null})
 *       return the empty string, not an exception; the reason, if any, is written to the process's
 *       standard output without a line ending.
 *   <li>Lengths and the hashed bytes are modified UTF-8: text outside the Basic Multilingual Plane
 *       and U+0000 give a key that tools hashing standard UTF-8 do not derive.
 *   <li>Every accepted call writes two trace lines to the process's native standard output (file
 *       descriptor 1, not {@link java.lang.System#out}).
 *   <li>One process-wide lock serialises all calls.
 *   <li>The jar carries the native library of every platform listed on the class and loads the
 *       right one itself; from JDK 24 on, grant it native access.
 * </ul>
 *
 * <h2>Running it</h2>
 *
 * <ul>
 *   <li>Class path: {@code java --enable-native-access=ALL-UNNAMED -cp app.jar:wpapsk.jar ...}.
 *   <li>Module path: the jar is the named module {@code com.tavix.pelmot.wpapsk} (its descriptor
 *       at the jar's root, every other class Java 8 bytecode), exporting this package alone. An
 *       application module {@code requires com.tavix.pelmot.wpapsk} and runs with {@code --enable-native-access=com.tavix.pelmot.wpapsk}; a {@code jlink}
 *       image can carry that option ({@code --add-options=--enable-native-access=com.tavix.pelmot.wpapsk}).
 * </ul>
 *
 * <h2>Tests under Maven Surefire</h2>
 *
 * <p>By default Surefire talks to its forked JVM over that JVM's standard output, which is where
 * the trace lines go. Each one then costs a {@code [WARNING] Corrupted channel by directly writing
 * to native stream in forked JVM 1} and lands in a {@code .dumpstream} file of the reports
 * directory. Surefire's TCP fork node keeps the channel clean (the lines then show on Maven's
 * console), and the native access option goes into {@code argLine}. Name Surefire's version:
 * without one, Maven 3.8 takes Surefire 2.12.4, which runs no JUnit 5 test.
 *
 * <pre>{@code
 * <plugin>
 *   <groupId>org.apache.maven.plugins</groupId>
 *   <artifactId>maven-surefire-plugin</artifactId>
 *   <version>3.5.4</version>
 *   <configuration>
 *     <forkNode implementation="org.apache.maven.plugin.surefire.extensions.SurefireForkNodeFactory"/>
 *     <!-- on the module path; ALL-UNNAMED on the class path -->
 *     <argLine>--enable-native-access=com.tavix.pelmot.wpapsk</argLine>
 *   </configuration>
 * </plugin>
 * }</pre>
 */
package com.tavix.pelmot.internal.win32;
