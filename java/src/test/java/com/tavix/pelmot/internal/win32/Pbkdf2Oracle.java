// SPDX-License-Identifier: Apache-2.0
package com.tavix.pelmot.internal.win32;

import java.io.ByteArrayOutputStream;
import java.io.DataOutputStream;
import java.io.IOException;
import java.util.Arrays;
import java.util.HexFormat;
import javax.crypto.Mac;
import javax.crypto.spec.SecretKeySpec;

/**
 * The expected key computed by the JDK's own HMAC-SHA1 over the strings' modified UTF-8 bytes,
 * the encoding the native side receives (standard UTF-8 differs for U+0000 and for characters
 * outside the Basic Multilingual Plane).
 */
final class Pbkdf2Oracle {

    private Pbkdf2Oracle() {}

    static byte[] modifiedUtf8(String s) {
        try {
            ByteArrayOutputStream bytes = new ByteArrayOutputStream();
            new DataOutputStream(bytes).writeUTF(s);
            return Arrays.copyOfRange(bytes.toByteArray(), 2, bytes.size()); // drop the length
        } catch (IOException e) {
            throw new IllegalArgumentException(e);
        }
    }

    /** The key for accepted inputs, "" where the native side must refuse them. */
    static String expected(String ssid, String passphrase) {
        byte[] salt = modifiedUtf8(ssid);
        byte[] password = modifiedUtf8(passphrase);
        if (password.length < 8 || password.length > 63 || salt.length > 32) {
            return "";
        }
        return HexFormat.of().withUpperCase().formatHex(pbkdf2HmacSha1(password, salt, 4096, 32));
    }

    static byte[] pbkdf2HmacSha1(byte[] password, byte[] salt, int iterations, int length) {
        try {
            Mac mac = Mac.getInstance("HmacSHA1");
            mac.init(new SecretKeySpec(password, "HmacSHA1"));
            byte[] key = new byte[length];
            for (int block = 1, done = 0; done < length; block++) {
                mac.update(salt);
                byte[] u = mac.doFinal(new byte[] {(byte) (block >>> 24), (byte) (block >>> 16), (byte) (block >>> 8), (byte) block});
                byte[] t = u.clone();
                for (int i = 1; i < iterations; i++) {
                    u = mac.doFinal(u);
                    for (int j = 0; j < t.length; j++) {
                        t[j] ^= u[j];
                    }
                }
                int n = Math.min(t.length, length - done);
                System.arraycopy(t, 0, key, done, n);
                done += n;
            }
            return key;
        } catch (java.security.GeneralSecurityException e) {
            throw new IllegalStateException(e);
        }
    }
}
