// SPDX-License-Identifier: Apache-2.0
package com.tavix.pelmot.internal.win32;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;

import java.io.IOException;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

/** What the warm start reads of the process's environment block; the rest it shares with the full loader. */
class WarmStartTest {

    /**
     * {@code XDG_CACHE_HOME} from an environment block ({@code \0} between entries here): its
     * value, none, or an error where the JDK's own map might say otherwise.
     */
    @ParameterizedTest(name = "[{index}] {1}")
    @CsvSource(delimiter = '|', value = {
        "HOME=/h\\0XDG_CACHE_HOME=/x/cache\\0PATH=/bin\\0       | /x/cache",
        "XDG_CACHE_HOME=/x/cache                                | /x/cache",
        "XDG_CACHE_HOME=\\0                                      | ''",
        "HOME=/h\\0XDG_CACHE_HOMES=/y\\0MY_XDG_CACHE_HOME=/z\\0   | (none)",
        "XDG_CACHE_HOME\\0xdg_cache_home=/y\\0                    | (none)",
        "''                                                     | (none)",
        "XDG_CACHE_HOME=/a\\0XDG_CACHE_HOME=/b\\0                 | error",
        "XDG_CACHE_HOME=/caf\u00e9\\0                            | error",
        "XDG_CACHE_HOME=/a\\tb\\0                                 | error",
    })
    void cacheHomeFromTheEnvironmentBlock(String block, String expected) throws Exception {
        byte[] bytes = block.replace("\\0", "\0").replace("\\t", "\t").getBytes("UTF-8");
        if (expected.equals("error")) {
            assertThrows(IOException.class, () -> WarmStart.cacheHome(bytes));
            return;
        }
        String value = WarmStart.cacheHome(bytes);
        assertEquals(expected, value == null ? "(none)" : value);
    }
}
