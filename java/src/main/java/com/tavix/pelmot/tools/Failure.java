// SPDX-License-Identifier: Apache-2.0
package com.tavix.pelmot.tools;

import com.tavix.pelmot.internal.trust.PrintableText;
import java.io.IOException;
import java.nio.file.AccessDeniedException;
import java.nio.file.FileSystemException;
import java.nio.file.NoSuchFileException;

/**
 * Ends the run with one line on standard error and an exit status of its own: {@link #REFUSED},
 * {@link #BAD_USAGE}, {@link #NO_LIBRARY} or {@link #NOT_WRITTEN}. Whatever the message repeats of
 * what the user gave (an option, a file name) is passed through {@link PrintableText} by whoever
 * makes it, so the line cannot drive the terminal.
 */
final class Failure extends Exception {
    private static final long serialVersionUID = 1L;

    /** The library refuses the inputs (its message is on standard output). */
    static final int REFUSED = 1;
    /** A usage error, or input that cannot be read exactly. */
    static final int BAD_USAGE = 2;
    /** The native library cannot be loaded. */
    static final int NO_LIBRARY = 3;
    /** The output cannot be written. */
    static final int NOT_WRITTEN = 4;

    final int status;

    Failure(int status, String message) {
        super(message);
        this.status = status;
    }

    /** A usage error: the message, then the usage. */
    static Failure usage(String message) {
        return new Failure(BAD_USAGE, message + "\n" + Arguments.usage());
    }

    /** Why an I/O operation failed, in a few words; any path in it is shown escaped. */
    static String reason(IOException e) {
        if (e instanceof AccessDeniedException) {
            return "permission denied";
        }
        if (e instanceof NoSuchFileException) {
            return "no such file or directory: " + PrintableText.of(String.valueOf(e.getMessage()));
        }
        if (e instanceof FileSystemException && ((FileSystemException) e).getReason() != null) {
            return PrintableText.of(((FileSystemException) e).getReason());
        }
        return PrintableText.of(e.getMessage() != null ? e.getMessage() : e.getClass().getName());
    }
}
