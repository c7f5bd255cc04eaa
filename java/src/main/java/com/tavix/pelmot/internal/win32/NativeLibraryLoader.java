// SPDX-License-Identifier: Apache-2.0
package com.tavix.pelmot.internal.win32;

import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.net.URL;
import java.net.URLConnection;
import java.nio.ByteBuffer;
import java.nio.channels.FileChannel;
import java.nio.file.AtomicMoveNotSupportedException;
import java.nio.file.FileSystems;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.nio.file.StandardCopyOption;
import java.nio.file.StandardOpenOption;
import java.nio.file.attribute.BasicFileAttributes;
import java.nio.file.attribute.DosFileAttributeView;
import java.nio.file.attribute.PosixFileAttributeView;
import java.nio.file.attribute.PosixFileAttributes;
import java.nio.file.attribute.PosixFilePermission;
import java.nio.file.attribute.PosixFilePermissions;
import java.nio.file.attribute.UserPrincipal;
import java.security.SecureRandom;
import java.util.ArrayList;
import java.util.Collections;
import java.util.EnumSet;
import java.util.List;
import java.util.Locale;
import java.util.Map;
import java.util.Set;
import java.util.TreeMap;

/**
 * Loads the native library for {@link WpaToPskConverter}, in this order:
 *
 * <ol>
 *   <li>the file named by the system property {@value #LIBRARY_PROPERTY}, exactly that file, with
 *       no fallback;
 *   <li>the library this jar carries for the JVM's platform ({@code os.name}, {@code os.arch}),
 *       copied into a cache directory and loaded from there;
 *   <li>{@code System.loadLibrary("wpapsk")} from {@code java.library.path}, only when the jar
 *       carries nothing for this platform.
 * </ol>
 *
 * <p>The cache directory is the one named by {@value #DIRECTORY_PROPERTY} if set (for a {@code
 * noexec} temporary directory), otherwise a per-user cache ({@code $XDG_CACHE_HOME/wpapsk} or
 * {@code ~/.cache/wpapsk}; {@code %LOCALAPPDATA%\wpapsk} on Windows), otherwise a fresh private
 * temporary directory whose file is deleted after loading (POSIX). A directory is used only if it
 * is not a symbolic link, belongs to the user and is not writable by group or others; it is
 * created with mode 0700 and never repaired. The cached file is named after its content ({@code
 * wpapsk-<version>-<16 hex digits of its SHA-256>}), written under a temporary name created
 * exclusively, forced to disk, made read-only and moved atomically into place; an existing file is
 * reused only when it is a regular file of the user's with the indexed size and SHA-256.
 *
 * <p>When nothing loads, one {@link UnsatisfiedLinkError} names the platform and every attempt
 * (each also as a suppressed exception). This class is Java 8 bytecode and uses newer APIs only
 * by name.
 */
final class NativeLibraryLoader {

    /** System property: the one file to load, with no fallback. */
    static final String LIBRARY_PROPERTY = "com.tavix.pelmot.wpapsk.library";

    /** System property: the directory to copy the jar's library into. */
    static final String DIRECTORY_PROPERTY = "com.tavix.pelmot.wpapsk.dir";

    /** Where the jar holds its libraries: {@code <key>/<file>} and the index. */
    static final String RESOURCE_FOLDER = "com/tavix/pelmot/wpapsk/native/";

    /** The index the build writes: {@code version=<v>} and {@code <key>=<file> <size> <sha256>}. */
    static final String INDEX = RESOURCE_FOLDER + "index.properties";

    private static final String NAME = "wpapsk";

    private NativeLibraryLoader() {}

    /** One library of the index. */
    static final class Entry {
        final String key;
        final String file;
        final long size;
        final String sha256;

        Entry(String key, String file, long size, String sha256) {
            this.key = key;
            this.file = file;
            this.size = size;
            this.sha256 = sha256;
        }

        String resource() {
            return RESOURCE_FOLDER + key + "/" + file;
        }

        /** The cache's file name: version and content. */
        String cacheName(String version) {
            int dot = file.lastIndexOf('.');
            return NAME + "-" + version + "-" + sha256.substring(0, 16) + (dot < 0 ? "" : file.substring(dot));
        }
    }

