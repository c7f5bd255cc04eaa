// SPDX-License-Identifier: Apache-2.0
package com.tavix.pelmot.tools;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;

import org.junit.jupiter.api.Test;

/** What a usage error repeats of the command line: escaped as the prompt escapes an SSID. */
class ArgumentsTest {

    @Test
    void unknownOptionsAreEchoedEscaped() {
        String[][] cases = {
            // the option typed, as the first line of the message shows it
            {"--frob", "unknown option --frob"},
            {"--\u001b]0;owned\u0007\u001b[2J", "unknown option --\\x1b]0;owned\\x07\\x1b[2J"},  // title, clear screen
            {"--\u009b31m", "unknown option --\\x9b31m"},  // CSI as one C1 character
            {"--a\u202eb\nc", "unknown option --a\\u202eb\\x0ac"},  // right-to-left override, a line break
            {"--\\x1b", "unknown option --\\\\x1b"},
        };
        for (String[] c : cases) {
            Failure e = assertThrows(Failure.class, () -> Arguments.parse(new String[] {c[0], "IEEE", "password"}));
            assertEquals(Failure.BAD_USAGE, e.status);
            assertEquals(c[1], e.getMessage().split("\n", 2)[0]);
        }
    }
}
