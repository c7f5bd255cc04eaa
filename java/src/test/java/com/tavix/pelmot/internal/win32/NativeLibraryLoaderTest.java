// SPDX-License-Identifier: Apache-2.0
package com.tavix.pelmot.internal.win32;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.IOException;
import java.net.URL;
import java.net.URLClassLoader;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.Set;
import java.util.TreeSet;
import java.util.concurrent.Callable;
import java.util.concurrent.CyclicBarrier;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;
import java.util.stream.Collectors;
import java.util.stream.Stream;
import java.util.zip.ZipEntry;
import java.util.zip.ZipInputStream;
import java.util.zip.ZipOutputStream;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

/** Where the loader looks: the cache directory from the environment, the jar's platforms; loading itself in real class loaders. */
class NativeLibraryLoaderTest {

    private static final String IEEE_KEY = "F42C6FC52DF0EBEF9EBB4B90B38A5F902E83FE1B135A70E23AED762E9710A12E";

    /** Every platform the build puts into jars is one the loader can name, and this jar has this JVM's. */
    @Test
    void buildTableAndJarIndexAgreeWithTheLoader() throws IOException {
        Set<String> loaderKeys = new TreeSet<>();
        for (String arch : new String[] {"amd64", "x86", "aarch64", "arm", "ppc64le", "s390x", "riscv64"}) {
            loaderKeys.add(PlatformKey.of("Linux", arch, "hard"));
        }
        for (String arch : new String[] {"amd64", "x86", "aarch64"}) {
            loaderKeys.add(PlatformKey.of("Windows 11", arch, null));
        }
        List<String> tableKeys;
        try (Stream<String> lines = Files.lines(Paths.get(System.getProperty("wpapsk.platformTable")))) {
            tableKeys = lines.map(String::trim).filter(l -> !l.isEmpty() && !l.startsWith("#"))
                    .map(l -> l.split("\\s+")[0]).collect(Collectors.toList());
        }
        assertTrue(tableKeys.size() >= 4, tableKeys.toString());
        assertTrue(loaderKeys.containsAll(tableKeys), tableKeys + " not all in " + loaderKeys);

        LibraryIndex index = LibraryIndex.read(getClass().getClassLoader());
        String thisPlatform = PlatformKey.current();
        assertEquals(System.getProperty("wpapsk.platform"), thisPlatform);
        assertTrue(index.entries.containsKey(thisPlatform), index.entries.keySet().toString());
        assertTrue(tableKeys.containsAll(index.entries.keySet()));

        // The index compiled into the loader is the jar's, and names each library as the jar holds it.
        try (java.util.jar.JarFile jar = new java.util.jar.JarFile(System.getProperty("wpapsk.jar"))) {
            assertEquals(BuiltLibraries.INDEX, new String(WarmStart.readFully(jar.getInputStream(jar.getEntry(LibraryIndex.INDEX))),
                    "ISO-8859-1"));
            for (LibraryIndex.Entry entry : index.entries.values()) {
                ZipEntry library = jar.getEntry(entry.resource());
                assertNotNull(library, entry.resource());
                byte[] bytes = WarmStart.readFully(jar.getInputStream(library));
                java.util.zip.CRC32 crc = new java.util.zip.CRC32();
                crc.update(bytes);
                assertEquals(List.of(library.getSize(), library.getCrc(), library.getCrc(), CacheCopy.hex(
                        java.security.MessageDigest.getInstance("SHA-256").digest(bytes))),
                        List.of(entry.size, entry.crc32, crc.getValue(), entry.sha256), entry.key);
            }
        } catch (java.security.NoSuchAlgorithmException e) {
            throw new AssertionError(e);
        }
    }

    @ParameterizedTest(name = "{0}, {1} -> {3}")
    @CsvSource({
        "Linux,      XDG_CACHE_HOME=/x/cache, /home/u, /x/cache/wpapsk",
        "Linux,      XDG_CACHE_HOME=relative, /home/u, /home/u/.cache/wpapsk",
        "Linux,      '',                      /home/u, /home/u/.cache/wpapsk",
        "Linux,      '',                      '',      none",
        "Linux,      '',                      ?,       none",
        "Linux,      XDG_CACHE_HOME=relative, ?,       none",
        "Linux,      '',                      home/u,  none",
        "Windows 11, LOCALAPPDATA=relative,   /c/u,    none",
        "Windows 11, LOCALAPPDATA=/c/local,   /c/u,    /c/local/wpapsk",
        "Windows 11, XDG_CACHE_HOME=/x/cache, /c/u,    none",
    })
    void userCacheDirectory(String osName, String variable, String home, String expected) {
        Map<String, String> environment = new HashMap<>();
        if (!variable.isEmpty()) {
            environment.put(variable.split("=")[0], variable.split("=")[1]);
        }
        Path directory = WarmStart.userCacheDirectory(osName, environment, home);
        assertEquals(expected, directory == null ? "none" : directory.toString().replace('\\', '/'));
    }

