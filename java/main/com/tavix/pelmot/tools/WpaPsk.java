package com.tavix.pelmot.tools;

import com.tavix.pelmot.internal.win32.WpaToPskConverter;

/**
 * Command line: {@code WpaPsk <ssid> <passphrase>} prints the WPA pre-shared key.
 *
 * <p>Exit status 0 with the key on standard output; 1 when the inputs are refused (the native
 * library has written the reason to standard output); 2 for a wrong number of arguments.
 */
public final class WpaPsk {

    private WpaPsk() {}

    public static void main(String[] args) {
        if (args.length != 2) {
            System.err.println("usage: WpaPsk <ssid> <passphrase>");
            System.exit(2);
        }
        String key = WpaToPskConverter.phraseToValue(args[0], args[1]);
        if (key.isEmpty()) {
            System.err.println("refused: the pass-phrase must take 8 to 63 bytes and the SSID at most 32");
            System.exit(1);
        }
        System.out.println(key);
    }
}
