// SPDX-License-Identifier: Apache-2.0
package com.tavix.pelmot.internal.win32;

import java.io.IOException;
import java.nio.file.Paths;

/**
 * Run in a child JVM as another user by {@link TrustedDirectoryTest}: the loader's mkdir calls
 * from the first argument (a directory) down to the second, with their check after each mkdir.
 * To stdout: "made", or the refusal.
 */
public final class MadeDirectoryProbe {

    private MadeDirectoryProbe() {}

    public static void main(String[] args) {
        try {
            TrustedDirectory.create(Paths.get(args[0]), Paths.get(args[1]));
            System.out.println("made");
        } catch (IOException e) {
            System.out.println(e.getMessage());
        }
    }
}
