// SPDX-License-Identifier: Apache-2.0
package com.tavix.pelmot.internal.win32;

import com.tavix.pelmot.internal.trust.FileEntry;
import com.tavix.pelmot.internal.trust.PathWalk;
import java.io.IOException;
import java.io.InputStream;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.Arrays;
import java.util.Collections;
import java.util.List;
import java.util.Locale;
import java.util.Map;
import java.util.zip.CRC32;

/**
 * The warm start, which most JVMs take: the cache already holds this jar's library, so it is
 * checked and loaded at once, by the rules the full loader ({@link NativeLibraryLoader}) applies,
 * each in its one implementation: the cache's directory ({@link #userCacheDirectory}), the walk
 * of its path and each directory's rule (the trust package's {@link PathWalk}), the copy's check
 * ({@link #posixCopy}), the copies of the index on the class path ({@link ClassPathResources}).
 * Anything unusual goes to the full loader, which starts afresh: a property naming the library,
 * no POSIX file system or no {@code /proc/self/environ}, a class loader other than the JDK's
 * application class loader, a jar without its index or another copy of it, a directory that is
 * missing or refused, a link on the cache's path that is not root's or the user's, a copy that
 * is missing or not right, a load that fails.
 *
 * <p>What makes it cheap: the index is compiled in ({@link BuiltLibraries}), so nothing of the
 * jar is parsed but the one line for this platform; {@code XDG_CACHE_HOME} comes from the
 * process's environment block without the JDK's whole environment map; each directory is read
 * with one {@code lstat} and the copy with one, its CRC-32 computed in native code; and it runs
 * few classes of its own (each costs a fresh JVM about 0.2 ms to load), none of the full loader's.
 */
final class WarmStart {

    private WarmStart() {}

    /** Loads the library: the cache's copy, or else whatever the full loader finds. */
    static void load() {
        if (!loadCachedCopy()) {
            NativeLibraryLoader.load();
        }
    }

    private static boolean loadCachedCopy() {
        try {
            ClassLoader loader = WarmStart.class.getClassLoader();
            if (System.getProperty(NativeLibraryLoader.LIBRARY_PROPERTY) != null || !FileEntry.POSIX
                    || loader != ClassLoader.getSystemClassLoader() || !jarCarriesItsIndex()) {
                return false;
            }
            String key = PlatformKey.current();
            String line = LibraryIndex.Entry.valueIn(BuiltLibraries.INDEX, key);
            String version = LibraryIndex.Entry.valueIn(BuiltLibraries.INDEX, "version");
            String property = System.getProperty(NativeLibraryLoader.DIRECTORY_PROPERTY);
            Path directory = property != null ? Paths.get(property) : userCacheDirectory(System.getProperty("os.name"),
                    cacheEnvironment(), System.getProperty("user.home"));
            if (line == null || version == null || directory == null || !directory.isAbsolute()) {
                return false;
            }
            LibraryIndex.Entry entry = LibraryIndex.Entry.of(key, line);
            Path real = new PathWalk(false).receiving(directory);
            if (real == null) {
                return false;
            }
            Path file = real.resolve(entry.cacheName(LibraryIndex.Entry.version(version)));
            if (!posixCopy(file, entry.size, entry.crc32)) {
                return false;
            }
            System.load(file.toString());
            return true;
        } catch (IOException e) {
            return false;
        } catch (RuntimeException e) {
            // IllegalArgumentException (no platform key), IllegalCallerException (native access
            // denied), ...: the full loader meets it again and says it.
            return false;
        } catch (LinkageError e) {
            // UnsatisfiedLinkError (a load that failed) or the like, caught by a type the JVM has
            // loaded already: a handler's type is loaded with the class that has it.
            return false;
        }
    }

    /**
     * Whether this class's jar carries the index it was built with, and no other copy of the index
     * is where the JDK's application class loader would find one: every copy on {@code
     * java.class.path} is this build's, and there is one; or, where there is none and this class
     * may be in a named module (a module path, or a {@code jlink} image's launcher, which has no
     * class path), the module's own copy is. A jar stripped of its libraries carries none: the
     * full loader then takes {@code java.library.path}.
     */
    private static boolean jarCarriesItsIndex() throws IOException {
        if (System.getProperty("jdk.module.upgrade.path") != null || System.getProperty("jdk.module.patch.0") != null
                || System.getProperty("jdk.boot.class.path.append") != null) {
            return false;
        }
        String classPath = System.getProperty("java.class.path");
        boolean noClassPath = noClassPath(classPath, System.getProperty("jdk.module.main"));
        List<byte[]> copies = noClassPath ? Collections.<byte[]>emptyList()
                : ClassPathResources.readFromClassPath(classPath, LibraryIndex.INDEX);
        if (copies == null) {
            return false;
        }
        byte[] built = BuiltLibraries.INDEX.getBytes("ISO-8859-1");
        for (byte[] copy : copies) {
            if (!Arrays.equals(copy, built)) {
                return false;
            }
        }
        if (!copies.isEmpty()) {
            return true;
        }
        if (!noClassPath && System.getProperty("jdk.module.path") == null) {
            return false;
        }
        // In a named module this asks the module alone (the index's folder is no package, so it
        // is not encapsulated); only an unnamed one's would search the whole class loader.
        InputStream in = WarmStart.class.getResourceAsStream("/" + LibraryIndex.INDEX);
        return in != null && Arrays.equals(readFully(in), built);
    }

