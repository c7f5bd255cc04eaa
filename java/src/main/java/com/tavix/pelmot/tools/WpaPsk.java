// SPDX-License-Identifier: Apache-2.0
package com.tavix.pelmot.tools;

import com.tavix.pelmot.internal.win32.WpaToPskConverter;
import java.io.ByteArrayOutputStream;
import java.io.Closeable;
import java.io.Console;
import java.io.File;
import java.io.FileDescriptor;
import java.io.FileInputStream;
import java.io.FileOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.lang.reflect.Method;
import java.nio.ByteBuffer;
import java.nio.channels.FileChannel;
import java.nio.channels.SeekableByteChannel;
import java.nio.charset.CharacterCodingException;
import java.nio.charset.CodingErrorAction;
import java.nio.charset.StandardCharsets;
import java.nio.file.AccessDeniedException;
import java.nio.file.DirectoryStream;
import java.nio.file.FileAlreadyExistsException;
import java.nio.file.FileSystemException;
import java.nio.file.Files;
import java.nio.file.InvalidPathException;
import java.nio.file.NoSuchFileException;
import java.nio.file.OpenOption;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.nio.file.SecureDirectoryStream;
import java.nio.file.StandardCopyOption;
import java.nio.file.StandardOpenOption;
import java.nio.file.attribute.BasicFileAttributeView;
import java.nio.file.attribute.FileAttribute;
import java.nio.file.attribute.PosixFilePermissions;
import java.nio.file.attribute.UserPrincipal;
import java.security.SecureRandom;
import java.util.Arrays;
import java.util.HashSet;
import java.util.Locale;
import java.util.Map;
import java.util.Set;

/**
 * Command line: {@code WpaPsk [--wpa-supplicant] [-o FILE] [--] <ssid> [<passphrase>]} prints the
 * WPA pre-shared key.
 *
 * <p>Options count only before the first operand, and {@code --} ends them (POSIX utility
 * conventions). {@code -h} and {@code --help} print the usage, which names the program as it was
 * started. An operand that merely starts with one {@code -}, such as {@code -net}, is an SSID; the
 * SSID {@code -h} follows {@code --}.
 *
 * <p>Without a pass-phrase argument it is read from standard input, which keeps it out of process
 * lists and shell history. When standard input is a terminal the pass-phrase is read from the
 * controlling terminal with echo off and the prompt goes there too, whatever standard output and
 * standard error are, with the SSID's control and format characters escaped; otherwise it is one
 * line whose CR/LF is dropped. Either way it must be strict UTF-8.
 *
 * <p>The key is never derived from text that could not be read exactly: an argument holding
 * U+FFFD, what the JVM puts in place of bytes it could not decode, is refused.
 *
 * <p>Exit status: 0 key written (the library's trace lines, which it flushes before each call
 * returns, come before it on standard output); 1 the library refuses the inputs (its message is on
 * standard output, ended here with a line break); 2 usage errors and input that cannot be read
 * exactly; 3 the native library cannot be loaded; 4 the output cannot be written. Each failure
 * has one line on standard error.
 */
public final class WpaPsk {

    static final int REFUSED = 1;
    static final int BAD_USAGE = 2;
    static final int NO_LIBRARY = 3;
    static final int NOT_WRITTEN = 4;

    /**
     * The program as the usage names it, set in {@link #main}: what {@code ./wpa-psk} passes in
     * {@code wpapsk.program}, or how the JVM was started.
     */
    static String program = "wpa-psk";