    /** The jar's index: version and libraries by platform key. */
    static final class Index {
        final String version;
        final Map<String, Entry> entries;

        Index(String version, Map<String, Entry> entries) {
            this.version = version;
            this.entries = entries;
        }
    }

    /**
     * The platform key, {@code <os>-<arch>}, of what a JVM reports as {@code os.name} and {@code
     * os.arch}: os {@code windows} or {@code linux}, arch {@code x86_64}, {@code x86} or {@code
     * aarch64}. Anything else is an {@link IllegalArgumentException}: an unknown processor is never
     * taken for another.
     */
    static String platformKey(String osName, String osArch) {
        String os = osName == null ? "" : osName.toLowerCase(Locale.ROOT).trim();
        String arch = osArch == null ? "" : osArch.toLowerCase(Locale.ROOT).trim();
        String osKey;
        if (os.startsWith("windows")) {
            osKey = "windows";
        } else if (os.startsWith("linux")) {
            osKey = "linux";
        } else {
            throw new IllegalArgumentException("no platform key for os.name '" + osName + "'");
        }
        String archKey;
        if (arch.equals("amd64") || arch.equals("x86_64") || arch.equals("x64")) {
            archKey = "x86_64";
        } else if (arch.equals("x86") || arch.length() == 4 && arch.charAt(0) == 'i' && arch.charAt(1) >= '3'
                && arch.charAt(1) <= '6' && arch.endsWith("86")) {
            archKey = "x86";
        } else if (arch.equals("aarch64") || arch.equals("arm64")) {
            archKey = "aarch64";
        } else {
            throw new IllegalArgumentException("no platform key for os.arch '" + osArch + "'");
        }
        return osKey + "-" + archKey;
    }

    /**
     * The per-user cache directory, or null when the environment names none: {@code
     * %LOCALAPPDATA%\wpapsk} on Windows, {@code $XDG_CACHE_HOME/wpapsk} (an absolute path) or
     * {@code <home>/.cache/wpapsk} elsewhere.
     */
    static Path userCacheDirectory(String osName, Map<String, String> environment, String userHome) {
        boolean windows = osName != null && osName.toLowerCase(Locale.ROOT).startsWith("windows");
        if (windows) {
            String local = environment.get("LOCALAPPDATA");
            return local == null || local.isEmpty() ? null : Paths.get(local, NAME);
        }
        String xdg = environment.get("XDG_CACHE_HOME");
        if (xdg != null && xdg.startsWith("/")) {
            return Paths.get(xdg, NAME);
        }
        return userHome == null || userHome.isEmpty() ? null : Paths.get(userHome, ".cache", NAME);
    }

    /** Loads the library for a class of this jar, or throws the one clear error. */
    static void load() {
        List<Throwable> attempts = new ArrayList<Throwable>();
        String osName = System.getProperty("os.name");
        String osArch = System.getProperty("os.arch");
        String key = null;
        Index index = null;
        try {
            String explicit = System.getProperty(LIBRARY_PROPERTY);
            if (explicit != null) {
                try {
                    System.load(Paths.get(explicit).toAbsolutePath().toString());
                    return;
                } catch (UnsatisfiedLinkError e) {
                    attempts.add(attempt("-D" + LIBRARY_PROPERTY + "=" + explicit + ": ", e));
                    throw failure(osName, osArch, key, index, attempts);
                }
            }
            try {
                key = platformKey(osName, osArch);
            } catch (IllegalArgumentException e) {
                attempts.add(e);
            }
            try {
                index = readIndex(NativeLibraryLoader.class.getClassLoader());
            } catch (IOException e) {
                // An index that cannot be read, or two that differ: what the jar carries is
                // unknown, so neither it nor java.library.path is tried.
                attempts.add(e);
                throw failure(osName, osArch, key, index, attempts);
            }
            Entry entry = key == null || index == null ? null : index.entries.get(key);
            if (entry != null) {
                if (loadFromJar(index.version, entry, attempts)) {
                    return;
                }
            } else {
                try {
                    System.loadLibrary(NAME);
                    return;
                } catch (UnsatisfiedLinkError e) {
                    attempts.add(attempt("System.loadLibrary(\"" + NAME + "\") from java.library.path="
                            + System.getProperty("java.library.path") + ": ", e));
                }
            }
        } catch (RuntimeException e) {
            // IllegalCallerException (JDK 24+, --illegal-native-access=deny), named by its name
            // because this class is compiled for Java 8: every load would be denied alike.
            if (!e.getClass().getName().equals("java.lang.IllegalCallerException")) {
                throw e;
            }
            attempts.add(e);
        }
        throw failure(osName, osArch, key, index, attempts);
    }

