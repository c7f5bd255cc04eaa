// SPDX-License-Identifier: Apache-2.0
package com.tavix.pelmot.tools;

import java.nio.charset.StandardCharsets;
import java.util.Locale;

/** The network block {@code --wpa-supplicant} writes for wpa_supplicant.conf: no plaintext pass-phrase. */
final class SupplicantBlock {

    private SupplicantBlock() {}

    /**
     * The block of {@code ssid} and {@code key}: network, ssid, psk (the key in lowercase) and the
     * closing brace, each line ended by {@code n}.
     */
    static String of(String ssid, String key, String n) {
        return "network={" + n + "\tssid=" + ssid(ssid) + n + "\tpsk=" + key.toLowerCase(Locale.ROOT) + n + "}" + n;
    }

    /**
     * A quoted SSID where it is printable ASCII without quotes or backslashes; otherwise the hex
     * of its UTF-8 bytes, which wpa_supplicant.conf takes unquoted.
     */
    static String ssid(String ssid) {
        boolean plain = true;
        for (int i = 0; i < ssid.length() && plain; i++) {
            char c = ssid.charAt(i);
            plain = c >= 0x20 && c < 0x7f && c != '"' && c != '\\';
        }
        if (plain) {
            return "\"" + ssid + "\"";
        }
        StringBuilder hex = new StringBuilder();
        for (byte b : ssid.getBytes(StandardCharsets.UTF_8)) {
            hex.append(String.format("%02x", b & 0xff));
        }
        return hex.toString();
    }
}