    static String usage() {
        String p = program;
        return "usage: " + p + " [--wpa-supplicant] [-o FILE] [--] <ssid> [<passphrase>]\n"
                + "       " + p + " -h | --help | --version\n"
                + "Prints the WPA pre-shared key (IEEE 802.11i) of <ssid> and <passphrase>.\n"
                + "Without <passphrase> it is read from standard input: typed at a terminal without\n"
                + "echo, or one line of UTF-8; that keeps it out of process lists and shell history.\n"
                + "  --wpa-supplicant   print a network block for wpa_supplicant.conf instead of the key\n"
                + "  -o, --output FILE  write the key or block to FILE (mode 0600, replaced whole) and\n"
                + "                     nothing else; refused when FILE is a symbolic link, or when its\n"
                + "                     directory belongs to another user or others can write it and\n"
                + "                     it is not sticky\n"
                + "  -h, --help         print this text\n"
                + "  --                 ends the options, for an SSID that starts with - (" + p + " -- -h)\n"
                + "Exit status: 0 key written, 1 inputs refused by the library, 2 usage or unreadable\n"
                + "input, 3 native library cannot be loaded, 4 output cannot be written.";
    }

    /** The longest line taken as a pass-phrase; far above the 63 bytes allowed. */
    private static final int MAX_LINE_BYTES = 64 * 1024;

    private static final boolean WINDOWS =
            System.getProperty("os.name", "").toLowerCase(Locale.ROOT).startsWith("windows");

    /**
     * Standard output without PrintStream, which swallows write errors: a full disk or a closed
     * pipe must not pass for success.
     */
    private static final OutputStream STDOUT = new FileOutputStream(FileDescriptor.out);

    private WpaPsk() {}

    /** Ends the run with one line on standard error and its own exit status. */
    static final class Failure extends Exception {
        private static final long serialVersionUID = 1L;
        final int status;

        Failure(int status, String message) {
            super(message);
            this.status = status;
        }
    }

    static Failure usage(String message) {
        return new Failure(BAD_USAGE, message + "\n" + usage());
    }

    public static void main(String[] args) {
        program = programName(System.getProperty("wpapsk.program"), System.getProperty("sun.java.command"), args);
        int status;
        try {
            status = run(args);
        } catch (Failure e) {
            System.err.println("wpa-psk: " + e.getMessage());
            status = e.status;
        }
        System.err.flush();
        System.exit(status);
    }

    /** What the command line asks for. */
    static final class Request {
        boolean wpaSupplicant;
        String output;  // null: standard output
        String ssid;
        String passphrase;  // null: read it
    }

    /** Null after --help or --version, which it has answered. */
    static Request parse(String[] args) throws Failure {
        Request request = new Request();
        int i = 0;
        for (; i < args.length; i++) {
            String arg = args[i];
            if (arg.equals("--")) {
                i++;
                break;
            } else if (arg.equals("-h") || arg.equals("--help")) {
                writeStdout(usage() + "\n");
                return null;
            } else if (arg.equals("--version")) {
                writeStdout("wpa-psk " + version() + "\n");
                return null;
            } else if (arg.equals("--wpa-supplicant")) {
                request.wpaSupplicant = true;
            } else if (arg.equals("-o") || arg.equals("--output")) {
                if (i + 1 == args.length) {
                    throw usage("option " + arg + " needs a file name");
                }
                request.output = args[++i];
            } else if (arg.startsWith("--output=")) {
                request.output = arg.substring("--output=".length());
            } else if (arg.startsWith("--")) {
                throw usage("unknown option " + arg);
            } else {
                break;  // the first operand; "-net" is an SSID, as it always was, and "-- -h" too
            }
        }
        int operands = args.length - i;
        if (operands < 1 || operands > 2) {
            throw usage("expected an SSID and at most one pass-phrase");
        }
        if (request.output != null) {
            if (request.output.isEmpty()) {
                throw usage("the output file name is empty");
            }
            refuseUndecoded("the output file name", request.output, "Run it under a UTF-8 locale (LC_ALL=C.UTF-8).");
        }
        request.ssid = args[i];
        refuseUndecoded("the SSID", request.ssid, "Run it under a UTF-8 locale (LC_ALL=C.UTF-8).");
        if (operands == 2) {
            request.passphrase = args[i + 1];
            refuseUndecoded("the pass-phrase", request.passphrase,
                    "Leave it off the command line to type it, or to give it on standard input as UTF-8.");
        }
        return request;
    }

