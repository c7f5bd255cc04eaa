// SPDX-License-Identifier: Apache-2.0
package com.example.keys;

import com.tavix.pelmot.internal.win32.WpaToPskConverter;

/** Prints the converter's module and the key of {@code <ssid> <passphrase>}. */
public final class Main {
    private Main() {}

    public static void main(String[] args) {
        // The key goes to System.out after the library's own trace lines (which it flushes).
        String key = WpaToPskConverter.phraseToValue(args[0], args[1]);
        System.out.println(WpaToPskConverter.class.getModule() + " " + key);
    }
}
