// SPDX-License-Identifier: Apache-2.0
package com.tavix.pelmot.internal.win32;

/**
 * Derives the WPA pre-shared key of IEEE 802.11i from a network name and a pass-phrase, in native
 * code: PBKDF2 with HMAC-SHA1, the pass-phrase as password, the SSID as salt, 4096 iterations,
 * 32 bytes. {@link #phraseToValue(String, String)} says what each input gives and what the call
 * writes to standard output.
 *
 * <h2>Loading</h2>
 *
 * <p>The class's initialiser loads the native library {@value #LIBRARY_NAME}: the file named by
 * the system property {@code com.tavix.pelmot.wpapsk.library} if set; otherwise the library that
 * this jar carries for the JVM's platform (see below), copied into a per-user cache directory
 * ({@code $XDG_CACHE_HOME/wpapsk}, {@code ~/.cache/wpapsk}, {@code %LOCALAPPDATA%\wpapsk}, or the
 * directory named by {@code com.tavix.pelmot.wpapsk.dir}); and only for a platform the jar does
 * not carry, {@code libwpapsk.so} or {@code wpapsk.dll} from {@code java.library.path}. If
 * nothing loads, the initialiser throws one {@link UnsatisfiedLinkError} that names the platform,
 * what the jar carries and every attempt.
 *
 * <h2 id="platforms">Platforms</h2>
 *
 * <p>The released jar carries the library of each of these platforms, keyed by what the JVM's
 * {@code os.name} and {@code os.arch} make (a jar built for one platform only carries that one):
 *
 * <ul>
 *   <li>{@code linux-x86}
 *   <li>{@code linux-x86_64}
 *   <li>{@code linux-aarch64}
 *   <li>{@code linux-arm}
 *   <li>{@code linux-ppc64le}
 *   <li>{@code linux-s390x}
 *   <li>{@code linux-riscv64}
 *   <li>{@code windows-x86}
 *   <li>{@code windows-x86_64}
 *   <li>{@code windows-aarch64}
 * </ul>
 *
 * <h2>Native access (JDK 24 and later)</h2>
 *
 * <p>Loading a library is a restricted operation. Grant native access to the module that holds
 * this class: {@code --enable-native-access=ALL-UNNAMED} when the jar is on the class path, {@code
 * --enable-native-access=com.tavix.pelmot.wpapsk} when it is on the module path (the jar is the
 * named module {@code com.tavix.pelmot.wpapsk}; a grant to the application's own module is not
 * enough), or the manifest line {@code Enable-Native-Access: ALL-UNNAMED} in an executable jar.
 * Without a grant the JDK loads the library and prints four lines starting with {@code WARNING:} to
 * standard error on the first load, the third of which names the option to use. Under {@code
 * --illegal-native-access=deny} the initialiser throws an {@link UnsatisfiedLinkError} that says
 * native access was denied and how to grant it. JDK 17 to 23 accept the option but do not restrict
 * the load; JDK 8 to 16 do not know the option.
 */
public final class WpaToPskConverter {

    /** The name given to {@link System#loadLibrary(String)}. */
    public static final String LIBRARY_NAME = "wpapsk";

    static {
        WarmStart.load();
    }

    private WpaToPskConverter() {}