    static int run(String[] args) throws Failure {
        Request request = parse(args);
        if (request == null) {
            return 0;
        }
        // Refused before anything is read or derived.
        try (OutputFile output = request.output == null ? null : OutputFile.open(request.output)) {
            return run(request, output);
        }
    }

    static int run(Request request, OutputFile output) throws Failure {
        String ssid = request.ssid;
        String passphrase = request.passphrase != null ? request.passphrase : readPassphrase(ssid);
        if (request.wpaSupplicant) {
            // wpa_supplicant hashes the four UTF-8 bytes of such a character, the library six.
            refuseOutsideBmp("the SSID", ssid);
            refuseOutsideBmp("the pass-phrase", passphrase);
        } else {
            warnOutsideBmp("the SSID", ssid);
            warnOutsideBmp("the pass-phrase", passphrase);
        }
        warnNotPrintableAscii(passphrase);

        String key = derive(ssid, passphrase);
        if (key == null || key.isEmpty()) {
            writeStdout("\n");  // ends the library's message, which has no line break
            throw new Failure(REFUSED, "refused: the pass-phrase must take 8 to 63 bytes and the SSID at most 32");
        }
        String n = System.lineSeparator();
        String text = request.wpaSupplicant
                ? "network={" + n + "\tssid=" + supplicantSsid(ssid) + n + "\tpsk=" + key.toLowerCase(Locale.ROOT)
                        + n + "}" + n
                : key + n;
        if (output == null) {
            writeStdout(text);
        } else {
            output.write(text.getBytes(StandardCharsets.US_ASCII));
        }
        return 0;
    }

    /**
     * The library's key; a library that cannot be loaded (missing, wrong word size, native access
     * denied, or a class whose initialisation failed before) is one line naming the cause.
     */
    static String derive(String ssid, String passphrase) throws Failure {
        try {
            return WpaToPskConverter.phraseToValue(ssid, passphrase);
        } catch (LinkageError e) {
            Throwable cause = e instanceof ExceptionInInitializerError && e.getCause() != null ? e.getCause() : e;
            throw new Failure(NO_LIBRARY,
                    "cannot load the native library: " + cause.toString().replaceAll("\\s*\\R\\s*", " "));
        }
    }

    static void writeStdout(String text) throws Failure {
        try {
            STDOUT.write(text.getBytes(StandardCharsets.UTF_8));
            STDOUT.flush();
        } catch (IOException e) {
            throw new Failure(NOT_WRITTEN, "cannot write to standard output: " + reason(e));
        }
    }

    /** FILE as an absolute path, refused when it is a symbolic link or a directory. */
    static Path outputPath(String name) throws Failure {
        Path target;
        try {
            target = Paths.get(name).toAbsolutePath();
        } catch (InvalidPathException e) {
            throw new Failure(BAD_USAGE, "cannot write " + name + ": not a valid file name: " + e.getReason());
        }
        if (Files.isSymbolicLink(target)) {
            throw new Failure(NOT_WRITTEN, "refusing to write " + name + ": it is a symbolic link");
        }
        if (Files.isDirectory(target)) {
            throw new Failure(NOT_WRITTEN, "cannot write " + name + ": it is a directory");
        }
        return target;
    }

    /**
     * FILE holds a secret-equivalent: written owner-only into a temporary file beside it, forced
     * to disk and renamed over it, so a reader sees the old file or the whole new one, and a
     * failure leaves the old one as it was.
     *
     * <p>The key goes only through the channel that created the temporary file ({@code CREATE_NEW}
     * with mode 0600 in one call), never through a name opened again. Where the platform can, the
     * directory is opened once and the file is created, renamed and removed relative to it
     * ({@link SecureDirectoryStream}: openat, renameat, unlinkat), so the directory checked is the
     * one written. The rename still goes by names in that directory; they stay ours because a
     * directory that another user owns, or that others can write and that is not sticky, is
     * refused ({@link #checkDirectory}). The temporary file is removed on every exit path the JVM
     * runs code on: failures here, and a shutdown hook for Ctrl-C and other signals.
     */
    static final class OutputFile implements Closeable {
        private static final FileAttribute<?>[] OWNER_ONLY = WINDOWS
                ? new FileAttribute<?>[0]
                : new FileAttribute<?>[] {PosixFilePermissions.asFileAttribute(PosixFilePermissions.fromString("rw-------"))};

