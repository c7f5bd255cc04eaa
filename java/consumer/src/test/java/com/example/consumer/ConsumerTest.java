// SPDX-License-Identifier: Apache-2.0
package com.example.consumer;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNull;

import com.tavix.pelmot.internal.win32.WpaToPskConverter;
import java.util.Optional;
import org.junit.jupiter.api.Test;

class ConsumerTest {

    @Test
    void derivesTheIeeeKeyFromTheDependencyAlone() {
        assertNull(System.getProperty("com.tavix.pelmot.wpapsk.library"));
        assertEquals(Optional.of("F42C6FC52DF0EBEF9EBB4B90B38A5F902E83FE1B135A70E23AED762E9710A12E"),
                NetworkKey.of("IEEE", "password"));
        assertEquals(Optional.empty(), NetworkKey.of("IEEE", "short"));
    }

    /** Each Surefire execution says where it put the jar: the module path or the class path. */
    @Test
    void runsWhereTheExecutionPutTheJar() {
        String expected = System.getProperty("consumer.expectedModule");
        Module converter = WpaToPskConverter.class.getModule();
        if (expected.isEmpty()) {
            assertEquals(false, converter.isNamed(), converter.toString());
        } else {
            assertEquals(expected, converter.getName());
            assertEquals("com.example.consumer", NetworkKey.class.getModule().getName());
        }
    }
}
