package com.tavix.pelmot.tools;

import com.tavix.pelmot.internal.win32.WpaToPskConverter;
import java.io.ByteArrayOutputStream;
import java.io.Console;
import java.io.IOException;
import java.io.InputStream;
import java.lang.reflect.Method;
import java.nio.ByteBuffer;
import java.nio.charset.CharacterCodingException;
import java.nio.charset.CodingErrorAction;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.Locale;

/**
 * Command line: {@code WpaPsk [--wpa-supplicant] <ssid> [<passphrase>]} prints the WPA
 * pre-shared key.
 *
 * <p>Without a pass-phrase argument it is read from standard input, which keeps it out of process
 * lists and shell history: without echo from an interactive console, otherwise as one line of
 * strict UTF-8 whose CR/LF is dropped.
 *
 * <p>The key is never derived from text that could not be read exactly: an argument holding
 * U+FFFD, what the JVM puts in place of bytes it could not decode, is refused.
 *
 * <p>Exit status: 0 with the key as the last line of standard output (the native library's trace
 * lines come before it when its standard output is unbuffered, as {@code ./wpa-psk} arranges); 1
 * when the library refuses the inputs (its message is on standard output, ended here with a line
 * break); 2 for usage errors and input that cannot be read exactly.
 */
public final class WpaPsk {

    static final int REFUSED = 1;
    static final int BAD_USAGE = 2;

    static final String USAGE = "usage: wpa-psk [--wpa-supplicant] <ssid> [<passphrase>]\n"
            + "       wpa-psk --help | --version\n"
            + "Prints the WPA pre-shared key (IEEE 802.11i) of <ssid> and <passphrase>.\n"
            + "Without <passphrase> it is read from standard input (without echo on a console),\n"
            + "which keeps it out of process lists and shell history.\n"
            + "  --wpa-supplicant  print a network block for wpa_supplicant.conf instead of the key\n"
            + "Exit status: 0 key printed, 1 inputs refused, 2 usage or unreadable input.";

    /** The longest standard input line taken as a pass-phrase; far above the 63 bytes allowed. */
    private static final int MAX_LINE_BYTES = 64 * 1024;

    private WpaPsk() {}

    /** Thrown for input that must not reach the derivation; exit status 2. */
    static final class InputError extends Exception {
        private static final long serialVersionUID = 1L;

        InputError(String message) {
            super(message);
        }
    }

    public static void main(String[] args) {
        int status;
        try {
            status = run(args);
        } catch (InputError e) {
            System.err.println("wpa-psk: " + e.getMessage());
            status = BAD_USAGE;
        }
        System.out.flush();
        System.exit(status);
    }

    static int run(String[] args) throws InputError {
        boolean wpaSupplicant = false;
        List<String> operands = new ArrayList<String>();
        for (String arg : args) {
            if (arg.equals("--help")) {
                System.out.println(USAGE);
                return 0;
            } else if (arg.equals("--version")) {
                System.out.println("wpa-psk " + version());
                return 0;
            } else if (arg.equals("--wpa-supplicant")) {
                wpaSupplicant = true;
            } else if (arg.startsWith("--") && operands.isEmpty()) {
                throw new InputError("unknown option " + arg + "\n" + USAGE);
            } else {
                operands.add(arg);
            }
        }
        if (operands.isEmpty() || operands.size() > 2) {
            throw new InputError("expected an SSID and at most one pass-phrase\n" + USAGE);
        }

        String ssid = operands.get(0);
        refuseUndecoded("the SSID", ssid, "Run it under a UTF-8 locale (LC_ALL=C.UTF-8).");
        String passphrase;
        if (operands.size() == 2) {
            passphrase = operands.get(1);
            refuseUndecoded("the pass-phrase", passphrase,
                    "Leave it off the command line to type it, or to give it on standard input as UTF-8.");
        } else {
            passphrase = readPassphrase(ssid);
        }
        warnOutsideBmp("the SSID", ssid);
        warnOutsideBmp("the pass-phrase", passphrase);

        String key = WpaToPskConverter.phraseToValue(ssid, passphrase);
        if (key.isEmpty()) {
            System.out.println();  // ends the library's message, which has no line break
            System.out.flush();
            System.err.println("wpa-psk: refused: the pass-phrase must take 8 to 63 bytes and the SSID at most 32");
            return REFUSED;
        }
        if (wpaSupplicant) {
            System.out.println("network={");
            System.out.println("\tssid=" + supplicantSsid(ssid));
            System.out.println("\tpsk=" + key.toLowerCase(Locale.ROOT));
            System.out.println("}");
        } else {
            System.out.println(key);
        }
        return 0;
    }

