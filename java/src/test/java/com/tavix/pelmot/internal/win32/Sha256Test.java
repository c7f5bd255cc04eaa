// SPDX-License-Identifier: Apache-2.0
package com.tavix.pelmot.internal.win32;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;

import java.security.MessageDigest;
import java.util.Random;
import org.junit.jupiter.api.Test;

/** The loader's own SHA-256, which checks the jar's bytes of a library before they are copied. */
class Sha256Test {

    /** The loader's own SHA-256 against the JDK's, at every length around the block boundaries. */
    @Test
    void sha256MatchesTheJdk() throws Exception {
        Random random = new Random(256);
        for (int length = 0; length <= 300; length++) {
            byte[] bytes = new byte[length];
            random.nextBytes(bytes);
            assertArrayEquals(MessageDigest.getInstance("SHA-256").digest(bytes), Sha256.of(bytes), "length " + length);
        }
        byte[] big = new byte[100_000];
        random.nextBytes(big);
        Sha256 pieces = new Sha256();
        for (int offset = 0; offset < big.length; ) {
            int n = Math.min(big.length - offset, random.nextInt(200));
            pieces.update(big, offset, n);
            offset += n;
        }
        assertArrayEquals(MessageDigest.getInstance("SHA-256").digest(big), pieces.digest());
        assertEquals("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
                CacheCopy.hex(Sha256.of("abc".getBytes(java.nio.charset.StandardCharsets.US_ASCII))));
    }
}
