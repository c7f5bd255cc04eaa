// SPDX-License-Identifier: Apache-2.0
package com.example.consumer;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNull;

import com.tavix.pelmot.internal.win32.WpaToPskConverter;
import org.junit.jupiter.api.Test;

class ConsumerTest {

    @Test
    void derivesTheIeeeKeyFromTheDependencyAlone() {
        assertNull(System.getProperty("com.tavix.pelmot.wpapsk.library"));
        assertEquals("F42C6FC52DF0EBEF9EBB4B90B38A5F902E83FE1B135A70E23AED762E9710A12E",
                WpaToPskConverter.phraseToValue("IEEE", "password"));
    }
}
