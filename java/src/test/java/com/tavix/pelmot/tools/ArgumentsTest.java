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

    /** The program as the usage names it: the wrapper's name or the jar as typed, escaped alike. */
    @Test
    void theProgramNameIsEscaped() {
        String[][] cases = {
            // wpapsk.program, sun.java.command, the arguments; the name shown
            {"wpa-psk", null, "", "wpa-psk"},
            {"wpa\u001b[2J", null, "", "wpa\\x1b[2J"},
            {null, "/tmp/\u001b]0;x\u0007/wpapsk.jar --frob", "--frob", "java -jar /tmp/\\x1b]0;x\\x07/wpapsk.jar"},
            {null, "/tmp/a\\b.jar", "", "java -jar /tmp/a\\\\b.jar"},
            {null, "com.tavix.pelmot.wpapsk/com.tavix.pelmot.tools.WpaPsk -h", "-h", "java -m com.tavix.pelmot.wpapsk/com.tavix.pelmot.tools.WpaPsk"},
        };
        for (String[] c : cases) {
            String[] args = c[2].isEmpty() ? new String[0] : c[2].split(" ");
            assertEquals(c[3], ProgramName.of(c[0], c[1], args), String.valueOf(c[0]) + " " + c[1]);
        }
    }
}
