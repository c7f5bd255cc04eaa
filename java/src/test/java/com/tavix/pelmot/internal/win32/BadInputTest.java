// SPDX-License-Identifier: Apache-2.0
package com.tavix.pelmot.internal.win32;

import static org.junit.jupiter.api.Assertions.assertEquals;

import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;
import org.junit.jupiter.api.Test;

class BadInputTest {

    static final String PREFIX = "PBKDF2: calling matrixHmacSha1 with digest: ";
    private static final String TOO_LONG = "Pass-Phrase is too long!  Valid length is 8 to 63 characters.";
    static final String TOO_SHORT = "Pass-Phrase is too short!  Valid length is 8 to 63 characters.";
    private static final String SSID_TOO_LONG = "ESSID is too long!  Length must be 32 characters or less.";

    @Test
    void everyPassphraseLengthFrom0To70Bytes() {
        for (int length = 0; length <= 70; length++) {
            String passphrase = "p".repeat(length);
            assertEquals(Pbkdf2Oracle.expected("net", passphrase), WpaToPskConverter.phraseToValue("net", passphrase),
                    "pass-phrase of " + length + " bytes");
        }
    }

    @Test
    void everySsidLengthFrom0To70Bytes() {
        for (int length = 0; length <= 70; length++) {
            String ssid = "s".repeat(length);
            assertEquals(Pbkdf2Oracle.expected(ssid, "password"), WpaToPskConverter.phraseToValue(ssid, "password"),
                    "SSID of " + length + " bytes");
        }
    }

    @Test
    void mebibyteStringsAreRefused() {
        assertEquals("", WpaToPskConverter.phraseToValue(NativeOutputProbe.MIB, "password"));
        assertEquals("", WpaToPskConverter.phraseToValue("IEEE", NativeOutputProbe.MIB));
        assertEquals("", WpaToPskConverter.phraseToValue(NativeOutputProbe.MIB, NativeOutputProbe.MIB));
    }

    /** PBKDF2-HMAC-SHA1 of "password" with the empty salt (the JDK's and Python's hashlib agree). */
    private static final String EMPTY_SSID_KEY = "546878F250C3BAF85D44FBF77435A03828811DFB84CB1D129AE3567795158ECF";

    /**
     * The exact bytes the library writes to native stdout, seen from a child JVM. Needs neither
     * javax.crypto nor a directory listing, which a 32-bit JVM under qemu-user cannot do on ext4
     * (its 64-bit directory offsets overflow the 32-bit readdir: EOVERFLOW).
     */
    @Test
    void nativeOutputIsExactlyTheMessagesAndTraceLines() throws Exception {
        Path out = Files.createTempFile("wpapsk-stdout", ".txt");
        Path err = Files.createTempFile("wpapsk-stderr", ".txt");
        try {
            checkNativeOutput(out, err);
        } finally {
            Files.deleteIfExists(out);
            Files.deleteIfExists(err);
        }
    }

    private static void checkNativeOutput(Path out, Path err) throws Exception {
        Process child = new ProcessBuilder(
                        ProcessHandle.current().info().command().orElseThrow(),
                        "-Xcheck:jni",
                        "--enable-native-access=ALL-UNNAMED",
                        "-Djava.library.path=" + System.getProperty("java.library.path"),
                        "-cp", System.getProperty("wpapsk.classPath"),
                        NativeOutputProbe.class.getName())
                .redirectOutput(out.toFile())
                .redirectError(err.toFile())
                .start();
        assertEquals(0, child.waitFor());

        String ieee = "4945454500000001\r\n";
        String expected = PREFIX + ieee + PREFIX + ieee.replace("01\r\n", "02\r\n")
                + SSID_TOO_LONG + TOO_LONG + TOO_LONG + TOO_SHORT
                + PREFIX + "00000001\r\n" + PREFIX + "00000002\r\n";
        assertEquals(expected, Files.readString(out, StandardCharsets.ISO_8859_1));
        assertEquals(List.of(
                        "F42C6FC52DF0EBEF9EBB4B90B38A5F902E83FE1B135A70E23AED762E9710A12E", "", "", "", "", "", "",
                        EMPTY_SSID_KEY),
                Files.readAllLines(err));
    }
}
