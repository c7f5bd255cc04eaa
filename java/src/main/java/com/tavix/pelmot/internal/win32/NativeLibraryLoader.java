// SPDX-License-Identifier: Apache-2.0
package com.tavix.pelmot.internal.win32;

import com.tavix.pelmot.internal.trust.PrintableText;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.List;

/**
 * Loads the native library for {@link WpaToPskConverter}, in this order:
 *
 * <ol>
 *   <li>the file named by the system property {@value #LIBRARY_PROPERTY}, exactly that file, with
 *       no fallback;
 *   <li>inside an OSGi framework, the file the bundle's class loader supplies from the bundle's
 *       {@code Bundle-NativeCode} ({@link FrameworkLibrary}); if it supplies none, or that file
 *       does not load (taken by another class loader), the steps below;
 *   <li>the library this jar carries for the JVM's platform ({@link PlatformKey}), copied into a
 *       cache directory ({@link CacheCopy}) and loaded from there: the directory named by
 *       {@value #DIRECTORY_PROPERTY} if set (for a {@code noexec} temporary directory), otherwise
 *       the per-user cache ({@link WarmStart#userCacheDirectory}); if that one is refused ({@link
 *       TrustedDirectory}) or its copy does not load, a fresh private temporary directory, whose
 *       file is deleted after loading (POSIX);
 *   <li>{@code System.loadLibrary("wpapsk")} from {@code java.library.path}, only when the jar
 *       carries nothing for this platform ({@link LibraryIndex}).
 * </ol>
 *
 * <p>When nothing loads, one {@link UnsatisfiedLinkError} names the platform and every attempt
 * (each also as a suppressed exception), its text escaped ({@link PrintableText}): a path from the
 * environment cannot drive the terminal it is shown on. The loader's classes are Java 8 bytecode and use newer
 * APIs only by name.
 */
final class NativeLibraryLoader {

    /** System property: the one file to load, with no fallback. */
    static final String LIBRARY_PROPERTY = "com.tavix.pelmot.wpapsk.library";

    /** System property: the directory to copy the jar's library into. */
    static final String DIRECTORY_PROPERTY = "com.tavix.pelmot.wpapsk.dir";

    private static final String NAME = "wpapsk";

    private NativeLibraryLoader() {}

