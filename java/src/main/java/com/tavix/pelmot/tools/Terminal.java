// SPDX-License-Identifier: Apache-2.0
package com.tavix.pelmot.tools;

import java.io.ByteArrayOutputStream;
import java.io.File;
import java.io.FileInputStream;
import java.io.FileOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.nio.charset.StandardCharsets;

/**
 * The controlling terminal, read with its echo off: {@code stty} turns it off and back to the
 * saved settings afterwards, also when the JVM is stopped meanwhile (Ctrl-C), from a shutdown
 * hook.
 */
final class Terminal {
    private static final File TTY = new File("/dev/tty");

    private Terminal() {}

    /** Writes {@code prompt} to the terminal and returns the line typed there, as strict UTF-8. */
    static String readPassphrase(String prompt) throws Failure {
        final String saved = stty("-g");
        if (saved == null) {
            throw new Failure(Failure.BAD_USAGE, "cannot read the terminal's settings (stty -g < /dev/tty), so the"
                    + " pass-phrase cannot be typed without echo; give it on standard input instead");
        }
        Thread restore = new Thread(() -> stty(saved), "wpa-psk: restore terminal echo");
        Runtime.getRuntime().addShutdownHook(restore);
        byte[] line;
        try (FileInputStream in = new FileInputStream(TTY); FileOutputStream out = new FileOutputStream(TTY)) {
            if (stty("-echo") == null) {
                throw new Failure(Failure.BAD_USAGE, "cannot turn off the terminal's echo (stty -echo < /dev/tty)");
            }
            out.write(prompt.getBytes(StandardCharsets.UTF_8));
            out.flush();
            line = Passphrase.readLine(in);
            out.write('\n');  // the Enter key, which was not echoed either
            out.flush();
        } catch (IOException e) {
            throw new Failure(Failure.BAD_USAGE, "cannot read the pass-phrase from the terminal: " + Failure.reason(e));
        } finally {
            stty(saved);
            try {
                Runtime.getRuntime().removeShutdownHook(restore);
            } catch (IllegalStateException e) {
                // shutting down already: the hook restores the settings once more
            }
        }
        if (line == null) {
            throw new Failure(Failure.BAD_USAGE, "no pass-phrase: the terminal input ended");
        }
        return Passphrase.strictUtf8(line, "the typed pass-phrase is not valid UTF-8, so no key is derived");
    }

    /** stty on the controlling terminal; its output, or null when it failed. */
    static String stty(String setting) {
        try {
            Process stty = new ProcessBuilder("stty", setting)
                    .redirectInput(ProcessBuilder.Redirect.from(TTY))
                    .redirectError(ProcessBuilder.Redirect.to(new File("/dev/null")))
                    .start();
            ByteArrayOutputStream text = new ByteArrayOutputStream();
            InputStream in = stty.getInputStream();
            byte[] buffer = new byte[256];
            for (int n; (n = in.read(buffer)) > 0; ) {
                text.write(buffer, 0, n);
            }
            return stty.waitFor() == 0 ? new String(text.toByteArray(), StandardCharsets.US_ASCII).trim() : null;
        } catch (IOException e) {
            return null;
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
            return null;
        }
    }
}
