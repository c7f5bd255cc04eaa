// SPDX-License-Identifier: Apache-2.0
import org.xerial.snappy.Snappy;

/** snappy-java: one native call, Snappy.maxCompressedLength, which loads the library. See DeriveOneKey. */
public final class SnappyLoad {
    public static void main(String[] args) {
        long start = System.nanoTime();
        int length = Snappy.maxCompressedLength(16);
        long end = System.nanoTime();
        System.err.println("loader-bench " + (end - start) / 1e6 + " " + end + " " + length);
    }
}
