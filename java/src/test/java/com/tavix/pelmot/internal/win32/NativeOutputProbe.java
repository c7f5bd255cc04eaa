// SPDX-License-Identifier: Apache-2.0
package com.tavix.pelmot.internal.win32;

import java.util.List;

/**
 * Run in a child JVM by {@link BadInputTest}: makes the calls of {@link #CALLS} and nothing else,
 * so the child's standard output holds exactly the native library's text. Results go to stderr,
 * one per line.
 */
public final class NativeOutputProbe {

    static final String MIB = "m".repeat(1 << 20);

    /** SSID and pass-phrase of each call, in order. */
    static final List<String[]> CALLS = List.of(
            new String[] {"IEEE", "password"},
            new String[] {MIB, "password"},
            new String[] {"IEEE", MIB},
            new String[] {MIB, MIB},
            new String[] {"IEEE", "short"},
            new String[] {null, "password"},
            new String[] {"IEEE", null},
            new String[] {"", "password"});

    private NativeOutputProbe() {}

    public static void main(String[] args) {
        for (String[] call : CALLS) {
            System.err.println(WpaToPskConverter.phraseToValue(call[0], call[1]));
        }
    }
}
