// SPDX-License-Identifier: Apache-2.0
package com.tavix.pelmot.bench;

import com.tavix.pelmot.internal.win32.WpaToPskConverter;
import java.nio.charset.StandardCharsets;
import java.security.GeneralSecurityException;
import java.util.HexFormat;
import java.util.concurrent.TimeUnit;
import javax.crypto.SecretKeyFactory;
import javax.crypto.spec.PBEKeySpec;
import org.openjdk.jmh.annotations.Benchmark;
import org.openjdk.jmh.annotations.BenchmarkMode;
import org.openjdk.jmh.annotations.Fork;
import org.openjdk.jmh.annotations.Measurement;
import org.openjdk.jmh.annotations.Mode;
import org.openjdk.jmh.annotations.OutputTimeUnit;
import org.openjdk.jmh.annotations.Scope;
import org.openjdk.jmh.annotations.Setup;
import org.openjdk.jmh.annotations.State;
import org.openjdk.jmh.annotations.Warmup;

/**
 * One WPA key through {@code phraseToValue} and the same key from the JDK's
 * {@code PBKDF2WithHmacSHA1} (4096 iterations, 256 bits).
 *
 * <p>Both run in the one JVM that runs JMH ({@code @Fork(0)}): JMH forks a JVM
 * per benchmark, and the comparison is only fair when both see the same JVM,
 * the same flags (SHA-1 intrinsics on or off) and the same moment of a shared
 * machine. The warm-up is long, since the JDK's figure keeps falling for about
 * a thousand keys; ./run-benchmarks checks that its last two warm-up
 * iterations lie within 2% of each other and says so when they do not.
 */
@State(Scope.Benchmark)
@BenchmarkMode(Mode.AverageTime)
@OutputTimeUnit(TimeUnit.MILLISECONDS)
@Warmup(iterations = 15, time = 1)
@Measurement(iterations = 10, time = 1)
@Fork(0)
public class PskBenchmark {

    private static final String SSID = "ThisIsASSID";
    private static final String PASSPHRASE = "ThisIsAPassword";
    private static final byte[] SALT = SSID.getBytes(StandardCharsets.UTF_8);

    private SecretKeyFactory jdk;

    @Setup
    public void setUp() throws GeneralSecurityException {
        jdk = SecretKeyFactory.getInstance("PBKDF2WithHmacSHA1");
        String ours = WpaToPskConverter.phraseToValue(SSID, PASSPHRASE);
        String theirs = HexFormat.of().withUpperCase().formatHex(jdkKey());
        if (!ours.equals(theirs)) {
            throw new IllegalStateException("the keys differ: " + ours + " against the JDK's " + theirs);
        }
    }

    private byte[] jdkKey() throws GeneralSecurityException {
        PBEKeySpec keySpec = new PBEKeySpec(PASSPHRASE.toCharArray(), SALT, 4096, 256);
        try {
            return jdk.generateSecret(keySpec).getEncoded();
        } finally {
            keySpec.clearPassword();
        }
    }

    @Benchmark
    public String phraseToValue() {
        return WpaToPskConverter.phraseToValue(SSID, PASSPHRASE);
    }

    @Benchmark
    public byte[] jdkPbkdf2WithHmacSha1() throws GeneralSecurityException {
        return jdkKey();
    }
}
