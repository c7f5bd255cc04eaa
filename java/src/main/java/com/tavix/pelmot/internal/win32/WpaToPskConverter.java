// SPDX-License-Identifier: Apache-2.0
package com.tavix.pelmot.internal.win32;

/**
 * Derives the WPA pre-shared key of IEEE 802.11i from a network name and a pass-phrase, in native
 * code: PBKDF2 with HMAC-SHA1, the pass-phrase as password, the SSID as salt, 4096 iterations,
 * 32 bytes.
 *
 * <p>The class's initialiser loads the native library {@value #LIBRARY_NAME}: the file named by
 * the system property {@code com.tavix.pelmot.wpapsk.library} if set; otherwise the library that
 * this jar carries for the JVM's platform (linux-x86, linux-x86_64, windows-x86, windows-x86_64
 * and others the build adds), copied into a per-user cache directory ({@code
 * $XDG_CACHE_HOME/wpapsk}, {@code ~/.cache/wpapsk}, {@code %LOCALAPPDATA%\wpapsk}, or the
 * directory named by {@code com.tavix.pelmot.wpapsk.dir}); and only for a platform the jar does
 * not carry, {@code libwpapsk.so} or {@code wpapsk.dll} from {@code java.library.path}. If
 * nothing loads, the initialiser throws one {@link UnsatisfiedLinkError} that names the platform,
 * what the jar carries and every attempt. On JDK 24 and later under {@code
 * --illegal-native-access=deny} it says that native access was not granted to this class's module
 * (start the JVM with {@code --enable-native-access=ALL-UNNAMED}, or the module's name, or put
 * {@code Enable-Native-Access: ALL-UNNAMED} in the manifest of an executable jar). Without that
 * grant JDK 24 and later load the library but print a warning on the first load.
 *
 * <h2>Results</h2>
 *
 * <ul>
 *   <li>Accepted inputs: 64 uppercase hexadecimal digits, two per key byte, high digit first.
 *   <li>Refused inputs: the empty string {@code ""}. A pass-phrase must take 8 to 63 bytes and an
 *       SSID at most 32 bytes. The reason is written, with no line ending, to the process's native
 *       standard output (not {@link System#out}); at most one of "Pass-Phrase is too long!  Valid
 *       length is 8 to 63 characters.", "Pass-Phrase is too short!  Valid length is 8 to 63
 *       characters." and "ESSID is too long!  Length must be 32 characters or less.", tested in
 *       that order.
 *   <li>A {@code null} argument: {@code ""}, with no message and no derivation.
 *   <li>When the VM cannot hand out a string's bytes (out of memory), {@code null} is returned and
 *       the VM's pending error, such as {@link OutOfMemoryError}, is thrown to the caller. The
 *       method throws nothing of its own.
 * </ul>
 *
 * <p>Lengths count the bytes of the strings' modified UTF-8 encoding, not characters: U+0001 to
 * U+007F take one byte, U+0000 and U+0080 to U+07FF two, other characters of the Basic
 * Multilingual Plane three, and a character outside it six. No character is refused for its value.
 *
 * <p>Each accepted call also writes two trace lines ("PBKDF2: calling matrixHmacSha1 with digest:
 * " followed by the salt and block number in hexadecimal, ending in CR LF) to native standard
 * output. The native method flushes that stream before it returns, so a terminal, file or pipe
 * has each call's text by then, ahead of anything the caller prints next. On Windows the C runtime's text mode turns each CR LF the
 * library writes into CR CR LF in a file or pipe; a console shows ordinary lines.
 *
 * <p>Native output is written while the derivation lock is held: if the process's standard output
 * is a pipe that nobody reads, a write blocks once the pipe is full, and every thread's derivation
 * waits behind it. A process that starts a JVM using this class must read or redirect the
 * child's standard output.
 *
 * <p>Thread safety: calls may come from any number of threads. The native side serialises them
 * with one process-wide lock, so overlapping calls wait for each other; each gets its own key.
 */
public final class WpaToPskConverter {

    /** The name given to {@link System#loadLibrary(String)}. */
    public static final String LIBRARY_NAME = "wpapsk";

    static {
        NativeLibraryLoader.load();
    }

    private WpaToPskConverter() {}

    /**
     * Returns the WPA pre-shared key for a network name and a pass-phrase.
     *
     * @param ssid the network name (SSID), 0 to 32 bytes of modified UTF-8
     * @param passphrase the pass-phrase, 8 to 63 bytes of modified UTF-8
     * @return 64 uppercase hexadecimal digits; {@code ""} for refused or {@code null} arguments
     */
    public static native String phraseToValue(String ssid, String passphrase);
}