    /** The jar's bytes of one library, read and checked against the index on first use only. */
    static final class Library {
        final Entry entry;
        private final ClassLoader loader;
        private byte[] bytes;

        Library(Entry entry, ClassLoader loader, byte[] bytes) {
            this.entry = entry;
            this.loader = loader;
            this.bytes = bytes;
        }

        byte[] bytes() throws IOException {
            if (bytes == null) {
                byte[] read = readResource(loader, entry.resource());
                if (read.length != entry.size || !hex(Sha256.of(read)).equals(entry.sha256)) {
                    throw new IOException(entry.resource() + " does not match the jar's index");
                }
                bytes = read;
            }
            return bytes;
        }
    }

    /**
     * Loads the jar's library from the first usable directory, copying it there unless a good
     * copy is there already (the usual case, which reads nothing from the jar but its index).
     */
    private static boolean loadFromJar(String version, Entry entry, List<Throwable> attempts) {
        Library library = new Library(entry, NativeLibraryLoader.class.getClassLoader(), null);
        List<Path> directories = new ArrayList<Path>();
        String property = System.getProperty(DIRECTORY_PROPERTY);
        if (property != null) {
            directories.add(Paths.get(property).toAbsolutePath());
        } else {
            Path cache = userCacheDirectory(System.getProperty("os.name"), System.getenv(), System.getProperty("user.home"));
            if (cache != null) {
                directories.add(cache.toAbsolutePath());
            }
        }
        for (Path directory : directories) {
            Path file;
            try {
                file = extract(directory, version, library);
            } catch (IOException e) {
                attempts.add(new IOException(directory + ": " + e.getMessage(), e));
                continue;
            }
            if (loadFile(file, attempts)) {
                return true;
            }
            if (!anotherClassLoader(attempts)) {
                continue;
            }
            // The JVM binds a file to one class loader: this one gets a copy of its own.
            attempts.remove(attempts.size() - 1);
            if (loadPrivateCopy(version, library, attempts)) {
                return true;
            }
        }
        if (property != null) {
            return false;
        }
        return loadPrivateCopy(version, library, attempts);
    }

    private static boolean anotherClassLoader(List<Throwable> attempts) {
        String message = attempts.get(attempts.size() - 1).getMessage();
        return message != null && message.contains("another classloader");
    }

    /** A fresh private temporary directory; on POSIX its file is gone once loaded. */
    private static boolean loadPrivateCopy(String version, Library library, List<Throwable> attempts) {
        Path directory = null;
        Path file = null;
        try {
            directory = posix(FileSystems.getDefault().getPath("/"))
                    ? Files.createTempDirectory(NAME, PosixFilePermissions.asFileAttribute(
                            EnumSet.of(PosixFilePermission.OWNER_READ, PosixFilePermission.OWNER_WRITE,
                                    PosixFilePermission.OWNER_EXECUTE)))
                    : Files.createTempDirectory(NAME);
            file = extract(directory, version, library);
        } catch (IOException e) {
            attempts.add(new IOException("temporary directory " + (directory == null ? "" : directory + ": ") + e.getMessage(), e));
            deleteQuietly(file, directory);
            return false;
        }
        boolean loaded = loadFile(file, attempts);
        if (!loaded || posix(directory)) {
            // Unlinking a loaded file is fine on POSIX; Windows keeps a loaded DLL's file.
            deleteQuietly(file, directory);
        }
        return loaded;
    }

    private static void deleteQuietly(Path file, Path directory) {
        try {
            if (file != null) {
                Files.deleteIfExists(file);
            }
            if (directory != null) {
                Files.deleteIfExists(directory);
            }
        } catch (IOException e) {
            // Left behind; nothing depends on it.
        }
    }