    /**
     * What the error repeats of the environment (the cache's path from XDG_CACHE_HOME, the home
     * directory or LOCALAPPDATA) and of what the JVM said about it is escaped as the front end
     * escapes what it echoes: no byte of it drives the terminal the error is shown on.
     */
    @Test
    void theErrorShowsWhatItRepeatsEscaped() {
        List<Throwable> attempts = new ArrayList<>(List.of(
                new IOException("/home/\u001b]0;x\u0007/.cache/wpapsk: not used: the directory /home on its path is writable"),
                new UnsatisfiedLinkError("C:\\Users\\\u009b2J\\wpapsk.dll: Can't load library")));
        UnsatisfiedLinkError error = NativeLibraryLoader.failure("Linux", "amd64", "linux-x86_64", "linux-x86_64", false, attempts);
        assertEquals("cannot load the native library 'wpapsk' (os.name=Linux, os.arch=amd64, platform key linux-x86_64;"
                + " this jar carries: linux-x86_64): /home/\\x1b]0;x\\x07/.cache/wpapsk: not used: the directory /home on its"
                + " path is writable; C:\\\\Users\\\\\\x9b2J\\\\wpapsk.dll: Can't load library", error.getMessage());
        assertEquals(2, error.getSuppressed().length);
    }

    // --- Real loading of the built jar.

    /**
     * Two class loaders over the jar in this JVM, each with threads racing its class's first
     * call: the JVM binds a library file to one class loader, so the second needs its own copy.
     */
    @Test
    void twoClassLoadersWithRacingThreadsAllGetTheKey() throws Exception {
        URL jar = Paths.get(System.getProperty("wpapsk.jar")).toUri().toURL();
        int threads = 8;
        ExecutorService pool = Executors.newFixedThreadPool(2 * threads);
        List<URLClassLoader> loaders = List.of(new URLClassLoader(new URL[] {jar}, null), new URLClassLoader(new URL[] {jar}, null));
        try {
            CyclicBarrier start = new CyclicBarrier(2 * threads);
            List<Future<String>> keys = new ArrayList<>();
            for (URLClassLoader loader : loaders) {
                for (int i = 0; i < threads; i++) {
                    Callable<String> call = () -> {
                        start.await();
                        Class<?> converter = Class.forName("com.tavix.pelmot.internal.win32.WpaToPskConverter", true, loader);
                        return (String) converter.getMethod("phraseToValue", String.class, String.class)
                                .invoke(null, "IEEE", "password");
                    };
                    keys.add(pool.submit(call));
                }
            }
            for (Future<String> key : keys) {
                assertEquals(IEEE_KEY, key.get());
            }
        } finally {
            pool.shutdown();
            for (URLClassLoader loader : loaders) {
                loader.close();
            }
        }
        Path cache = WarmStart.userCacheDirectory(System.getProperty("os.name"), System.getenv(),
                System.getProperty("user.home"));
        assertNotNull(cache);
        LibraryIndex index = LibraryIndex.read(getClass().getClassLoader());
        assertTrue(Files.isRegularFile(cache.resolve(index.entries.get(System.getProperty("wpapsk.platform"))
                .cacheName(index.version)), LinkOption.NOFOLLOW_LINKS));
    }

    /**
     * A jar without libraries, and none on java.library.path: one error naming the platform, what
     * the jar carries and the attempt; later uses of the class fail too (from JDK 18 on, the JVM
     * gives this error as their cause).
     */
    @Test
    void nothingToLoadIsOneClearErrorAndStaysSo(@TempDir Path temp) throws Exception {
        Path bare = temp.resolve("bare.jar");
        try (ZipInputStream in = new ZipInputStream(Files.newInputStream(Paths.get(System.getProperty("wpapsk.jar"))));
                ZipOutputStream out = new ZipOutputStream(Files.newOutputStream(bare))) {
            for (ZipEntry e; (e = in.getNextEntry()) != null; ) {
                if (!e.getName().startsWith(LibraryIndex.RESOURCE_FOLDER)) {
                    out.putNextEntry(new ZipEntry(e.getName()));
                    in.transferTo(out);
                }
            }
        }
        String platform = System.getProperty("wpapsk.platform");
        try (URLClassLoader loader = new URLClassLoader(new URL[] {bare.toUri().toURL()}, null)) {
            UnsatisfiedLinkError first = assertThrows(UnsatisfiedLinkError.class,
                    () -> Class.forName("com.tavix.pelmot.internal.win32.WpaToPskConverter", true, loader));
            String message = first.getMessage();
            for (String part : new String[] {"cannot load the native library 'wpapsk'", "os.name=" + System.getProperty("os.name"),
                    "os.arch=" + System.getProperty("os.arch"), "platform key " + platform, "this jar carries: no libraries",
                    "System.loadLibrary(\"wpapsk\")", "-Dcom.tavix.pelmot.wpapsk.library="}) {
                assertTrue(message.contains(part), part + " not in: " + message);
            }
            assertEquals(1, first.getSuppressed().length);
            NoClassDefFoundError later = assertThrows(NoClassDefFoundError.class,
                    () -> Class.forName("com.tavix.pelmot.internal.win32.WpaToPskConverter", true, loader));
            if (Runtime.version().feature() >= 18) {
                StringBuilder causes = new StringBuilder();
                for (Throwable t = later; t != null; t = t.getCause()) {
                    causes.append(t).append('\n');
                }
                assertTrue(causes.toString().contains("cannot load the native library 'wpapsk'"), causes.toString());
            }
        }
    }
}
