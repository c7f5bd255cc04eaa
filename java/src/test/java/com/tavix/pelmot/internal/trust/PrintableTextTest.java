// SPDX-License-Identifier: Apache-2.0
package com.tavix.pelmot.internal.trust;

import static org.junit.jupiter.api.Assertions.assertEquals;

import org.junit.jupiter.api.Test;

/** What the pass-phrase prompt shows of an SSID: nothing that drives the terminal or hides itself. */
class PrintableTextTest {

    @Test
    void controlAndFormatCharactersAreEscapedAndTheRestShown() {
        String[][] cases = {
            // SSID, as shown
            {"IEEE", "IEEE"},
            {"Caf\u00e9 \u00a0\u65e5\u672c \ud83d\ude00", "Caf\u00e9 \u00a0\u65e5\u672c \ud83d\ude00"},
            {"\u001b]0;owned\u0007\u001b[2J", "\\x1b]0;owned\\x07\\x1b[2J"},  // title, clear screen
            {"a\tb\nc\rd\u0000e\u007f", "a\\x09b\\x0ac\\x0dd\\x00e\\x7f"},
            {"\u009b31m", "\\x9b31m"},  // CSI as one C1 character
            {"abc\u202edcba", "abc\\u202edcba"},  // right-to-left override
            {"a\u200bb\u2028c", "a\\u200bb\\u2028c"},  // zero-width space, line separator
            {"tag\udb40\udc41", "tag\\U000e0041"},  // TAG LATIN CAPITAL LETTER A, invisible
            {"lone\ud800", "lone\\ud800"},
            {"\\x1b", "\\\\x1b"},  // a backslash typed in the SSID is not an escape
        };
        for (String[] c : cases) {
            assertEquals(c[1], PrintableText.of(c[0]), "SSID " + c[1]);
        }
    }
}