    /** The JVM's error, said with what was tried; the JVM's own is its cause. */
    private static UnsatisfiedLinkError attempt(String what, UnsatisfiedLinkError e) {
        UnsatisfiedLinkError attempt = new UnsatisfiedLinkError(what + e.getMessage());
        attempt.initCause(e);
        return attempt;
    }

    private static boolean loadFile(Path file, List<Throwable> attempts) {
        try {
            System.load(file.toString());
            return true;
        } catch (UnsatisfiedLinkError e) {
            attempts.add(attempt(file + ": ", e));
            return false;
        }
    }

    /**
     * Puts the library into {@code directory} under its content name and returns that file: the
     * existing one if it checks out, else a fresh copy moved atomically over whatever was there.
     * Fails if the directory is not safe to load from.
     */
    static Path extract(Path directory, String version, Library library) throws IOException {
        Entry entry = library.entry;
        usableDirectory(directory);
        Path target = directory.resolve(entry.cacheName(version));
        if (matches(target, entry)) {
            return target;
        }
        byte[] bytes = library.bytes();
        Path temporary = directory.resolve("." + target.getFileName() + "." + Long.toHexString(Names.RANDOM.nextLong()) + ".tmp");
        boolean moved = false;
        try {
            Sha256 digest = new Sha256();
            try (FileChannel out = FileChannel.open(temporary, StandardOpenOption.CREATE_NEW, StandardOpenOption.WRITE)) {
                ByteBuffer buffer = ByteBuffer.wrap(bytes);
                while (buffer.hasRemaining()) {
                    int position = buffer.position();
                    int written = out.write(buffer);
                    digest.update(bytes, position, written);
                }
                out.force(true);
            }
            if (!hex(digest.digest()).equals(entry.sha256)) {
                throw new IOException("the copy of " + entry.resource() + " does not match the jar's index");
            }
            readOnly(temporary);
            if (!posix(directory)) {
                // Windows will not replace a read-only file, and ours are made read-only: a wrong
                // one would stay, and every run fall back to a temporary copy left behind.
                writable(target);
            }
            try {
                Files.move(temporary, target, StandardCopyOption.ATOMIC_MOVE);
                moved = true;
            } catch (AtomicMoveNotSupportedException e) {
                throw e;
            } catch (IOException e) {
                // Windows cannot replace a file in use; another process's copy of the same
                // bytes is as good as ours.
                if (!matches(target, entry)) {
                    throw e;
                }
            }
        } finally {
            if (!moved) {
                Files.deleteIfExists(temporary);
            }
        }
        if (!matches(target, entry)) {
            throw new IOException(target + " changed while it was written");
        }
        return target;
    }

    /** Only a run that writes a copy needs random names. */
    private static final class Names {
        static final SecureRandom RANDOM = new SecureRandom();
    }

    /**
     * Throws unless {@code directory} is one to load code from, creating it (mode 0700) if missing:
     * a real directory (no symbolic link), owned by the user, not writable by group or others.
     */
    static void usableDirectory(Path directory) throws IOException {
        if (!Files.exists(directory, LinkOption.NOFOLLOW_LINKS)) {
            Path parent = directory.getParent();
            if (parent != null) {
                Files.createDirectories(parent);
            }
            try {
                if (posix(parent == null ? directory : parent)) {
                    Files.createDirectory(directory, PosixFilePermissions.asFileAttribute(
                            EnumSet.of(PosixFilePermission.OWNER_READ, PosixFilePermission.OWNER_WRITE,
                                    PosixFilePermission.OWNER_EXECUTE)));
                } else {
                    Files.createDirectory(directory);
                }
            } catch (java.nio.file.FileAlreadyExistsException e) {
                // Made by another process at the same moment: checked below like any other.
            }
        }
        BasicFileAttributes attributes = Files.readAttributes(directory, BasicFileAttributes.class, LinkOption.NOFOLLOW_LINKS);
        if (attributes.isSymbolicLink() || !attributes.isDirectory()) {
            throw new IOException("not used: not a directory (or a symbolic link)");
        }
        if (!ownedByUser(directory)) {
            throw new IOException("not used: owned by another user");
        }
        if (posix(directory)) {
            int mode = posixMode(directory);
            if ((mode & 022) != 0) {
                throw new IOException("not used: writable by group or others (mode " + Integer.toOctalString(mode) + ")");
            }
        }
    }