    /**
     * The JVM decodes the command line in the platform's encoding and puts U+FFFD where bytes do
     * not fit it; the key of that text is not the key of what was typed.
     */
    static void refuseUndecoded(String what, String text, String advice) throws InputError {
        if (text.indexOf('\uFFFD') >= 0) {
            throw new InputError(what + " holds U+FFFD: the command line could not be decoded exactly (encoding "
                    + System.getProperty("sun.jnu.encoding", "unknown") + "), so no key is derived. " + advice);
        }
    }

    /** Modified UTF-8, which the library hashes, takes six bytes for such a character, not four. */
    static void warnOutsideBmp(String what, String text) {
        for (int i = 0; i < text.length(); i++) {
            if (Character.isSurrogate(text.charAt(i))) {
                System.err.println("wpa-psk: warning: " + what + " has a character outside the Basic Multilingual"
                        + " Plane; the library counts and hashes it as six bytes (modified UTF-8), not the four of"
                        + " UTF-8, so access points and standard WPA tools derive a different key from the same text");
                return;
            }
        }
    }

    static String readPassphrase(String ssid) throws InputError {
        Console console = System.console();
        if (interactive(console)) {
            char[] typed = console.readPassword("Pass-phrase for %s: ", ssid);
            if (typed == null) {
                throw new InputError("no pass-phrase: standard input ended");
            }
            String passphrase = new String(typed);
            Arrays.fill(typed, '\0');
            return passphrase;
        }
        byte[] line = readLine(System.in);
        if (line == null) {
            throw new InputError("no pass-phrase: standard input is empty");
        }
        try {
            return StandardCharsets.UTF_8.newDecoder()
                    .onMalformedInput(CodingErrorAction.REPORT)
                    .onUnmappableCharacter(CodingErrorAction.REPORT)
                    .decode(ByteBuffer.wrap(line))
                    .toString();
        } catch (CharacterCodingException e) {
            throw new InputError("the pass-phrase on standard input is not valid UTF-8, so no key is derived");
        } finally {
            Arrays.fill(line, (byte) 0);
        }
    }

    /**
     * A console that is a terminal. From JDK 22 on, {@link System#console()} also answers when
     * standard input is redirected, and {@code isTerminal()} tells the two apart.
     */
    static boolean interactive(Console console) {
        if (console == null) {
            return false;
        }
        try {
            Method isTerminal = Console.class.getMethod("isTerminal");
            return (Boolean) isTerminal.invoke(console);
        } catch (NoSuchMethodException e) {
            return true;  // before JDK 22 a console is always a terminal
        } catch (ReflectiveOperationException | RuntimeException e) {
            return false;
        }
    }

    /** The bytes up to the first LF, without it and a CR before it; null when the input is empty. */
    static byte[] readLine(InputStream in) throws InputError {
        ByteArrayOutputStream line = new ByteArrayOutputStream();
        try {
            int b = in.read();
            if (b < 0) {
                return null;
            }
            while (b >= 0 && b != '\n') {
                if (line.size() >= MAX_LINE_BYTES) {
                    throw new InputError("the line on standard input is longer than " + MAX_LINE_BYTES + " bytes");
                }
                line.write(b);
                b = in.read();
            }
        } catch (IOException e) {
            throw new InputError("cannot read standard input: " + e.getMessage());
        }
        byte[] bytes = line.toByteArray();
        if (bytes.length > 0 && bytes[bytes.length - 1] == '\r') {
            bytes = Arrays.copyOf(bytes, bytes.length - 1);
        }
        return bytes;
    }

    /**
     * A quoted SSID where it is printable ASCII without quotes or backslashes; otherwise the hex
     * of its UTF-8 bytes, which wpa_supplicant.conf takes unquoted.
     */
    static String supplicantSsid(String ssid) {
        boolean plain = true;
        for (int i = 0; i < ssid.length() && plain; i++) {
            char c = ssid.charAt(i);
            plain = c >= 0x20 && c < 0x7f && c != '"' && c != '\\';
        }
        if (plain) {
            return "\"" + ssid + "\"";
        }
        StringBuilder hex = new StringBuilder();
        for (byte b : ssid.getBytes(StandardCharsets.UTF_8)) {
            hex.append(String.format("%02x", b & 0xff));
        }
        return hex.toString();
    }

    static String version() {
        Package p = WpaPsk.class.getPackage();
        String v = p == null ? null : p.getImplementationVersion();
        return v == null ? "(version unknown: not run from wpapsk.jar)" : v;
    }
}