        final String name;  // as given, for messages
        final Path directory;
        final Path fileName;
        /** Null where the platform has none (Windows) or it cannot be opened: names then. */
        final SecureDirectoryStream<Path> opened;
        private final Thread hook = new Thread(this::removeTemporary, "wpa-psk: remove the temporary file");
        /** The temporary file's name while it exists, ours and not yet renamed. */
        private Path temporary;
        /** Set once the file is renamed, removed or the JVM shuts down: nothing may be created or renamed. */
        private boolean finished;

        private OutputFile(String name, Path directory, Path fileName, SecureDirectoryStream<Path> opened) {
            this.name = name;
            this.directory = directory;
            this.fileName = fileName;
            this.opened = opened;
        }

        @SuppressWarnings("unchecked")  // a stream of Files.newDirectoryStream(Path) yields paths
        static OutputFile open(String name) throws Failure {
            Path target = outputPath(name);
            Path directory = target.getParent();
            SecureDirectoryStream<Path> opened = null;
            if (!WINDOWS) {
                try {
                    DirectoryStream<Path> stream = Files.newDirectoryStream(directory);
                    if (stream instanceof SecureDirectoryStream) {
                        opened = (SecureDirectoryStream<Path>) stream;
                    } else {
                        stream.close();
                    }
                } catch (IOException e) {
                    // not readable, say: by names, and creating the file reports what is wrong
                }
            }
            OutputFile output = new OutputFile(name, directory, target.getFileName(), opened);
            try {
                output.checkDirectory();
            } catch (Failure e) {
                output.close();
                throw e;
            }
            return output;
        }

        /**
         * Whoever can rename entries in the directory can swap the temporary file or FILE for a
         * link of theirs between our steps: its owner, unless that is us or root, and, unless it is
         * sticky, everyone it gives write access. A group-writable directory whose group bears its
         * owner's name is a user private group's, not shared. Where modes are unknown (Windows),
         * nothing is checked.
         */
        void checkDirectory() throws Failure {
            Map<String, Object> attributes;
            try {
                attributes = Files.readAttributes(directory, "unix:mode,uid,owner,group,fileKey");
                if (opened != null && !opened.getFileAttributeView(BasicFileAttributeView.class).readAttributes()
                        .fileKey().equals(attributes.get("fileKey"))) {
                    throw new Failure(NOT_WRITTEN, "refusing to write " + name + ": its directory " + directory
                            + " was replaced while it was checked");
                }
            } catch (UnsupportedOperationException | IllegalArgumentException e) {
                return;
            } catch (IOException e) {
                throw new Failure(NOT_WRITTEN, "cannot write " + name + ": " + reason(e));
            }
            int mode = (Integer) attributes.get("mode");
            int uid = (Integer) attributes.get("uid");
            String owner = ((UserPrincipal) attributes.get("owner")).getName();
            String group = ((UserPrincipal) attributes.get("group")).getName();
            if (uid != 0 && !ownedByUs(uid, owner)) {
                throw new Failure(NOT_WRITTEN, "refusing to write " + name + ": its directory " + directory
                        + " belongs to " + owner + ", who could replace the file while it is written;"
                        + " write it into a directory of your own");
            }
            boolean othersWrite = (mode & 0002) != 0 || ((mode & 0020) != 0 && !group.equals(owner));
            if (othersWrite && (mode & 01000) == 0) {
                throw new Failure(NOT_WRITTEN, "refusing to write " + name + ": others can write its directory "
                        + directory + String.format(" (mode %04o, group %s) and it is not sticky,", mode & 07777, group)
                        + " so they could replace the file while it is written; write it into a directory only"
                        + " you can change, or a sticky one");
            }
        }

