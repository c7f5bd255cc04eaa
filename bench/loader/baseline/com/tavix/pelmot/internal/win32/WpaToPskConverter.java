// SPDX-License-Identifier: Apache-2.0
package com.tavix.pelmot.internal.win32;

/**
 * The plain load the loader benchmark measures against: the same native method, its library
 * loaded with one System.load of the file named by -Dwpapsk.bench.library (the very file the
 * jar under test carries), from a jar of its own.
 */
public final class WpaToPskConverter {
    static {
        System.load(System.getProperty("wpapsk.bench.library"));
    }

    private WpaToPskConverter() {}

    public static native String phraseToValue(String ssid, String passphrase);
}