    /**
     * The permission bits (07777) of a file on a POSIX file system, not following a symbolic link:
     * the "unix" view's plain number where there is one. {@link PosixFileAttributes#permissions()}
     * builds an {@link EnumSet}, whose first use in a fresh JDK 25 sets up reflection through
     * method handles: over ten milliseconds.
     */
    static int posixMode(Path path) throws IOException {
        try {
            return ((Integer) Files.getAttribute(path, "unix:mode", LinkOption.NOFOLLOW_LINKS)) & 07777;
        } catch (UnsupportedOperationException e) {
            return permissionBits(Files.readAttributes(path, PosixFileAttributes.class, LinkOption.NOFOLLOW_LINKS).permissions());
        } catch (IllegalArgumentException e) {
            return permissionBits(Files.readAttributes(path, PosixFileAttributes.class, LinkOption.NOFOLLOW_LINKS).permissions());
        }
    }

    /** The rwxrwxrwx bits of a set of permissions: OWNER_READ is 0400, down to OTHERS_EXECUTE 01. */
    private static int permissionBits(Set<PosixFilePermission> permissions) {
        int bits = 0;
        for (PosixFilePermission permission : permissions) {
            bits |= 0400 >> permission.ordinal();
        }
        return bits;
    }

    /** True if {@code file} is a regular file of the user's with the entry's size and SHA-256. */
    static boolean matches(Path file, Entry entry) throws IOException {
        BasicFileAttributes attributes;
        try {
            attributes = Files.readAttributes(file, BasicFileAttributes.class, LinkOption.NOFOLLOW_LINKS);
        } catch (java.nio.file.NoSuchFileException e) {
            return false;
        }
        if (!attributes.isRegularFile() || attributes.size() != entry.size || !ownedByUser(file)) {
            return false;
        }
        Sha256 digest = new Sha256();
        // java.io, whose classes every JVM has loaded at start (NIO's streams cost a fresh JVM
        // milliseconds): the file was just found to be a regular file of the user's, in a
        // directory nobody else may write.
        try (InputStream in = new java.io.FileInputStream(file.toFile())) {
            byte[] buffer = new byte[16384];
            for (int n; (n = in.read(buffer)) > 0; ) {
                digest.update(buffer, 0, n);
            }
        }
        return hex(digest.digest()).equals(entry.sha256);
    }

    private static boolean ownedByUser(Path path) throws IOException {
        Path self = Paths.get("/proc/self");
        if (posix(path) && Files.isDirectory(self)) {
            // The process's own uid (Linux): no name lookup that a container's user may lack.
            return Files.getAttribute(self, "unix:uid").equals(Files.getAttribute(path, "unix:uid", LinkOption.NOFOLLOW_LINKS));
        }
        UserPrincipal owner = Files.getOwner(path, LinkOption.NOFOLLOW_LINKS);
        UserPrincipal user = FileSystems.getDefault().getUserPrincipalLookupService()
                .lookupPrincipalByName(System.getProperty("user.name"));
        if (owner.equals(user) || posix(path)) {
            return owner.equals(user);
        }
        // Windows gives an elevated administrator's new files to the Administrators group, not
        // to user.name: a file owned as this process's own new files are is as much the user's.
        // Only a process that may set that owner (an elevated one) can make such a file, and it
        // could write anywhere anyway.
        return owner.equals(ownerOfNewFiles(Files.isDirectory(path, LinkOption.NOFOLLOW_LINKS) ? path : path.getParent()));
    }

    /** What {@link #ownerOfNewFiles} found: the same for every directory of this process. */
    private static volatile UserPrincipal newFileOwner;

    /**
     * The owner this process gives a file it creates (found once, with a file created and deleted
     * in {@code directory}); null if it cannot create one there.
     */
    private static UserPrincipal ownerOfNewFiles(Path directory) {
        if (newFileOwner != null || directory == null) {
            return newFileOwner;
        }
        Path probe = null;
        try {
            probe = Files.createTempFile(directory, ".wpapsk-owner-", ".tmp");
            newFileOwner = Files.getOwner(probe, LinkOption.NOFOLLOW_LINKS);
            return newFileOwner;
        } catch (IOException e) {
            return null;
        } finally {
            deleteQuietly(probe, null);
        }
    }

