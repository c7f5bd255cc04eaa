// SPDX-License-Identifier: Apache-2.0
package com.tavix.pelmot.tools;

import com.tavix.pelmot.internal.trust.PrintableText;
import com.tavix.pelmot.internal.win32.WpaToPskConverter;
import java.nio.charset.StandardCharsets;
import java.util.Locale;

/**
 * Command line: {@code WpaPsk [--wpa-supplicant] [-o FILE] [--] <ssid> [<passphrase>]} prints the
 * WPA pre-shared key.
 *
 * <p>Options count only before the first operand, and {@code --} ends them (POSIX utility
 * conventions). {@code -h} and {@code --help} print the usage, which names the program as it was
 * started. An operand that merely starts with one {@code -}, such as {@code -net}, is an SSID; the
 * SSID {@code -h} follows {@code --}.
 *
 * <p>Without a pass-phrase argument it is read from standard input, which keeps it out of process
 * lists and shell history. When standard input is a terminal the pass-phrase is read from the
 * controlling terminal with echo off and the prompt goes there too, whatever standard output and
 * standard error are, with the SSID's control and format characters escaped; otherwise it is one
 * line whose CR/LF is dropped. Either way it must be strict UTF-8.
 *
 * <p>The key is never derived from text that could not be read exactly: an argument holding
 * U+FFFD, what the JVM puts in place of bytes it could not decode, is refused.
 *
 * <p>Exit status: 0 key written (the library's trace lines, which it flushes before each call
 * returns, come before it on standard output); 1 the library refuses the inputs (its message is on
 * standard output, ended here with a line break); 2 usage errors and input that cannot be read
 * exactly; 3 the native library cannot be loaded; 4 the output cannot be written. Each failure
 * has one line on standard error.
 */
public final class WpaPsk {

    static final boolean WINDOWS =
            System.getProperty("os.name", "").toLowerCase(Locale.ROOT).startsWith("windows");

    private WpaPsk() {}

    public static void main(String[] args) {
        Arguments.program = ProgramName.of(System.getProperty("wpapsk.program"), System.getProperty("sun.java.command"), args);
        int status;
        try {
            status = run(args);
        } catch (Failure e) {
            System.err.println("wpa-psk: " + e.getMessage());
            status = e.status;
        }
        System.err.flush();
        System.exit(status);
    }

    static int run(String[] args) throws Failure {
        Arguments request = Arguments.parse(args);
        if (request == null) {
            return 0;
        }
        // Refused before anything is read or derived.
        try (OutputFile output = request.output == null ? null : OutputFile.open(OutputPath.check(request.output))) {
            return run(request, output);
        }
    }

    static int run(Arguments request, OutputFile output) throws Failure {
        String ssid = request.ssid;
        String passphrase = request.passphrase != null ? request.passphrase : Passphrase.read(ssid);
        if (request.wpaSupplicant) {
            InputText.refuseOutsideBmp("the SSID", ssid);
            InputText.refuseOutsideBmp("the pass-phrase", passphrase);
        } else {
            InputText.warnOutsideBmp("the SSID", ssid);
            InputText.warnOutsideBmp("the pass-phrase", passphrase);
        }
        InputText.warnNotPrintableAscii(passphrase);

        String key = derive(ssid, passphrase);
        if (key == null || key.isEmpty()) {
            StandardOutput.write("\n");  // ends the library's message, which has no line break
            throw new Failure(Failure.REFUSED, "refused: the pass-phrase must take 8 to 63 bytes and the SSID at most 32");
        }
        String n = System.lineSeparator();
        String text = request.wpaSupplicant ? SupplicantBlock.of(ssid, key, n) : key + n;
        if (output == null) {
            StandardOutput.write(text);
        } else {
            output.write(text.getBytes(StandardCharsets.US_ASCII));
        }
        return 0;
    }

    /**
     * The library's key; a library that cannot be loaded (missing, wrong word size, native access
     * denied, or a class whose initialisation failed before) is one line naming the cause.
     */
    static String derive(String ssid, String passphrase) throws Failure {
        try {
            return WpaToPskConverter.phraseToValue(ssid, passphrase);
        } catch (LinkageError e) {
            Throwable cause = e instanceof ExceptionInInitializerError && e.getCause() != null ? e.getCause() : e;
            // The loader's UnsatisfiedLinkError is escaped already (its paths come from the
            // environment), and the JVM's own (a native method it cannot bind) holds no outside
            // text: anything else is escaped here.
            String text = cause instanceof UnsatisfiedLinkError ? cause.toString().replaceAll("\\s*\\R\\s*", " ")
                    : PrintableText.of(cause.toString());
            throw new Failure(Failure.NO_LIBRARY, "cannot load the native library: " + text);
        }
    }
}
