// SPDX-License-Identifier: Apache-2.0
package com.tavix.pelmot.tools;

import com.tavix.pelmot.internal.trust.PrintableText;
import java.util.Locale;

/** The program as the usage names it. */
final class ProgramName {

    private ProgramName() {}

    /**
     * The program as the user started it: the wrapper's own name, which it passes in
     * {@code wpapsk.program}; else {@code java -jar <jar as typed>} or {@code java -m
     * <module>/<class>}, which the launcher's {@code sun.java.command} holds followed by the
     * arguments; else the class. Escaped ({@link PrintableText}): a jar's path as typed, or the name
     * of a link to the wrapper, can hold escape sequences.
     */
    static String of(String named, String command, String[] args) {
        return PrintableText.of(launched(named, command, args));
    }

    private static String launched(String named, String command, String[] args) {
        if (named != null && !named.isEmpty()) {
            return named;
        }
        if (command != null) {
            String arguments = args.length == 0 ? "" : " " + String.join(" ", args);
            if (command.endsWith(arguments)) {
                String launched = command.substring(0, command.length() - arguments.length());
                if (launched.toLowerCase(Locale.ROOT).endsWith(".jar")) {
                    return "java -jar " + launched;
                }
                if (launched.endsWith("/" + WpaPsk.class.getName())) {
                    return "java -m " + launched;
                }
            }
        }
        return "java " + WpaPsk.class.getName();
    }
}
