// SPDX-License-Identifier: Apache-2.0
/**
 * The WPA pre-shared key of IEEE 802.11i in native code: {@link
 * com.tavix.pelmot.internal.win32.WpaToPskConverter}.
 *
 * <p>The module exports that class's package only. Its command-line front end, the module's
 * main class ({@code java -p wpapsk.jar -m com.tavix.pelmot.wpapsk}), is in a package of its
 * own that is not exported: it is no API.
 *
 * <p>The module loads its own native library, so from JDK 24 on a JVM that runs it on the module
 * path should be started with {@code --enable-native-access=com.tavix.pelmot.wpapsk}. It needs
 * nothing beyond {@code java.base}. Compiled for Java 9 and held at the jar's root, where Java 8
 * never reads it; every other class is Java 8 bytecode, so the jar still runs on Java 8.
 */
module com.tavix.pelmot.wpapsk {
    exports com.tavix.pelmot.internal.win32;
}
