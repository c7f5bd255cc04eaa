// SPDX-License-Identifier: Apache-2.0
package com.tavix.pelmot.tools;

import java.io.FileDescriptor;
import java.io.FileOutputStream;
import java.io.IOException;
import java.io.OutputStream;
import java.nio.charset.StandardCharsets;

/**
 * Standard output without PrintStream, which swallows write errors: a full disk or a closed pipe
 * must not pass for success.
 */
final class StandardOutput {

    private static final OutputStream STDOUT = new FileOutputStream(FileDescriptor.out);

    private StandardOutput() {}

    /** Writes {@code text} as UTF-8 and flushes it, or fails with {@link Failure#NOT_WRITTEN}. */
    static void write(String text) throws Failure {
        try {
            STDOUT.write(text.getBytes(StandardCharsets.UTF_8));
            STDOUT.flush();
        } catch (IOException e) {
            throw new Failure(Failure.NOT_WRITTEN, "cannot write to standard output: " + Failure.reason(e));
        }
    }
}
