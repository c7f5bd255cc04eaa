// SPDX-License-Identifier: Apache-2.0
package com.tavix.pelmot.internal.win32;

import static org.junit.jupiter.api.Assertions.assertEquals;

import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

class InstanceDeclarationTest {

    private final WpaToPskConverter converter = new WpaToPskConverter();

    @ParameterizedTest(name = "{0} / {1}")
    @CsvSource({
        "IEEE, password",
        "ThisIsASSID, ThisIsAPassword",
        "ZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZ, aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
        "'', password",
        "IEEE, passwor",
        "012345678901234567890123456789012, password",
    })
    void givesTheSameResultsAsTheStaticDeclaration(String ssid, String passphrase) {
        assertEquals(Pbkdf2Oracle.expected(ssid, passphrase), converter.phraseToValue(ssid, passphrase));
    }

    @Test
    void nullArgumentsGiveTheEmptyString() {
        assertEquals("", converter.phraseToValue(null, "password"));
        assertEquals("", converter.phraseToValue("IEEE", null));
    }
}
