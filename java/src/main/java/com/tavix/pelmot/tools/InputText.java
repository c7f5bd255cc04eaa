// SPDX-License-Identifier: Apache-2.0
package com.tavix.pelmot.tools;

/**
 * What the SSID and the pass-phrase may hold: text the JVM could not decode is refused, and text
 * that other tools would hash differently is warned about (on standard error) or, for a
 * wpa_supplicant block, refused.
 */
final class InputText {

    private InputText() {}

    /**
     * The JVM decodes the command line in the platform's encoding and puts U+FFFD where bytes do
     * not fit it; the key of that text is not the key of what was typed.
     */
    static void refuseUndecoded(String what, String text, String advice) throws Failure {
        if (text.indexOf('\uFFFD') >= 0) {
            throw new Failure(Failure.BAD_USAGE, what + " holds U+FFFD: the command line could not be decoded exactly"
                    + " (encoding " + System.getProperty("sun.jnu.encoding", "unknown") + "), so no key is derived. "
                    + advice);
        }
    }

    static boolean outsideBmp(String text) {
        for (int i = 0; i < text.length(); i++) {
            if (Character.isSurrogate(text.charAt(i))) {
                return true;
            }
        }
        return false;
    }

    /** Modified UTF-8, which the library hashes, takes six bytes for such a character, not four. */
    static void warnOutsideBmp(String what, String text) {
        if (outsideBmp(text)) {
            System.err.println("wpa-psk: warning: " + what + " has a character outside the Basic Multilingual"
                    + " Plane; the library counts and hashes it as six bytes (modified UTF-8), not the four of"
                    + " UTF-8, so access points and standard WPA tools derive a different key from the same text");
        }
    }

    /** wpa_supplicant hashes the four UTF-8 bytes of such a character, the library six. */
    static void refuseOutsideBmp(String what, String text) throws Failure {
        if (outsideBmp(text)) {
            throw new Failure(Failure.BAD_USAGE, "--wpa-supplicant: " + what + " has a character outside the Basic"
                    + " Multilingual Plane; the library hashes it as six bytes (modified UTF-8), wpa_supplicant"
                    + " as the four of UTF-8, so the block could never connect");
        }
    }

    /** IEEE 802.11i allows only characters 32 to 126 in a pass-phrase; devices refuse others. */
    static void warnNotPrintableAscii(String passphrase) {
        for (int i = 0; i < passphrase.length(); i++) {
            char c = passphrase.charAt(i);
            if (c < 32 || c > 126) {
                System.err.println("wpa-psk: warning: the pass-phrase has a character outside printable ASCII"
                        + " (32 to 126), which IEEE 802.11i does not allow: devices may refuse it (wpa_passphrase"
                        + " refuses control characters); the library's key is written anyway");
                return;
            }
        }
    }
}
