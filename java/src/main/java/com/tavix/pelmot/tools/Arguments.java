// SPDX-License-Identifier: Apache-2.0
package com.tavix.pelmot.tools;

import com.tavix.pelmot.internal.trust.PrintableText;

/**
 * What the command line asks for, and the usage that explains it: {@code [--wpa-supplicant] [-o
 * FILE] [--] <ssid> [<passphrase>]}, or {@code -h}, {@code --help}, {@code --version}.
 *
 * <p>Options count only before the first operand, and {@code --} ends them (POSIX utility
 * conventions). An operand that merely starts with one {@code -}, such as {@code -net}, is an
 * SSID; the SSID {@code -h} follows {@code --}.
 */
final class Arguments {

    /**
     * The program as the usage names it, set in {@link WpaPsk#main}: what {@code ./wpa-psk} passes
     * in {@code wpapsk.program}, or how the JVM was started ({@link ProgramName}).
     */
    static String program = "wpa-psk";

    boolean wpaSupplicant;
    /** Null: standard output. */
    String output;
    String ssid;
    /** Null: read it ({@link Passphrase}). */
    String passphrase;

    private Arguments() {}

    static String usage() {
        String p = program;
        return "usage: " + p + " [--wpa-supplicant] [-o FILE] [--] <ssid> [<passphrase>]\n"
                + "       " + p + " -h | --help | --version\n"
                + "Prints the WPA pre-shared key (IEEE 802.11i) of <ssid> and <passphrase>.\n"
                + "Without <passphrase> it is read from standard input: typed at a terminal without\n"
                + "echo, or one line of UTF-8; that keeps it out of process lists and shell history.\n"
                + "  --wpa-supplicant   print a network block for wpa_supplicant.conf instead of the key\n"
                + "  -o, --output FILE  write the key or block to FILE (mode 0600, replaced whole) and\n"
                + "                     nothing else; refused unless FILE is missing or a regular file\n"
                + "                     and nobody but you and root can change the directories and\n"
                + "                     symbolic links on its path (others may write only root's\n"
                + "                     sticky directories, like /tmp)\n"
                + "  -h, --help         print this text\n"
                + "  --                 ends the options, for an SSID that starts with - (" + p + " -- -h)\n"
                + "Exit status: 0 key written, 1 inputs refused by the library, 2 usage or unreadable\n"
                + "input, 3 native library cannot be loaded, 4 output cannot be written.";
    }

    /** The request; null after {@code --help} or {@code --version}, which it has answered on standard output. */
    static Arguments parse(String[] args) throws Failure {
        Arguments request = new Arguments();
        int i = 0;
        for (; i < args.length; i++) {
            String arg = args[i];
            if (arg.equals("--")) {
                i++;
                break;
            } else if (arg.equals("-h") || arg.equals("--help")) {
                StandardOutput.write(usage() + "\n");
                return null;
            } else if (arg.equals("--version")) {
                StandardOutput.write("wpa-psk " + Version.of(Arguments.class) + "\n");
                return null;
            } else if (arg.equals("--wpa-supplicant")) {
                request.wpaSupplicant = true;
            } else if (arg.equals("-o") || arg.equals("--output")) {
                if (i + 1 == args.length) {
                    throw Failure.usage("option " + arg + " needs a file name");
                }
                request.output = args[++i];
            } else if (arg.startsWith("--output=")) {
                request.output = arg.substring("--output=".length());
            } else if (arg.startsWith("--")) {
                throw Failure.usage("unknown option " + PrintableText.of(arg));
            } else {
                break;  // the first operand; "-net" is an SSID, as it always was, and "-- -h" too
            }
        }
        int operands = args.length - i;
        if (operands < 1 || operands > 2) {
            throw Failure.usage("expected an SSID and at most one pass-phrase");
        }
        if (request.output != null) {
            if (request.output.isEmpty()) {
                throw Failure.usage("the output file name is empty");
            }
            InputText.refuseUndecoded("the output file name", request.output, "Run it under a UTF-8 locale (LC_ALL=C.UTF-8).");
        }
        request.ssid = args[i];
        InputText.refuseUndecoded("the SSID", request.ssid, "Run it under a UTF-8 locale (LC_ALL=C.UTF-8).");
        if (operands == 2) {
            request.passphrase = args[i + 1];
            InputText.refuseUndecoded("the pass-phrase", request.passphrase,
                    "Leave it off the command line to type it, or to give it on standard input as UTF-8.");
        }
        return request;
    }
}
