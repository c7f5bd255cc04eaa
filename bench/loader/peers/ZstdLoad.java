// SPDX-License-Identifier: Apache-2.0
import com.github.luben.zstd.util.Native;

/**
 * zstd-jni: its loader, Native.load. (Its Zstd class would do more on JDK 22 and later, where
 * the jar's Java 22 classes set up foreign-function calls too.) See DeriveOneKey.
 */
public final class ZstdLoad {
    public static void main(String[] args) {
        long start = System.nanoTime();
        Native.load();
        long end = System.nanoTime();
        System.err.println("loader-bench " + (end - start) / 1e6 + " " + end + " " + Native.isLoaded());
    }
}
