// SPDX-License-Identifier: Apache-2.0
import net.jpountz.lz4.LZ4Factory;

/** lz4-java: its JNI instance (which loads its library) compresses 16 bytes. See DeriveOneKey. */
public final class Lz4Load {
    public static void main(String[] args) {
        long start = System.nanoTime();
        int length = LZ4Factory.nativeInstance().fastCompressor().compress(new byte[16]).length;
        long end = System.nanoTime();
        System.err.println("loader-bench " + (end - start) / 1e6 + " " + end + " " + length);
    }
}