    private static boolean posix(Path path) {
        return Files.getFileAttributeView(path, PosixFileAttributeView.class, LinkOption.NOFOLLOW_LINKS) != null;
    }

    /** Clears the DOS read-only attribute of {@code file} (not of a link's target) if it is there. */
    private static void writable(Path file) {
        DosFileAttributeView dos = Files.getFileAttributeView(file, DosFileAttributeView.class, LinkOption.NOFOLLOW_LINKS);
        if (dos == null || !Files.exists(file, LinkOption.NOFOLLOW_LINKS)) {
            return;
        }
        try {
            dos.setReadOnly(false);
        } catch (IOException e) {
            // The move below then fails and says why.
        }
    }

    private static void readOnly(Path file) throws IOException {
        if (posix(file)) {
            Files.setPosixFilePermissions(file, EnumSet.of(PosixFilePermission.OWNER_READ, PosixFilePermission.OWNER_EXECUTE));
        } else {
            DosFileAttributeView dos = Files.getFileAttributeView(file, DosFileAttributeView.class);
            if (dos != null) {
                dos.setReadOnly(true);
            }
        }
    }

    /** Reads the index; a jar without one carries no libraries. */
    static Index readIndex(ClassLoader loader) throws IOException {
        byte[] bytes;
        try {
            bytes = readResource(loader, INDEX);
        } catch (java.io.FileNotFoundException e) {
            return new Index("", Collections.<String, Entry>emptyMap());
        }
        return parseIndex(bytes);
    }

    /**
     * The index from its bytes: ASCII lines of {@code name=value}, blank lines and {@code #}
     * comments, as the build writes them; {@code version=<v>}, then {@code <key>=<file> <size>
     * <sha256>}. Anything else (a backslash escape, a name given twice, a bad field) is an
     * {@link IOException}. Read by hand: {@code java.util.Properties} costs a fresh JVM a
     * millisecond or two.
     */
    static Index parseIndex(byte[] bytes) throws IOException {
        Map<String, Entry> entries = new TreeMap<String, Entry>();
        String version = null;
        int start = 0;
        while (start < bytes.length) {
            int end = start;
            while (end < bytes.length && bytes[end] != '\n') {
                end++;
            }
            String line = new String(bytes, start, end - start, "ISO-8859-1").trim();
            start = end + 1;
            if (line.isEmpty() || line.charAt(0) == '#') {
                continue;
            }
            int equals = line.indexOf('=');
            if (equals < 0 || line.indexOf('\\') >= 0) {
                throw new IOException(INDEX + ": bad line '" + line + "'");
            }
            String key = line.substring(0, equals).trim();
            String value = line.substring(equals + 1).trim();
            if (key.equals("version")) {
                if (version != null || !plain(value, ".+_-")) {
                    throw new IOException(INDEX + ": no valid version");
                }
                version = value;
                continue;
            }
            String[] fields = fields(value);
            if (fields.length != 3 || fields[2].length() != 64 || !hexDigits(fields[2]) || !digits(fields[1])
                    || fields[1].length() > 12 || !plain(fields[0], "._-") || !plain(key, "_-") || key.indexOf('-') < 1
                    || entries.containsKey(key)) {
                throw new IOException(INDEX + ": bad line for '" + key + "'");
            }
            entries.put(key, new Entry(key, fields[0], Long.parseLong(fields[1]), fields[2]));
        }
        if (version == null) {
            throw new IOException(INDEX + ": no valid version");
        }
        return new Index(version, Collections.unmodifiableMap(entries));
    }

    // Plain checks instead of regular expressions, which cost a fresh JVM milliseconds to set up.

    private static String[] fields(String value) {
        List<String> fields = new ArrayList<String>();
        for (String field : value.trim().split(" ")) {
            if (!field.isEmpty()) {
                fields.add(field);
            }
        }
        return fields.toArray(new String[0]);
    }

