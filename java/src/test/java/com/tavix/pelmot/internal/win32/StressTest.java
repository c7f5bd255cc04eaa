// SPDX-License-Identifier: Apache-2.0
package com.tavix.pelmot.internal.win32;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.lang.management.ManagementFactory;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.Callable;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import javax.management.ObjectName;
import org.junit.jupiter.api.Test;

/**
 * Many threads at once with a mix of accepted inputs of every SSID length, refusals and nulls:
 * every result right, and the VM's native memory does not grow (each string acquired by the
 * native side is released). Needs -XX:NativeMemoryTracking=summary.
 */
class StressTest {

    static final int THREADS = 64;
    static final int CALLS_PER_THREAD = 48;

    record Call(String ssid, String passphrase, String expected) {}

    static List<Call> mix() {
        List<Call> calls = new ArrayList<>();
        for (int length = 0; length <= 32; length++) {
            String ssid = "x".repeat(length);
            calls.add(new Call(ssid, "stress pass-phrase", Pbkdf2Oracle.expected(ssid, "stress pass-phrase")));
            calls.add(new Call(ssid, "short", ""));
            calls.add(new Call(ssid + "y".repeat(33), "stress pass-phrase", ""));
            calls.add(new Call(ssid, "z".repeat(64 + length), ""));
            calls.add(new Call(null, "stress pass-phrase", ""));
            calls.add(new Call(ssid, null, ""));
        }
        return calls;
    }

    /** Each thread makes its calls, starting at its own place in the mix; returns the mismatches. */
    static int run(ExecutorService pool, List<Call> mix) throws Exception {
        List<Future<Integer>> results = new ArrayList<>();
        for (int t = 0; t < THREADS; t++) {
            int first = t * 7;
            results.add(pool.submit((Callable<Integer>) () -> {
                int wrong = 0;
                for (int i = 0; i < CALLS_PER_THREAD; i++) {
                    Call call = mix.get((first + i) % mix.size());
                    if (!call.expected().equals(WpaToPskConverter.phraseToValue(call.ssid(), call.passphrase()))) {
                        wrong++;
                    }
                }
                return wrong;
            }));
        }
        int wrong = 0;
        for (Future<Integer> result : results) {
            wrong += result.get();
        }
        return wrong;
    }

    @Test
    void manyThreadsMixedInputsNoWrongResultNoNativeGrowth() throws Exception {
        List<Call> mix = mix();
        ExecutorService pool = Executors.newFixedThreadPool(THREADS);
        try {
            assertEquals(0, run(pool, mix), "wrong results in the warm-up round");
            long[] before = internalMalloc();
            assertEquals(0, run(pool, mix), "wrong results");
            long[] after = internalMalloc();
            System.err.printf("stress: %d threads, %d calls; VM internal malloc %d KB in %d blocks before, %d KB in %d blocks after%n",
                    THREADS, THREADS * CALLS_PER_THREAD, before[0], before[1], after[0], after[1]);
            assertTrue(after[1] - before[1] < 100, "native blocks grew from " + before[1] + " to " + after[1]);
            assertTrue(after[0] - before[0] < 256, "native memory grew from " + before[0] + " KB to " + after[0] + " KB");
        } finally {
            pool.shutdownNow();
        }
    }

    /** KB and block count of the VM's "Internal" native allocations, where string copies live. */
    static long[] internalMalloc() throws Exception {
        String report = (String) ManagementFactory.getPlatformMBeanServer().invoke(
                new ObjectName("com.sun.management:type=DiagnosticCommand"), "vmNativeMemory",
                new Object[] {new String[] {"summary"}}, new String[] {String[].class.getName()});
        Matcher m = Pattern.compile(
                        // JDK 17: "(malloc=12KB #34)"; JDK 25: "(malloc=12KB tag=Internal #34)"
                        "- +Internal \\(reserved=\\d+KB, committed=\\d+KB\\)\\s*\\(malloc=(\\d+)KB (?:tag=Internal )?#(\\d+)")
                .matcher(report);
        assertTrue(m.find(), "run the JVM with -XX:NativeMemoryTracking=summary; got: " + report);
        return new long[] {Long.parseLong(m.group(1)), Long.parseLong(m.group(2))};
    }
}