    /**
     * Whether the JDK gives this JVM no class path at all: none is set, or an empty one with a
     * main module (a jlink image's launcher, {@code java -m}), where the JDK reads no class path
     * rather than the working directory, and so must the loader. Here and not in {@link
     * ClassPathResources}, which then needs not be loaded for a warm start without a class path.
     */
    static boolean noClassPath(String classPath, String mainModule) {
        return classPath == null || classPath.isEmpty() && mainModule != null;
    }

    /** Reads {@code in} to its end and closes it (here for the reason {@link #noClassPath} is). */
    static byte[] readFully(InputStream in) throws IOException {
        try {
            java.io.ByteArrayOutputStream out = new java.io.ByteArrayOutputStream();
            byte[] buffer = new byte[16384];
            for (int n; (n = in.read(buffer)) > 0; ) {
                out.write(buffer, 0, n);
            }
            return out.toByteArray();
        } finally {
            in.close();
        }
    }

    /**
     * The per-user cache directory, or null when the environment names none: {@code
     * %LOCALAPPDATA%\wpapsk} on Windows, {@code $XDG_CACHE_HOME/wpapsk} or {@code
     * <home>/.cache/wpapsk} elsewhere, each only from an absolute path (a JVM whose user has no
     * passwd entry reports {@code user.home} as "?").
     */
    static Path userCacheDirectory(String osName, Map<String, String> environment, String userHome) {
        boolean windows = osName != null && osName.toLowerCase(Locale.ROOT).startsWith("windows");
        if (windows) {
            String local = environment.get("LOCALAPPDATA");
            return local == null || !Paths.get(local).isAbsolute() ? null
                    : Paths.get(local, WpaToPskConverter.LIBRARY_NAME);
        }
        String xdg = environment.get("XDG_CACHE_HOME");
        if (xdg != null && xdg.startsWith("/")) {
            return Paths.get(xdg, WpaToPskConverter.LIBRARY_NAME);
        }
        return userHome == null || !userHome.startsWith("/") ? null
                : Paths.get(userHome, ".cache", WpaToPskConverter.LIBRARY_NAME);
    }

    /**
     * {@code XDG_CACHE_HOME} as the process was started with it (Linux's {@code
     * /proc/self/environ}), the one variable the cache's name needs on POSIX: {@link
     * System#getenv()} would build the whole environment map. Empty when it is not set.
     */
    private static Map<String, String> cacheEnvironment() throws IOException {
        String value = cacheHome(readFully(new java.io.FileInputStream("/proc/self/environ")));
        return value == null ? Collections.<String, String>emptyMap() : Collections.singletonMap("XDG_CACHE_HOME", value);
    }

    /**
     * The value of {@code XDG_CACHE_HOME} in an environment block ({@code NAME=value} entries, each
     * ended by a zero byte), or null if it has none. An {@link IOException} where the JDK might
     * tell otherwise: the name given twice, or a value with other than printable ASCII, which the
     * JDK decodes by its own rules.
     */
    static String cacheHome(byte[] environment) throws IOException {
        byte[] name = {'X', 'D', 'G', '_', 'C', 'A', 'C', 'H', 'E', '_', 'H', 'O', 'M', 'E', '='};
        String value = null;
        for (int start = 0, end; start < environment.length; start = end + 1) {
            end = start;
            while (end < environment.length && environment[end] != 0) {
                end++;
            }
            boolean match = end - start >= name.length;
            for (int i = 0; match && i < name.length; i++) {
                match = environment[start + i] == name[i];
            }
            if (!match) {
                continue;
            }
            for (int i = start + name.length; i < end; i++) {
                if (environment[i] < 0x20 || environment[i] == 0x7f) {
                    throw new IOException("XDG_CACHE_HOME is not printable ASCII");
                }
            }
            if (value != null) {
                throw new IOException("XDG_CACHE_HOME is set twice");
            }
            value = new String(environment, start + name.length, end - start - name.length, "ISO-8859-1");
        }
        return value;
    }

    /**
     * True if {@code file} is a good copy on a POSIX file system, from one {@code lstat}: a regular
     * file (no link) of the user's, with no write bit, of {@code size} bytes, whose CRC-32 is
     * {@code crc32}.
     */
    static boolean posixCopy(Path file, long size, long crc32) throws IOException {
        Map<String, Object> unix;
        try {
            unix = Files.readAttributes(file, "unix:mode,uid,size", LinkOption.NOFOLLOW_LINKS);
        } catch (java.nio.file.NoSuchFileException e) {
            return false;
        }
        int mode = (Integer) unix.get("mode");
        return FileEntry.regularFile(mode) && (Long) unix.get("size") == size && (Integer) unix.get("uid") == FileEntry.user()
                && (mode & 0222) == 0 && crc32(file) == crc32;
    }

    /**
     * The CRC-32 of a file, read with java.io, whose classes every JVM has loaded at start (NIO's
     * streams cost a fresh JVM milliseconds).
     */
    static long crc32(Path file) throws IOException {
        CRC32 crc = new CRC32();
        try (InputStream in = new java.io.FileInputStream(file.toFile())) {
            byte[] buffer = new byte[16384];
            for (int n; (n = in.read(buffer)) > 0; ) {
                crc.update(buffer, 0, n);
            }
        }
        return crc.getValue();
    }
}
