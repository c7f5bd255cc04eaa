// SPDX-License-Identifier: Apache-2.0
package com.tavix.pelmot.internal.win32;

import java.lang.reflect.Method;
import java.net.URL;
import java.net.URLClassLoader;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.Callable;
import java.util.concurrent.CyclicBarrier;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;
import java.util.concurrent.atomic.AtomicInteger;

/**
 * Run in a child JVM by {@link TwoLibraryCopiesTest}: two class loaders over the jar (its path
 * the one argument), so two copies of the native library in this process, each with its own
 * derivation lock, and {@link #THREADS} threads calling through them at once, half through each.
 * In two rounds, one for each copy, the threads of that copy each derive {@link #KEYS} keys for
 * an SSID of their own while the other copy's threads make refused calls (a short pass-phrase)
 * until those keys are done: one copy's messages land while the other writes its trace lines.
 * To stderr: each key as "ssid=key", in thread order, then "refused=" and how many calls were
 * refused.
 */
public final class TwoLibraryCopiesProbe {

    static final int THREADS = 16;
    static final int KEYS = 5;
    static final String PASSPHRASE = "password";
    static final String SHORT_PASSPHRASE = "short";

    private TwoLibraryCopiesProbe() {}

    static String ssid(int thread) {
        return "two copies, thread " + thread;
    }

    public static void main(String[] args) throws Exception {
        URL jar = Paths.get(args[0]).toUri().toURL();
        List<URLClassLoader> loaders = List.of(new URLClassLoader(new URL[] {jar}, null), new URLClassLoader(new URL[] {jar}, null));
        List<Method> copies = new ArrayList<>();
        for (URLClassLoader loader : loaders) {
            Class<?> converter = Class.forName("com.tavix.pelmot.internal.win32.WpaToPskConverter", true, loader);
            copies.add(converter.getMethod("phraseToValue", String.class, String.class));
        }
        ExecutorService pool = Executors.newFixedThreadPool(THREADS);
        CyclicBarrier round = new CyclicBarrier(THREADS);
        List<AtomicInteger> keysLeft = List.of(new AtomicInteger(THREADS / 2 * KEYS), new AtomicInteger(THREADS / 2 * KEYS));
        AtomicInteger refused = new AtomicInteger();
        List<Future<List<String>>> results = new ArrayList<>();
        for (int t = 0; t < THREADS; t++) {
            int copy = t % 2;
            Method phraseToValue = copies.get(copy);
            String ssid = ssid(t);
            results.add(pool.submit((Callable<List<String>>) () -> {
                List<String> keys = new ArrayList<>();
                for (int deriving = 0; deriving < 2; deriving++) {
                    round.await();
                    if (deriving == copy) {
                        for (int k = 0; k < KEYS; k++) {
                            keys.add(ssid + "=" + phraseToValue.invoke(null, ssid, PASSPHRASE));
                            keysLeft.get(deriving).decrementAndGet();
                        }
                    } else {
                        do {
                            phraseToValue.invoke(null, ssid, SHORT_PASSPHRASE);
                            refused.incrementAndGet();
                        } while (keysLeft.get(deriving).get() > 0);
                    }
                }
                return keys;
            }));
        }
        for (Future<List<String>> result : results) {
            for (String line : result.get()) {
                System.err.println(line);
            }
        }
        System.err.println("refused=" + refused.get());
        pool.shutdown();
        for (URLClassLoader loader : loaders) {
            loader.close();
        }
    }
}
