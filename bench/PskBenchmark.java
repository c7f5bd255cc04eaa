import com.tavix.pelmot.internal.win32.WpaToPskConverter;
import java.nio.charset.StandardCharsets;
import java.util.Arrays;
import javax.crypto.SecretKeyFactory;
import javax.crypto.spec.PBEKeySpec;

/**
 * One key through phraseToValue against the same key from the JDK's PBKDF2WithHmacSHA1, in the
 * same JVM: warmed up, then the median of several rounds of many keys. Prints one line to stderr:
 * "java-bench <ms per key, ours> <ms per key, JDK> <ratio>". Native trace lines go to stdout.
 */
public final class PskBenchmark {

    private PskBenchmark() {}

    public static void main(String[] args) throws Exception {
        int keysPerRound = args.length > 0 ? Integer.parseInt(args[0]) : 40;
        int rounds = args.length > 1 ? Integer.parseInt(args[1]) : 7;
        SecretKeyFactory jdk = SecretKeyFactory.getInstance("PBKDF2WithHmacSHA1");
        String ssid = "ThisIsASSID";
        String passphrase = "ThisIsAPassword";
        byte[] salt = ssid.getBytes(StandardCharsets.UTF_8);

        String ours = WpaToPskConverter.phraseToValue(ssid, passphrase);
        byte[] theirs = jdk.generateSecret(new PBEKeySpec(passphrase.toCharArray(), salt, 4096, 256)).getEncoded();
        if (!ours.equals(java.util.HexFormat.of().withUpperCase().formatHex(theirs))) {
            throw new AssertionError("keys differ: " + ours);
        }

        double[] oursMs = new double[rounds];
        double[] jdkMs = new double[rounds];
        for (int warm = 0; warm < 3; warm++) {
            timeOurs(ssid, passphrase, keysPerRound);
            timeJdk(jdk, passphrase, salt, keysPerRound);
        }
        for (int r = 0; r < rounds; r++) {
            oursMs[r] = timeOurs(ssid, passphrase, keysPerRound);
            jdkMs[r] = timeJdk(jdk, passphrase, salt, keysPerRound);
        }
        double a = median(oursMs);
        double b = median(jdkMs);
        System.err.printf("java-bench %.3f %.3f %.3f%n", a, b, a / b);
    }

    static double timeOurs(String ssid, String passphrase, int keys) {
        long start = System.nanoTime();
        for (int i = 0; i < keys; i++) {
            if (WpaToPskConverter.phraseToValue(ssid, passphrase).length() != 64) throw new AssertionError();
        }
        return (System.nanoTime() - start) / 1e6 / keys;
    }

    static double timeJdk(SecretKeyFactory jdk, String passphrase, byte[] salt, int keys) throws Exception {
        long start = System.nanoTime();
        for (int i = 0; i < keys; i++) {
            PBEKeySpec keySpec = new PBEKeySpec(passphrase.toCharArray(), salt, 4096, 256);
            if (jdk.generateSecret(keySpec).getEncoded().length != 32) throw new AssertionError();
        }
        return (System.nanoTime() - start) / 1e6 / keys;
    }

    static double median(double[] values) {
        double[] sorted = values.clone();
        Arrays.sort(sorted);
        return sorted[sorted.length / 2];
    }
}