    private static boolean plain(String text, String punctuation) {
        for (int i = 0; i < text.length(); i++) {
            char c = text.charAt(i);
            if (!(c >= '0' && c <= '9' || c >= 'a' && c <= 'z' || c >= 'A' && c <= 'Z' || punctuation.indexOf(c) >= 0)) {
                return false;
            }
        }
        return !text.isEmpty();
    }

    private static boolean digits(String text) {
        for (int i = 0; i < text.length(); i++) {
            if (text.charAt(i) < '0' || text.charAt(i) > '9') {
                return false;
            }
        }
        return !text.isEmpty();
    }

    private static boolean hexDigits(String text) {
        for (int i = 0; i < text.length(); i++) {
            char c = text.charAt(i);
            if (!(c >= '0' && c <= '9' || c >= 'a' && c <= 'f')) {
                return false;
            }
        }
        return true;
    }

    /**
     * The bytes of a resource, read with URL caching off (no shared, cached jar file): straight
     * from the directories and jars of {@code java.class.path} when the JDK's application class
     * loader would search nothing else, else through the class loader. Every copy of it on the
     * class path must hold the same bytes.
     */
    static byte[] readResource(ClassLoader loader, String name) throws IOException {
        ClassLoader from = loader == null ? ClassLoader.getSystemClassLoader() : loader;
        List<byte[]> copies = plainClassPath(from) ? readFromClassPath(System.getProperty("java.class.path"), name) : null;
        String where = "java.class.path=" + System.getProperty("java.class.path");
        if (copies == null || copies.isEmpty()) {
            // Not found there (or not searchable there): the class loader knows where else to look.
            List<URL> urls = Collections.list(from.getResources(name));
            copies = new ArrayList<byte[]>();
            for (URL url : urls) {
                copies.add(read(url));
            }
            where = urls.toString();
        }
        if (copies.isEmpty()) {
            throw new java.io.FileNotFoundException("resource " + name + " not found");
        }
        byte[] first = copies.get(0);
        for (int i = 1; i < copies.size(); i++) {
            if (!java.util.Arrays.equals(first, copies.get(i))) {
                throw new IOException("two different copies of " + name + " on the class path: " + where);
            }
        }
        return first;
    }

    /**
     * True for the JDK's own application class loader with nothing but {@code java.class.path}
     * to search beyond the runtime image: no module path, patched or upgraded modules, or
     * appended boot class path. Asking such a loader for every copy of a resource would first
     * search each of the runtime image's modules, which costs a fresh JVM several milliseconds
     * (more on newer JDKs); its class path can be searched directly instead.
     */
    private static boolean plainClassPath(ClassLoader loader) {
        return loader == ClassLoader.getSystemClassLoader()
                && loader.getClass().getName().equals("jdk.internal.loader.ClassLoaders$AppClassLoader")
                && System.getProperty("jdk.module.path") == null && System.getProperty("jdk.module.upgrade.path") == null
                && System.getProperty("jdk.module.patch.0") == null && System.getProperty("jdk.boot.class.path.append") == null
                && System.getProperty("java.class.path") != null;
    }

    /**
     * Every copy of resource {@code name} in the directories and jars of {@code classPath} (as
     * {@code java.class.path} gives it: an empty element is the current directory, an entry that
     * is missing or no jar is skipped), in class path order; or null if a jar would make the JDK
     * search more than the jar itself (a {@code Class-Path} or {@code Multi-Release} manifest
     * attribute, a jar index) or a copy is no plain file, where the caller asks the class loader.
     */
    static List<byte[]> readFromClassPath(String classPath, String name) throws IOException {
        List<byte[]> copies = new ArrayList<byte[]>();
        int start = 0;
        while (start <= classPath.length()) {
            int end = classPath.indexOf(java.io.File.pathSeparatorChar, start);
            if (end < 0) {
                end = classPath.length();
            }
            java.io.File element = new java.io.File(start == end ? "." : classPath.substring(start, end));
            start = end + 1;
            if (element.isDirectory()) {
                java.io.File file = new java.io.File(element, name.replace('/', java.io.File.separatorChar));
                if (file.isFile()) {
                    copies.add(readFully(new java.io.FileInputStream(file)));
                } else if (file.exists()) {
                    return null;
                }
                continue;
            }
            java.util.jar.JarFile jar;
            try {
                jar = new java.util.jar.JarFile(element, false);
            } catch (IOException e) {
                continue;
            }
            try {
                java.util.jar.Manifest manifest = jar.getManifest();
                java.util.jar.Attributes attributes = manifest == null ? null : manifest.getMainAttributes();
                if (attributes != null && (attributes.getValue("Class-Path") != null || attributes.getValue("Multi-Release") != null)
                        || jar.getEntry("META-INF/INDEX.LIST") != null) {
                    return null;
                }
                java.util.zip.ZipEntry entry = jar.getEntry(name);
                if (entry != null) {
                    if (entry.isDirectory()) {
                        return null;
                    }
                    copies.add(readFully(jar.getInputStream(entry)));
                }
            } finally {
                jar.close();
            }
        }
        return copies;
    }

