// SPDX-License-Identifier: Apache-2.0
package bench.derive;

import com.tavix.pelmot.internal.win32.WpaToPskConverter;

/**
 * The whole program the loader benchmark times in a fresh JVM: one key, then exit. The same
 * class runs with the jar under test (its loader finds the library) and with the plain class
 * of baseline/ (System.load of the same file), on the class path and, with module-info.java
 * beside it, as the named module bench.derive on the module path. With the argument {@code
 * lambda} it first runs a lambda, as most applications have before they first use the library:
 * that sets up the JDK's lambda machinery, which a jar's opening may otherwise pay for.
 *
 * <p>It writes to standard error how long the first call took, the class's initialisation
 * included; when it returned, as System.nanoTime (CLOCK_MONOTONIC on Linux, the clock the
 * benchmark times the process with, so that it can tell how long the JVM took from there to its
 * exit); and the key. The line is built with a StringBuilder, so that no release of javac makes
 * it an invokedynamic string concatenation.
 */
public final class DeriveOneKey {
    public static void main(String[] args) {
        if (args.length > 0 && args[0].equals("lambda")) {
            Runnable first = () -> System.getProperty("java.version");
            first.run();
        }
        long start = System.nanoTime();
        String key = WpaToPskConverter.phraseToValue("IEEE", "password");
        long end = System.nanoTime();
        System.err.println(new StringBuilder("loader-bench ").append((end - start) / 1e6).append(' ').append(end)
                .append(' ').append(key).toString());
    }
}