        /**
         * Whether we are user {@code uid}, the owner {@code owner}: Linux's {@code /proc/self}
         * belongs to the process's effective user; elsewhere JAAS's UnixSystem tells a named
         * user's ID, and where it is not there (a module path without jdk.security.auth) the
         * owner's name must be {@code user.name}.
         */
        static boolean ownedByUs(int uid, String owner) {
            try {
                return (Integer) Files.getAttribute(Paths.get("/proc/self"), "unix:uid") == uid;
            } catch (IOException | RuntimeException e) {
                // no /proc
            }
            try {
                Class<?> unix = Class.forName("com.sun.security.auth.module.UnixSystem");
                Object us = unix.getConstructor().newInstance();
                return unix.getMethod("getUsername").invoke(us) != null
                        && (Long) unix.getMethod("getUid").invoke(us) == uid;
            } catch (ReflectiveOperationException | LinkageError | RuntimeException e) {
                return owner.equals(System.getProperty("user.name"));
            }
        }

        void write(byte[] content) throws Failure {
            try {
                Runtime.getRuntime().addShutdownHook(hook);
            } catch (IllegalStateException e) {
                throw new Failure(NOT_WRITTEN, "cannot write " + name + ": the JVM is shutting down");
            }
            try {
                try (SeekableByteChannel channel = createTemporary()) {
                    ByteBuffer bytes = ByteBuffer.wrap(content);
                    while (bytes.hasRemaining()) {
                        channel.write(bytes);
                    }
                    if (!(channel instanceof FileChannel)) {
                        throw new IOException("the file cannot be forced to disk");
                    }
                    ((FileChannel) channel).force(true);
                }
                synchronized (this) {
                    if (finished) {
                        throw new IOException("stopped before it was renamed into place");
                    }
                    if (opened != null) {
                        opened.move(temporary, opened, fileName);
                    } else {
                        Files.move(directory.resolve(temporary), directory.resolve(fileName),
                                StandardCopyOption.ATOMIC_MOVE);
                    }
                    temporary = null;
                    finished = true;
                }
            } catch (IOException e) {
                throw new Failure(NOT_WRITTEN, "cannot write " + name + ": " + reason(e));
            } finally {
                removeTemporary();
                try {
                    Runtime.getRuntime().removeShutdownHook(hook);
                } catch (IllegalStateException e) {
                    // shutting down already: the hook has run or runs, and finds nothing left to do
                }
            }
        }

        /** A new file of ours beside FILE, {@code .FILE.<n>.tmp}, open for writing. */
        private SeekableByteChannel createTemporary() throws IOException {
            Set<OpenOption> options = new HashSet<>(Arrays.asList(StandardOpenOption.CREATE_NEW, StandardOpenOption.WRITE));
            SecureRandom random = new SecureRandom();
            for (int attempt = 1; ; attempt++) {
                Path candidate = Paths.get("." + fileName + "." + Long.toUnsignedString(random.nextLong()) + ".tmp");
                synchronized (this) {
                    if (finished) {
                        throw new IOException("stopped before it was written");
                    }
                    try {
                        SeekableByteChannel channel = opened != null
                                ? opened.newByteChannel(candidate, options, OWNER_ONLY)
                                : Files.newByteChannel(directory.resolve(candidate), options, OWNER_ONLY);
                        temporary = candidate;
                        return channel;
                    } catch (FileAlreadyExistsException e) {
                        if (attempt == 100) {
                            throw e;
                        }
                    }
                }
            }
        }

        /** Removes the temporary file if it is still there; the shutdown hook's work too. */
        synchronized void removeTemporary() {
            finished = true;
            if (temporary != null) {
                try {
                    if (opened != null) {
                        opened.deleteFile(temporary);
                    } else {
                        Files.deleteIfExists(directory.resolve(temporary));
                    }
                } catch (IOException | RuntimeException e) {
                    // the failure already reported is the one that counts
                }
                temporary = null;
            }
        }

