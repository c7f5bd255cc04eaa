// SPDX-License-Identifier: Apache-2.0
package com.tavix.pelmot.tools;

import com.tavix.pelmot.internal.trust.PrintableText;
import java.io.ByteArrayOutputStream;
import java.io.Console;
import java.io.File;
import java.io.IOException;
import java.io.InputStream;
import java.lang.reflect.Method;
import java.nio.ByteBuffer;
import java.nio.charset.CharacterCodingException;
import java.nio.charset.CodingErrorAction;
import java.nio.charset.StandardCharsets;
import java.util.Arrays;

/**
 * The pass-phrase when the command line has none. When standard input is a terminal it is typed at
 * the controlling terminal with echo off ({@link Terminal}; the console on Windows), after a prompt
 * that shows the SSID escaped ({@link PrintableText}); otherwise it is one line of standard input
 * whose CR/LF is dropped. Either way it must be strict UTF-8, or no key is derived.
 */
final class Passphrase {

    /** The longest line taken as a pass-phrase; far above the 63 bytes allowed. */
    private static final int MAX_LINE_BYTES = 64 * 1024;

    private Passphrase() {}

    static String read(String ssid) throws Failure {
        if (WpaPsk.WINDOWS) {
            Console console = System.console();
            if (interactive(console)) {
                char[] typed = console.readPassword("Pass-phrase for %s: ", PrintableText.of(ssid));
                if (typed == null) {
                    throw new Failure(Failure.BAD_USAGE, "no pass-phrase: the console input ended");
                }
                String passphrase = new String(typed);
                Arrays.fill(typed, '\0');
                return passphrase;
            }
        } else if (standardInputIsTerminal()) {
            return Terminal.readPassphrase("Pass-phrase for " + PrintableText.of(ssid) + ": ");
        }
        byte[] line = readLine(System.in);
        if (line == null) {
            throw new Failure(Failure.BAD_USAGE, "no pass-phrase: standard input is empty");
        }
        return strictUtf8(line, "the pass-phrase on standard input is not valid UTF-8, so no key is derived");
    }

    /** {@code bytes} as strict UTF-8, or {@code complaint}; the bytes are zeroed either way. */
    static String strictUtf8(byte[] bytes, String complaint) throws Failure {
        try {
            return StandardCharsets.UTF_8.newDecoder()
                    .onMalformedInput(CodingErrorAction.REPORT)
                    .onUnmappableCharacter(CodingErrorAction.REPORT)
                    .decode(ByteBuffer.wrap(bytes))
                    .toString();
        } catch (CharacterCodingException e) {
            throw new Failure(Failure.BAD_USAGE, complaint);
        } finally {
            Arrays.fill(bytes, (byte) 0);
        }
    }

    /**
     * Java 8 cannot ask whether a descriptor is a terminal, and {@link System#console()} is null
     * before JDK 22 whenever standard output is redirected: the shell's {@code test -t 0} on the
     * inherited standard input answers instead.
     */
    static boolean standardInputIsTerminal() {
        try {
            Process test = new ProcessBuilder("sh", "-c", "test -t 0")
                    .redirectInput(ProcessBuilder.Redirect.INHERIT)
                    .redirectOutput(ProcessBuilder.Redirect.to(new File("/dev/null")))
                    .redirectError(ProcessBuilder.Redirect.to(new File("/dev/null")))
                    .start();
            return test.waitFor() == 0;
        } catch (IOException e) {
            return false;
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
            return false;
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
    static byte[] readLine(InputStream in) throws Failure {
        ByteArrayOutputStream line = new ByteArrayOutputStream();
        try {
            int b = in.read();
            if (b < 0) {
                return null;
            }
            while (b >= 0 && b != '\n') {
                if (line.size() >= MAX_LINE_BYTES) {
                    throw new Failure(Failure.BAD_USAGE, "the pass-phrase line is longer than " + MAX_LINE_BYTES + " bytes");
                }
                line.write(b);
                b = in.read();
            }
        } catch (IOException e) {
            throw new Failure(Failure.BAD_USAGE, "cannot read the pass-phrase: " + Failure.reason(e));
        }
        byte[] bytes = line.toByteArray();
        if (bytes.length > 0 && bytes[bytes.length - 1] == '\r') {
            bytes = Arrays.copyOf(bytes, bytes.length - 1);
        }
        return bytes;
    }
}