    /**
     * Returns the WPA pre-shared key for a network name and a pass-phrase, or the empty string
     * when the inputs are refused. The method throws no exception of its own: a refusal is
     * reported only as text on the process's standard output.
     *
     * <table>
     *   <caption>What each input gives</caption>
     *   <tr><th>Input</th><th>Returns</th><th>Written to standard output</th></tr>
     *   <tr><td>pass-phrase of 8 to 63 bytes and SSID of 0 to 32 bytes</td>
     *       <td>64 uppercase hexadecimal digits, two per key byte, high digit first</td>
     *       <td>the two trace lines below</td></tr>
     *   <tr><td>pass-phrase over 63 bytes</td><td>{@code ""}</td>
     *       <td>{@code Pass-Phrase is too long!  Valid length is 8 to 63 characters.}</td></tr>
     *   <tr><td>pass-phrase under 8 bytes (the empty string too)</td><td>{@code ""}</td>
     *       <td>{@code Pass-Phrase is too short!  Valid length is 8 to 63 characters.}</td></tr>
     *   <tr><td>SSID over 32 bytes (with a good pass-phrase)</td><td>{@code ""}</td>
     *       <td>{@code ESSID is too long!  Length must be 32 characters or less.}</td></tr>
     *   <tr><td>{@code null} SSID or pass-phrase</td><td>{@code ""}</td>
     *       <td>nothing; nothing is derived</td></tr>
     * </table>
     *
     * <p>The lengths are tested in the table's order and only the first failure is reported. The
     * three messages have two spaces after the {@code !} and no line ending, so whatever the process writes next continues their
     * line. Test for the empty string to learn of a refusal; the message is for a person
     * reading the output. When the VM cannot make the result string (out of memory) the method
     * returns {@code null} and the VM's {@link OutOfMemoryError} reaches the caller.
     *
     * <p><b>Modified UTF-8.</b> Lengths count, and the derivation hashes, the bytes of the
     * strings' modified UTF-8 encoding (what JNI hands native code), not characters: U+0001 to
     * U+007F take one byte, U+0000 and U+0080 to U+07FF two, other characters of the Basic
     * Multilingual Plane three, and a character outside it six (its two surrogates, three bytes
     * each). Within the Basic Multilingual Plane and without U+0000 these are the bytes of
     * standard UTF-8, so the key is the one that other tools ({@code wpa_passphrase}, access
     * points) derive from the same text in UTF-8. Text outside it and U+0000 give a key those
     * tools do not derive: for the SSID <code>"Home&#92;uD83D&#92;uDCF6"</code> (ending in U+1F4F6,
     * six bytes here, four in UTF-8) and the pass-phrase {@code "password"} this method returns {@code
     * E3053E77AE152CF3E8040902B9E5B7DA23F2F2095B02B9553A6D32B06850C540}, while the UTF-8 bytes
     * give {@code C551D30006D3A93D0ED61CF8B2D594FB1AEA3F360D072762037A29C91715A269}; and
     * <code>"pass&#92;u0000word"</code> is hashed as {@code 70 61 73 73 C0 80 77 6F 72 64} (nine
     * characters, ten bytes). IEEE 802.11i itself defines pass-phrases of printable ASCII only. No
     * character is refused for its value.
     *
     * <p><b>Standard output.</b> Each accepted call writes two trace lines, one before each of
     * the two PBKDF2 blocks: {@code PBKDF2: calling matrixHmacSha1 with digest: } followed by the
     * SSID's bytes and the block number (8 digits) in lowercase hexadecimal, ending in CR LF; for
     * the SSID {@code "IEEE"} the first ends in {@code 4945454500000001}. Messages and trace lines
     * go to the process's native standard output (file descriptor 1), not through {@link
     * System#out}: {@link System#setOut} does not catch them, and a test framework that talks to
     * its forked JVM over that stream sees them in its channel (Maven Surefire's default one
     * reports "Corrupted channel by directly writing to native stream" and writes a {@code
     * .dumpstream} file; its TCP fork node keeps the channel clean). The method flushes the stream
     * before it returns, so a terminal, file or pipe has each call's text by then, ahead of
     * anything the caller prints next. On Windows the C runtime's text mode turns each CR LF into
     * CR CR LF in a file or pipe; a console shows ordinary lines.
     *
     * <p><b>Threads.</b> Calls may come from any number of threads. One process-wide lock in the
     * native library serialises them, so overlapping calls wait for each other, each gets its own
     * key, and a JVM derives one key at a time. The output is written while the lock is held: if
     * the process's standard output is a pipe that nobody reads, a write blocks once the pipe is
     * full and every thread's call waits behind it, so a process that starts a JVM using this
     * class must read or redirect the child's standard output. Each class loader that loads this
     * class gets a copy of the library, with a lock of its own, so two copies derive at once; each
     * trace line and message still reaches standard output whole, written in one piece under the C
     * runtime's lock of the stream.
     *
     * @param ssid the network name (SSID), 0 to 32 bytes of modified UTF-8
     * @param passphrase the pass-phrase, 8 to 63 bytes of modified UTF-8
     * @return 64 uppercase hexadecimal digits; {@code ""} for refused or {@code null} arguments
     */
    public static native String phraseToValue(String ssid, String passphrase);
}