        @Override
        public synchronized void close() {
            removeTemporary();
            if (opened != null) {
                try {
                    opened.close();
                } catch (IOException e) {
                    // a directory opened for reading only: nothing was lost
                }
            }
        }
    }

    static String reason(IOException e) {
        if (e instanceof AccessDeniedException) {
            return "permission denied";
        }
        if (e instanceof NoSuchFileException) {
            return "no such file or directory: " + e.getMessage();
        }
        if (e instanceof FileSystemException && ((FileSystemException) e).getReason() != null) {
            return ((FileSystemException) e).getReason();
        }
        return e.getMessage() != null ? e.getMessage() : e.getClass().getName();
    }

    /**
     * The JVM decodes the command line in the platform's encoding and puts U+FFFD where bytes do
     * not fit it; the key of that text is not the key of what was typed.
     */
    static void refuseUndecoded(String what, String text, String advice) throws Failure {
        if (text.indexOf('\uFFFD') >= 0) {
            throw new Failure(BAD_USAGE, what + " holds U+FFFD: the command line could not be decoded exactly"
                    + " (encoding " + System.getProperty("sun.jnu.encoding", "unknown") + "), so no key is derived. "
                    + advice);
        }
    }

    static boolean outsideBmp(String text) {
        for (int i = 0; i < text.length(); i++) {
            if (Character.isSurrogate(text.charAt(i))) {
                return true;
            }
        }
        return false;
    }

    /** Modified UTF-8, which the library hashes, takes six bytes for such a character, not four. */
    static void warnOutsideBmp(String what, String text) {
        if (outsideBmp(text)) {
            System.err.println("wpa-psk: warning: " + what + " has a character outside the Basic Multilingual"
                    + " Plane; the library counts and hashes it as six bytes (modified UTF-8), not the four of"
                    + " UTF-8, so access points and standard WPA tools derive a different key from the same text");
        }
    }

    static void refuseOutsideBmp(String what, String text) throws Failure {
        if (outsideBmp(text)) {
            throw new Failure(BAD_USAGE, "--wpa-supplicant: " + what + " has a character outside the Basic"
                    + " Multilingual Plane; the library hashes it as six bytes (modified UTF-8), wpa_supplicant"
                    + " as the four of UTF-8, so the block could never connect");
        }
    }

    /** IEEE 802.11i allows only characters 32 to 126 in a pass-phrase; devices refuse others. */
    static void warnNotPrintableAscii(String passphrase) {
        for (int i = 0; i < passphrase.length(); i++) {
            char c = passphrase.charAt(i);
            if (c < 32 || c > 126) {
                System.err.println("wpa-psk: warning: the pass-phrase has a character outside printable ASCII"
                        + " (32 to 126), which IEEE 802.11i does not allow: devices may refuse it (wpa_passphrase"
                        + " refuses control characters); the library's key is written anyway");
                return;
            }
        }
    }

    static String readPassphrase(String ssid) throws Failure {
        if (WINDOWS) {
            Console console = System.console();
            if (interactive(console)) {
                char[] typed = console.readPassword("Pass-phrase for %s: ", printable(ssid));
                if (typed == null) {
                    throw new Failure(BAD_USAGE, "no pass-phrase: the console input ended");
                }
                String passphrase = new String(typed);
                Arrays.fill(typed, '\0');
                return passphrase;
            }
        } else if (standardInputIsTerminal()) {
            return Terminal.readPassphrase("Pass-phrase for " + printable(ssid) + ": ");
        }
        byte[] line = readLine(System.in);
        if (line == null) {
            throw new Failure(BAD_USAGE, "no pass-phrase: standard input is empty");
        }
        return strictUtf8(line, "the pass-phrase on standard input is not valid UTF-8, so no key is derived");
    }