    private static byte[] read(URL url) throws IOException {
        URLConnection connection = url.openConnection();
        connection.setUseCaches(false);
        return readFully(connection.getInputStream());
    }

    /** Reads {@code in} to its end and closes it. */
    private static byte[] readFully(InputStream in) throws IOException {
        try {
            ByteArrayOutputStream out = new ByteArrayOutputStream();
            byte[] buffer = new byte[16384];
            for (int n; (n = in.read(buffer)) > 0; ) {
                out.write(buffer, 0, n);
            }
            return out.toByteArray();
        } finally {
            in.close();
        }
    }

    static String hex(byte[] bytes) {
        StringBuilder text = new StringBuilder(bytes.length * 2);
        for (byte b : bytes) {
            text.append(Character.forDigit((b >> 4) & 0xf, 16)).append(Character.forDigit(b & 0xf, 16));
        }
        return text.toString();
    }

    /** The one error: what the JVM is, what the jar carries, each attempt, and a hint. */
    static UnsatisfiedLinkError failure(String osName, String osArch, String key, Index index, List<Throwable> attempts) {
        StringBuilder text = new StringBuilder();
        text.append("cannot load the native library '").append(NAME).append("' (os.name=").append(osName)
                .append(", os.arch=").append(osArch).append(", platform key ")
                .append(key == null ? "none" : key).append("; this jar carries: ")
                .append(index == null || index.entries.isEmpty() ? "no libraries" : String.join(", ", index.entries.keySet()))
                .append(")");
        boolean denied = false;
        boolean noexec = false;
        for (int i = 0; i < attempts.size(); i++) {
            Throwable attempt = attempts.get(i);
            text.append(i == 0 ? ": " : "; ").append(attempt.getMessage());
            denied |= attempt.getClass().getName().equals("java.lang.IllegalCallerException");
            noexec |= String.valueOf(attempt.getMessage()).contains("failed to map segment");
        }
        if (denied) {
            text.append("; native access is denied to ").append(WpaToPskConverter.class.getName())
                    .append(": start the JVM with --enable-native-access=ALL-UNNAMED (or this class's module name,"
                            + " com.tavix.pelmot.wpapsk), or give an executable jar the manifest line"
                            + " 'Enable-Native-Access: ALL-UNNAMED'");
        } else if (noexec) {
            text.append("; the directory is on a file system that does not allow executable code (noexec):"
                    + " start the JVM with -D").append(DIRECTORY_PROPERTY).append("=<a directory of yours that allows it>");
        } else if (key != null && (index == null || !index.entries.containsKey(key))) {
            text.append("; this jar has no library for ").append(key).append(": start the JVM with -D").append(LIBRARY_PROPERTY)
                    .append("=<file>, or -Djava.library.path=<directory holding ").append(System.mapLibraryName(NAME)).append(">");
        }
        UnsatisfiedLinkError error = new UnsatisfiedLinkError(text.toString());
        for (Throwable attempt : attempts) {
            error.addSuppressed(attempt);
        }
        if (denied) {
            for (Throwable attempt : attempts) {
                if (attempt.getClass().getName().equals("java.lang.IllegalCallerException")) {
                    error.initCause(attempt);
                    break;
                }
            }
        }
        return error;
    }
}
