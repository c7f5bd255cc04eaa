// SPDX-License-Identifier: Apache-2.0
package com.tavix.pelmot.tools;

/**
 * Text as the front end shows it on a terminal (the pass-phrase prompt's SSID, and what a message
 * repeats of the command line), which must not drive the terminal (an SSID from a scan, or a file
 * name, can hold escape sequences) nor hide what it holds.
 */
final class PrintableText {

    private PrintableText() {}

    /**
     * Controls, format characters (bidirectional overrides, zero-width ones), line and paragraph
     * separators and lone surrogates become a backslash and x with two hex digits (below U+0100),
     * u with four or U with eight, and a backslash is doubled, so the text shown stands for one
     * text only. Everything else is shown as it is.
     */
    static String of(String text) {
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
                    shown.append(String.format(c < 0x100 ? "\\x%02x" : c < 0x10000 ? "\\u%04x" : "\\U%08x", c));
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