    /**
     * Text as a prompt shows it, which must not drive the terminal (an SSID from a scan can hold
     * escape sequences) nor hide what it holds: controls, format characters (bidirectional
     * overrides, zero-width ones), line and paragraph separators and lone surrogates become a
     * backslash and x with two hex digits (below U+0100), u with four or U with eight, and a
     * backslash is doubled, so the text shown stands for one SSID only. Everything else is shown
     * as it is.
     */
    static String printable(String text) {
        StringBuilder shown = new StringBuilder(text.length());
        for (int i = 0; i < text.length(); ) {
            int c = text.codePointAt(i);
            i += Character.charCount(c);
            switch (Character.getType(c)) {
                case Character.CONTROL:
                case Character.FORMAT:
                case Character.LINE_SEPARATOR:
                case Character.PARAGRAPH_SEPARATOR:
                case Character.SURROGATE:
                    shown.append(String.format(c < 0x100 ? "\\x%02x" : c < 0x10000 ? "\\u%04x" : "\\U%08x", c));
                    break;
                default:
                    if (c == '\\') {
                        shown.append('\\');
                    }
                    shown.appendCodePoint(c);
            }
        }
        return shown.toString();
    }

    static String strictUtf8(byte[] bytes, String complaint) throws Failure {
        try {
            return StandardCharsets.UTF_8.newDecoder()
                    .onMalformedInput(CodingErrorAction.REPORT)
                    .onUnmappableCharacter(CodingErrorAction.REPORT)
                    .decode(ByteBuffer.wrap(bytes))
                    .toString();
        } catch (CharacterCodingException e) {
            throw new Failure(BAD_USAGE, complaint);
        } finally {
            Arrays.fill(bytes, (byte) 0);
        }
    }

    /**
     * Java 8 cannot ask whether a descriptor is a terminal, and {@link System#console()} is null
     * before JDK 22 whenever standard output is redirected: the shell's {@code test -t 0} on the
     * inherited standard input answers instead.
     */
    static boolean standardInputIsTerminal() {
        try {
            Process test = new ProcessBuilder("sh", "-c", "test -t 0")
                    .redirectInput(ProcessBuilder.Redirect.INHERIT)
                    .redirectOutput(ProcessBuilder.Redirect.to(new File("/dev/null")))
                    .redirectError(ProcessBuilder.Redirect.to(new File("/dev/null")))
                    .start();
            return test.waitFor() == 0;
        } catch (IOException e) {
            return false;
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
            return false;
        }
    }

    /**
     * The controlling terminal, read with its echo off: {@code stty} turns it off and back to the
     * saved settings afterwards, also when the JVM is stopped meanwhile (Ctrl-C), from a shutdown
     * hook.
     */
    static final class Terminal {
        private static final File TTY = new File("/dev/tty");

        private Terminal() {}

        static String readPassphrase(String prompt) throws Failure {
            final String saved = stty("-g");
            if (saved == null) {
                throw new Failure(BAD_USAGE, "cannot read the terminal's settings (stty -g < /dev/tty), so the"
                        + " pass-phrase cannot be typed without echo; give it on standard input instead");
            }
            Thread restore = new Thread(() -> stty(saved), "wpa-psk: restore terminal echo");
            Runtime.getRuntime().addShutdownHook(restore);
            byte[] line;
            try (FileInputStream in = new FileInputStream(TTY); FileOutputStream out = new FileOutputStream(TTY)) {
                if (stty("-echo") == null) {
                    throw new Failure(BAD_USAGE, "cannot turn off the terminal's echo (stty -echo < /dev/tty)");
                }
                out.write(prompt.getBytes(StandardCharsets.UTF_8));
                out.flush();
                line = readLine(in);
                out.write('\n');  // the Enter key, which was not echoed either
                out.flush();
            } catch (IOException e) {
                throw new Failure(BAD_USAGE, "cannot read the pass-phrase from the terminal: " + reason(e));
            } finally {
                stty(saved);
                try {
                    Runtime.getRuntime().removeShutdownHook(restore);
                } catch (IllegalStateException e) {
                    // shutting down already: the hook restores the settings once more
                }
            }
            if (line == null) {
                throw new Failure(BAD_USAGE, "no pass-phrase: the terminal input ended");
            }
            return strictUtf8(line, "the typed pass-phrase is not valid UTF-8, so no key is derived");
        }

