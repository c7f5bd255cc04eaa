// SPDX-License-Identifier: Apache-2.0
package com.tavix.pelmot.internal.trust;

/**
 * Text as a message or a prompt shows it on a terminal (an SSID, a file name, a path that came
 * from the environment, a name from the command line), which must not drive the terminal (any of
 * them can hold escape sequences) nor hide what it holds.
 */
public final class PrintableText {

    private PrintableText() {}

    private static final char[] HEX = "0123456789abcdef".toCharArray();

    /**
     * Controls, format characters (bidirectional overrides, zero-width ones), line and paragraph
     * separators and lone surrogates become a backslash and x with two hex digits (below U+0100),
     * u with four or U with eight, and a backslash is doubled, so the text shown stands for one
     * text only. Everything else is shown as it is.
     */
    public static String of(String text) {
        StringBuilder shown = new StringBuilder(text.length());
        for (int i = 0; i < text.length(); ) {
            int c = text.codePointAt(i);
            i += Character.charCount(c);
            switch (Character.getType(c)) {
                case Character.CONTROL:
                case Character.FORMAT:
                case Character.LINE_SEPARATOR:
                case Character.PARAGRAPH_SEPARATOR:
                case Character.SURROGATE:
                    int digits = c < 0x100 ? 2 : c < 0x10000 ? 4 : 8;
                    shown.append('\\').append(digits == 2 ? 'x' : digits == 4 ? 'u' : 'U');
                    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) {
                        shown.append(HEX[(c >> shift) & 0xf]);
                    }
                    break;
                default:
                    if (c == '\\') {
                        shown.append('\\');
                    }
                    shown.appendCodePoint(c);
            }
        }
        return shown.toString();
    }
}
