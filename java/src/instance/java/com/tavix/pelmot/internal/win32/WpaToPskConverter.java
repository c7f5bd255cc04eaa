// SPDX-License-Identifier: Apache-2.0
package com.tavix.pelmot.internal.win32;

/**
 * The same class declared with an instance method, as some callers declare it. Built and tested
 * on its own: the native side binds to either declaration and never uses the receiver.
 */
public final class WpaToPskConverter {

    static {
        System.loadLibrary("wpapsk");
    }

    public native String phraseToValue(String ssid, String passphrase);
}