        /** stty on the controlling terminal; its output, or null when it failed. */
        static String stty(String setting) {
            try {
                Process stty = new ProcessBuilder("stty", setting)
                        .redirectInput(ProcessBuilder.Redirect.from(TTY))
                        .redirectError(ProcessBuilder.Redirect.to(new File("/dev/null")))
                        .start();
                ByteArrayOutputStream text = new ByteArrayOutputStream();
                InputStream in = stty.getInputStream();
                byte[] buffer = new byte[256];
                for (int n; (n = in.read(buffer)) > 0; ) {
                    text.write(buffer, 0, n);
                }
                return stty.waitFor() == 0 ? new String(text.toByteArray(), StandardCharsets.US_ASCII).trim() : null;
            } catch (IOException e) {
                return null;
            } catch (InterruptedException e) {
                Thread.currentThread().interrupt();
                return null;
            }
        }
    }

    /**
     * A console that is a terminal. From JDK 22 on, {@link System#console()} also answers when
     * standard input is redirected, and {@code isTerminal()} tells the two apart.
     */
    static boolean interactive(Console console) {
        if (console == null) {
            return false;
        }
        try {
            Method isTerminal = Console.class.getMethod("isTerminal");
            return (Boolean) isTerminal.invoke(console);
        } catch (NoSuchMethodException e) {
            return true;  // before JDK 22 a console is always a terminal
        } catch (ReflectiveOperationException | RuntimeException e) {
            return false;
        }
    }

    /** The bytes up to the first LF, without it and a CR before it; null when the input is empty. */
    static byte[] readLine(InputStream in) throws Failure {
        ByteArrayOutputStream line = new ByteArrayOutputStream();
        try {
            int b = in.read();
            if (b < 0) {
                return null;
            }
            while (b >= 0 && b != '\n') {
                if (line.size() >= MAX_LINE_BYTES) {
                    throw new Failure(BAD_USAGE, "the pass-phrase line is longer than " + MAX_LINE_BYTES + " bytes");
                }
                line.write(b);
                b = in.read();
            }
        } catch (IOException e) {
            throw new Failure(BAD_USAGE, "cannot read the pass-phrase: " + reason(e));
        }
        byte[] bytes = line.toByteArray();
        if (bytes.length > 0 && bytes[bytes.length - 1] == '\r') {
            bytes = Arrays.copyOf(bytes, bytes.length - 1);
        }
        return bytes;
    }

    /**
     * A quoted SSID where it is printable ASCII without quotes or backslashes; otherwise the hex
     * of its UTF-8 bytes, which wpa_supplicant.conf takes unquoted.
     */
    static String supplicantSsid(String ssid) {
        boolean plain = true;
        for (int i = 0; i < ssid.length() && plain; i++) {
            char c = ssid.charAt(i);
            plain = c >= 0x20 && c < 0x7f && c != '"' && c != '\\';
        }
        if (plain) {
            return "\"" + ssid + "\"";
        }
        StringBuilder hex = new StringBuilder();
        for (byte b : ssid.getBytes(StandardCharsets.UTF_8)) {
            hex.append(String.format("%02x", b & 0xff));
        }
        return hex.toString();
    }

    /**
     * The program as the user started it: the wrapper's own name, which it passes in
     * {@code wpapsk.program}; else {@code java -jar <jar as typed>} or {@code java -m
     * <module>/<class>}, which the launcher's {@code sun.java.command} holds followed by the
     * arguments; else the class.
     */
    static String programName(String named, String command, String[] args) {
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

    static String version() {
        Package p = WpaPsk.class.getPackage();
        String v = p == null ? null : p.getImplementationVersion();
        return v == null ? "(version unknown: not run from wpapsk.jar)" : v;
    }
}
