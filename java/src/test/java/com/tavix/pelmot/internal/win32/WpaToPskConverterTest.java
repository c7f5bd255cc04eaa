// SPDX-License-Identifier: Apache-2.0
package com.tavix.pelmot.internal.win32;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.HexFormat;
import java.util.List;
import java.util.Random;
import java.util.concurrent.Callable;
import java.util.concurrent.CyclicBarrier;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;
import java.util.stream.Stream;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.CsvSource;
import org.junit.jupiter.params.provider.MethodSource;

class WpaToPskConverterTest {

    private static final String EURO = "\u20ac";          // 3 bytes
    private static final String E_ACUTE = "\u00e9";       // 2 bytes
    private static final String GRINNING = "\ud83d\ude00"; // outside the BMP: 6 bytes
    private static final String NUL = "\u0000";           // 2 bytes in modified UTF-8

    @ParameterizedTest(name = "{0} / {1}")
    @CsvSource({
        "IEEE, password, F42C6FC52DF0EBEF9EBB4B90B38A5F902E83FE1B135A70E23AED762E9710A12E",
        "ThisIsASSID, ThisIsAPassword, 0DC0D6EB90555ED6419756B9A15EC3E3209B63DF707DD508D14581F8982721AF",
        "ZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZ, aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa, "
                + "BECB93866BB8C3832CB777C2F559807C8C59AFCB6EAE734885001300A981CC62",
    })
    void ieee80211iVectors(String ssid, String passphrase, String key) {
        assertEquals(key, WpaToPskConverter.phraseToValue(ssid, passphrase));
    }

