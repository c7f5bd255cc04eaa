// SPDX-License-Identifier: Apache-2.0
/**
 * Prints, in milliseconds, how long initialising {@code WpaToPskConverter} takes in this fresh
 * JVM: loading the class from the class path and its static initialiser, the native library's
 * load included. Run once per JVM by ./run-benchmarks, with the jar that loads its own library
 * (warm or empty cache) and with a class that only calls System.loadLibrary.
 */
public final class LoaderInitTime {
    public static void main(String[] args) throws Exception {
        long start = System.nanoTime();
        Class.forName("com.tavix.pelmot.internal.win32.WpaToPskConverter", true, LoaderInitTime.class.getClassLoader());
        long end = System.nanoTime();
        System.out.println((end - start) / 1e6);
    }
}
