// SPDX-License-Identifier: Apache-2.0
package com.example.consumer;

import com.tavix.pelmot.internal.win32.WpaToPskConverter;

/** A user's own code calling the converter. */
public final class NetworkKey {
    private NetworkKey() {}

    /** The pre-shared key of a network, or empty when the library refuses the inputs. */
    public static java.util.Optional<String> of(String ssid, String passphrase) {
        String key = WpaToPskConverter.phraseToValue(ssid, passphrase);
        return key == null || key.isEmpty() ? java.util.Optional.empty() : java.util.Optional.of(key);
    }
}