    static Stream<Arguments> byteCounts() {
        return Stream.of(
                // name, ssid, passphrase, accepted
                Arguments.of("ssid of 16 two-byte chars (32 bytes)", E_ACUTE.repeat(16), "password", true),
                Arguments.of("ssid of 17 two-byte chars (34 bytes)", E_ACUTE.repeat(17), "password", false),
                Arguments.of("pass-phrase of 4 two-byte chars (8 bytes)", "net", E_ACUTE.repeat(4), true),
                Arguments.of("pass-phrase of 3 three-byte chars (9 bytes)", "net", EURO.repeat(3), true),
                Arguments.of("pass-phrase of 21 three-byte chars (63 bytes)", "net", EURO.repeat(21), true),
                Arguments.of("pass-phrase of 22 three-byte chars (66 bytes)", "net", EURO.repeat(22), false),
                Arguments.of("U+0000 counts 2 bytes and does not end the pass-phrase", "net", "abc" + NUL + "defg", true),
                Arguments.of("U+0000 in a 7-byte pass-phrase", "net", "abc" + NUL + "de", false),
                Arguments.of("pass-phrase of four U+0000 (8 bytes)", "net", NUL.repeat(4), true),
                Arguments.of("U+0000 inside the SSID", "net" + NUL + "work", "password", true),
                Arguments.of("2 + 6 bytes", "net", "ab" + GRINNING, true),
                Arguments.of("1 + 6 bytes", "net", "a" + GRINNING, false),
                Arguments.of("ssid of 5 chars outside the BMP + 2 (32 bytes)", GRINNING.repeat(5) + "ab", "password", true),
                Arguments.of("ssid of 5 chars outside the BMP + 3 (33 bytes)", GRINNING.repeat(5) + "abc", "password", false),
                Arguments.of("empty ssid", "", "password", true),
                Arguments.of("control characters and blanks", "\t \u0001\u007f", " \r\n\u001b\u0002\u0003\u0004\u0005", true),
                Arguments.of("unpaired surrogates (3 bytes each)", "\ud800", "pass\udc00x", true));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("byteCounts")
    void lengthsCountModifiedUtf8Bytes(String name, String ssid, String passphrase, boolean accepted) {
        String expected = Pbkdf2Oracle.expected(ssid, passphrase);
        assertEquals(accepted, !expected.isEmpty(), "the case's own byte count");
        assertEquals(expected, WpaToPskConverter.phraseToValue(ssid, passphrase));
    }

    /**
     * The javadoc's examples: text outside the Basic Multilingual Plane and U+0000 are hashed as
     * modified UTF-8, so the key is not the one of the standard UTF-8 bytes.
     */
    @Test
    void modifiedUtf8KeysAreNotTheUtf8Ones() {
        String ssid = "Home\ud83d\udcf6";
        assertEquals("E3053E77AE152CF3E8040902B9E5B7DA23F2F2095B02B9553A6D32B06850C540",
                WpaToPskConverter.phraseToValue(ssid, "password"));
        assertEquals("C551D30006D3A93D0ED61CF8B2D594FB1AEA3F360D072762037A29C91715A269", utf8Key(ssid, "password"));
        assertEquals("70617373C080776F7264", HexFormat.of().withUpperCase().formatHex(Pbkdf2Oracle.modifiedUtf8("pass" + NUL + "word")));
        assertEquals(Pbkdf2Oracle.expected("IEEE", "pass" + NUL + "word"), WpaToPskConverter.phraseToValue("IEEE", "pass" + NUL + "word"));
        assertNotEquals(utf8Key("IEEE", "pass" + NUL + "word"), WpaToPskConverter.phraseToValue("IEEE", "pass" + NUL + "word"));
    }

    /** Within the Basic Multilingual Plane and without U+0000 the key is that of the UTF-8 bytes. */
    @Test
    void basicMultilingualPlaneKeysAreTheUtf8Ones() {
        Random random = new Random(20261225);
        for (int i = 0; i < 20; i++) {
            StringBuilder ssid = new StringBuilder();
            StringBuilder passphrase = new StringBuilder();
            for (int c = random.nextInt(11); c > 0; c--) {
                ssid.append(bmpCharacter(random));
            }
            for (int c = 8 + random.nextInt(14); c > 0; c--) {
                passphrase.append(bmpCharacter(random));
            }
            assertEquals(utf8Key(ssid.toString(), passphrase.toString()),
                    WpaToPskConverter.phraseToValue(ssid.toString(), passphrase.toString()),
                    () -> "ssid " + escape(ssid.toString()) + " pass-phrase " + escape(passphrase.toString()));
        }
    }

    /** A character from U+0001 to U+FFFF that is no surrogate: one, two or three bytes alike. */
    private static char bmpCharacter(Random random) {
        return switch (random.nextInt(3)) {
            case 0 -> (char) (0x20 + random.nextInt(0x5f));
            case 1 -> (char) (0x80 + random.nextInt(0x780));
            default -> {
                char c;
                do {
                    c = (char) (0x800 + random.nextInt(0xf800));
                } while (Character.isSurrogate(c));
                yield c;
            }
        };
    }

    private static String utf8Key(String ssid, String passphrase) {
        return HexFormat.of().withUpperCase().formatHex(Pbkdf2Oracle.pbkdf2HmacSha1(
                passphrase.getBytes(StandardCharsets.UTF_8), ssid.getBytes(StandardCharsets.UTF_8), 4096, 32));
    }

    @Test
    void theFirstArgumentIsTheSsid() {
        String eightToThirtyTwo = "home-net";
        String fortyBytes = "x".repeat(40);
        assertEquals(Pbkdf2Oracle.expected(eightToThirtyTwo, fortyBytes),
                WpaToPskConverter.phraseToValue(eightToThirtyTwo, fortyBytes));
        assertEquals(64, WpaToPskConverter.phraseToValue(eightToThirtyTwo, fortyBytes).length());
        assertEquals("", WpaToPskConverter.phraseToValue(fortyBytes, eightToThirtyTwo));
    }

    @ParameterizedTest(name = "{0}")
    @CsvSource({
        "pass-phrase of 7 bytes, IEEE, passwor",
        "empty pass-phrase, IEEE, ''",
        "pass-phrase of 64 bytes, IEEE, 0123456789012345678901234567890123456789012345678901234567890123",
        "ssid of 33 bytes, 012345678901234567890123456789012, password",
    })
    void refusedInputsGiveTheEmptyString(String name, String ssid, String passphrase) {
        assertEquals("", WpaToPskConverter.phraseToValue(ssid, passphrase));
    }

    @Test
    void nullArgumentsGiveTheEmptyString() {
        assertEquals("", WpaToPskConverter.phraseToValue(null, "password"));
        assertEquals("", WpaToPskConverter.phraseToValue("IEEE", null));
        assertEquals("", WpaToPskConverter.phraseToValue(null, null));
    }

    @Test
    void generatedInputsMatchTheJdk() {
        Random random = new Random(20261222);
        for (int i = 0; i < 60; i++) {
            String ssid = randomText(random, random.nextInt(20));
            String passphrase = randomText(random, 3 + random.nextInt(40));
            String key = WpaToPskConverter.phraseToValue(ssid, passphrase);
            assertEquals(Pbkdf2Oracle.expected(ssid, passphrase), key, () -> "ssid " + escape(ssid) + " pass-phrase " + escape(passphrase));
            assertTrue(key.isEmpty() || key.matches("[0-9A-F]{64}"), key);
        }
    }

    @Test
    void overlappingCallsFromManyThreadsEachGetTheirOwnKey() throws Exception {
        int threads = 32;
        CyclicBarrier start = new CyclicBarrier(threads);
        ExecutorService pool = Executors.newFixedThreadPool(threads);
        try {
            List<Future<List<String>>> results = new ArrayList<>();
            for (int t = 0; t < threads; t++) {
                String ssid = "net-" + t;
                String passphrase = "pass-phrase-" + t;
                results.add(pool.submit((Callable<List<String>>) () -> {
                    start.await();
                    List<String> keys = new ArrayList<>();
                    for (int call = 0; call < 3; call++) {
                        keys.add(WpaToPskConverter.phraseToValue(ssid, passphrase));
                    }
                    return keys;
                }));
            }
            for (int t = 0; t < threads; t++) {
                String expected = Pbkdf2Oracle.expected("net-" + t, "pass-phrase-" + t);
                assertEquals(List.of(expected, expected, expected), results.get(t).get(), "thread " + t);
            }
        } finally {
            pool.shutdownNow();
        }
    }

    @Test
    void runsInTheJvmOfTheLibrarysWordSize() {
        String expected = System.getProperty("wpapsk.expectedDataModel");
        if (expected != null) {
            assertEquals(expected, System.getProperty("sun.arch.data.model"));
        }
    }

    private static String randomText(Random random, int chars) {
        StringBuilder text = new StringBuilder();
        for (int i = 0; i < chars; i++) {
            switch (random.nextInt(5)) {
                case 0 -> text.append((char) (0x20 + random.nextInt(0x5f)));
                case 1 -> text.append((char) random.nextInt(0x80));
                case 2 -> text.append((char) (0x80 + random.nextInt(0x780)));
                case 3 -> text.append((char) (0x800 + random.nextInt(0xf800)));
                default -> text.appendCodePoint(0x10000 + random.nextInt(0x100000));
            }
        }
        return text.toString();
    }

    private static String escape(String s) {
        StringBuilder out = new StringBuilder();
        s.chars().forEach(c -> out.append(String.format("\\u%04x", c)));
        return out.toString();
    }
}