    /** Loads the library for a class of this jar, or throws the one clear error. */
    static void load() {
        List<Throwable> attempts = new ArrayList<Throwable>();
        String osName = System.getProperty("os.name");
        String osArch = System.getProperty("os.arch");
        String key = null;
        String carries = "not read";
        boolean noLibraryForKey = false;
        try {
            String explicit = System.getProperty(LIBRARY_PROPERTY);
            if (explicit != null) {
                try {
                    System.load(Paths.get(explicit).toAbsolutePath().toString());
                    return;
                } catch (UnsatisfiedLinkError e) {
                    attempts.add(attempt("-D" + LIBRARY_PROPERTY + "=" + explicit + ": ", e));
                    throw failure(osName, osArch, key, "not read (the library property names the file)", false, attempts);
                }
            }
            ClassLoader own = NativeLibraryLoader.class.getClassLoader();
            if (FrameworkLibrary.isBundleClassLoader(own)) {
                String file = FrameworkLibrary.find(own, NAME, attempts);
                if (file != null && loadFile(Paths.get(file), attempts)) {
                    return;
                }
            }
            try {
                key = PlatformKey.current();
            } catch (IllegalArgumentException e) {
                attempts.add(e);
            }
            LibraryIndex index;
            try {
                index = LibraryIndex.read(NativeLibraryLoader.class.getClassLoader());
            } catch (IOException e) {
                // An index that cannot be read, or two that differ: what the jar carries is
                // unknown, so neither it nor java.library.path is tried.
                attempts.add(e);
                throw failure(osName, osArch, key, "unknown (its index could not be read)", false, attempts);
            }
            carries = index.entries.isEmpty() ? "no libraries" : String.join(", ", index.entries.keySet());
            LibraryIndex.Entry entry = key == null ? null : index.entries.get(key);
            noLibraryForKey = key != null && entry == null;
            if (entry != null) {
                CacheCopy.Library library = new CacheCopy.Library(entry, NativeLibraryLoader.class.getClassLoader(), null);
                if (loadFromJar(index.version, library, attempts)) {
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
        throw failure(osName, osArch, key, carries, noLibraryForKey, attempts);
    }

    /**
     * Loads the jar's library from the first usable directory, copying it there unless a good
     * copy is there already (the usual case, which reads nothing from the jar but its index).
     */
    private static boolean loadFromJar(String version, CacheCopy.Library library, List<Throwable> attempts) {
        String property = System.getProperty(DIRECTORY_PROPERTY);
        Path directory = property != null ? Paths.get(property)
                : WarmStart.userCacheDirectory(System.getProperty("os.name"), System.getenv(), System.getProperty("user.home"));
        if (directory != null) {
            Path file = null;
            try {
                file = CacheCopy.extract(directory, version, library, null);
            } catch (IOException e) {
                attempts.add(new IOException(directory + ": " + e.getMessage(), e));
            }
            if (file != null) {
                if (loadFile(file, attempts)) {
                    return true;
                }
                if (anotherClassLoader(attempts)) {
                    // The JVM binds a file to one class loader: this one gets a copy of its own.
                    attempts.remove(attempts.size() - 1);
                    return loadPrivateCopy(version, library, attempts);
                }
            }
        }
        return property == null && loadPrivateCopy(version, library, attempts);
    }

    private static boolean anotherClassLoader(List<Throwable> attempts) {
        String message = attempts.get(attempts.size() - 1).getMessage();
        return message != null && message.contains("another classloader");
    }

    /** A fresh private temporary directory; on POSIX its file is gone once loaded. */
    private static boolean loadPrivateCopy(String version, CacheCopy.Library library, List<Throwable> attempts) {
        Path directory = null;
        Path file = null;
        try {
            directory = TrustedDirectory.posix(Paths.get(System.getProperty("java.io.tmpdir")))
                    ? Files.createTempDirectory(NAME, TrustedDirectory.privateDirectory())
                    : Files.createTempDirectory(NAME);
            file = CacheCopy.extract(directory, version, library, null);
        } catch (IOException e) {
            attempts.add(new IOException("temporary directory " + (directory == null ? "" : directory + ": ") + e.getMessage(), e));
            deleteQuietly(file, directory);
            return false;
        }
        boolean loaded = loadFile(file, attempts);
        if (!loaded || TrustedDirectory.posix(file)) {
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
     * The one error: what the JVM is, what the jar carries ({@code carries}: its platforms, "no
     * libraries", or why that is unknown), each attempt, and a hint; {@code noLibraryForKey}: the
     * index was read and lists nothing for {@code key}.
     */
    static UnsatisfiedLinkError failure(String osName, String osArch, String key, String carries, boolean noLibraryForKey,
            List<Throwable> attempts) {
        StringBuilder text = new StringBuilder();
        text.append("cannot load the native library '").append(NAME).append("' (os.name=").append(osName)
                .append(", os.arch=").append(osArch).append(", platform key ")
                .append(key == null ? "none" : key).append("; this jar carries: ").append(carries).append(")");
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
        } else if (noLibraryForKey) {
            text.append("; this jar has no library for ").append(key).append(": start the JVM with -D").append(LIBRARY_PROPERTY)
                    .append("=<file>, or -Djava.library.path=<directory holding ").append(System.mapLibraryName(NAME)).append(">");
        }
        // Paths from the environment (XDG_CACHE_HOME, the home directory, LOCALAPPDATA,
        // java.library.path) and what the JVM said of them may hold escape sequences.
        UnsatisfiedLinkError error = new UnsatisfiedLinkError(PrintableText.of(text.toString()));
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
