// SPDX-License-Identifier: Apache-2.0
import com.tavix.pelmot.internal.win32.WpaToPskConverter;

/**
 * The whole program the loader benchmark times in a fresh JVM: one key, then exit. The same
 * class runs with the jar under test (its loader finds the library) and with the plain class
 * of baseline/ (System.load of the same file). It writes to standard error how long the first
 * call took from main's start, the class's initialisation included; when it returned, as
 * System.nanoTime (CLOCK_MONOTONIC on Linux, the clock the benchmark times the process with, so
 * that it can tell how long the JVM took from there to its exit); and the key.
 */
public final class DeriveOneKey {
    public static void main(String[] args) {
        long start = System.nanoTime();
        String key = WpaToPskConverter.phraseToValue("IEEE", "password");
        long end = System.nanoTime();
        System.err.println("loader-bench " + (end - start) / 1e6 + " " + end + " " + key);
    }
}
