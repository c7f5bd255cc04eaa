// SPDX-License-Identifier: Apache-2.0
package com.tavix.pelmot.internal.win32;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assertions.fail;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.HexFormat;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/**
 * Each class loader that loads the class gets a copy of the library of its own, with its own
 * derivation lock; the copies share only the C library's stdout. Its text must still reach
 * stdout whole: every trace line and message, not one split by another copy's.
 */
class TwoLibraryCopiesTest {

    @Test
    void everyTraceLineAndMessageStaysWholeWithTwoCopiesInOneProcess(@TempDir Path temp) throws Exception {
        Path out = temp.resolve("stdout");
        Path err = temp.resolve("stderr");
        Process child = new ProcessBuilder(
                        ProcessHandle.current().info().command().orElseThrow(),
                        "-Xcheck:jni",
                        "--enable-native-access=ALL-UNNAMED",
                        "-cp", System.getProperty("wpapsk.classPath"),
                        TwoLibraryCopiesProbe.class.getName(),
                        System.getProperty("wpapsk.jar"))
                .redirectOutput(out.toFile())
                .redirectError(err.toFile())
                .start();
        assertEquals(0, child.waitFor(), () -> read(err));

        // The keys, and each whole text the calls may write with how often it must appear.
        List<String> results = Files.readAllLines(err);
        List<String> keys = new ArrayList<>();
        Map<String, Integer> texts = new LinkedHashMap<>();
        for (int t = 0; t < TwoLibraryCopiesProbe.THREADS; t++) {
            String ssid = TwoLibraryCopiesProbe.ssid(t);
            String key = Pbkdf2Oracle.expected(ssid, TwoLibraryCopiesProbe.PASSPHRASE);
            String salt = HexFormat.of().formatHex(Pbkdf2Oracle.modifiedUtf8(ssid));
            for (int k = 0; k < TwoLibraryCopiesProbe.KEYS; k++) {
                keys.add(ssid + "=" + key);
            }
            texts.put(BadInputTest.PREFIX + salt + "00000001\r\n", TwoLibraryCopiesProbe.KEYS);
            texts.put(BadInputTest.PREFIX + salt + "00000002\r\n", TwoLibraryCopiesProbe.KEYS);
        }
        assertEquals(keys, results.subList(0, Math.min(keys.size(), results.size())));
        assertEquals(keys.size() + 1, results.size(), () -> String.join("\n", results));
        String refused = results.get(keys.size());
        assertTrue(refused.startsWith("refused="), refused);
        texts.put(BadInputTest.TOO_SHORT, Integer.parseInt(refused.substring("refused=".length())));

        // stdout must be those texts one after another, each whole.
        String printed = read(out);
        Map<String, Integer> seen = new LinkedHashMap<>();
        for (String text : texts.keySet()) {
            seen.put(text, 0);
        }
        for (int position = 0; position < printed.length(); ) {
            String whole = null;
            for (String text : texts.keySet()) {
                if (printed.startsWith(text, position)) {
                    whole = text;
                    break;
                }
            }
            if (whole == null) {
                fail("not a whole trace line or message at byte " + position + ": "
                        + printed.substring(position, Math.min(printed.length(), position + 140)).replace("\r\n", "\\r\\n"));
            }
            seen.merge(whole, 1, Integer::sum);
            position += whole.length();
        }
        assertEquals(texts, seen);
    }

    private static String read(Path file) {
        try {
            return Files.readString(file, StandardCharsets.ISO_8859_1);
        } catch (IOException e) {
            return e.toString();
        }
    }
}
