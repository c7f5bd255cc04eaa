// SPDX-License-Identifier: Apache-2.0
package com.tavix.pelmot.internal.win32;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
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
import java.nio.file.attribute.PosixFilePermissions;
import java.security.MessageDigest;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.Random;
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

/** The loader's pure parts and its file work, on fixtures; loading itself in real class loaders. */
class NativeLibraryLoaderTest {

    private static final String IEEE_KEY = "F42C6FC52DF0EBEF9EBB4B90B38A5F902E83FE1B135A70E23AED762E9710A12E";

    /**
     * os.name and os.arch as JVMs report them, and a 32-bit Arm JVM's float ABI; "error" where no
     * library may be chosen.
     */
    @ParameterizedTest(name = "{0} / {1} / {2} -> {3}")
    @CsvSource({
        "Windows 10,          x86,      '',    windows-x86",
        "Windows 10,          amd64,    '',    windows-x86_64",
        "Windows 11,          amd64,    '',    windows-x86_64",
        "Windows 11,          aarch64,  '',    windows-aarch64",
        "Windows Server 2019, x86,      '',    windows-x86",
        "Windows Server 2022, amd64,    '',    windows-x86_64",
        "Linux,               amd64,    '',    linux-x86_64",
        "Linux,               x86_64,   '',    linux-x86_64",
        "Linux,               x64,      '',    linux-x86_64",
        "Linux,               x86,      '',    linux-x86",
        "Linux,               i386,     '',    linux-x86",
        "Linux,               i486,     '',    linux-x86",
        "Linux,               i586,     '',    linux-x86",
        "Linux,               i686,     '',    linux-x86",
        "Linux,               aarch64,  '',    linux-aarch64",
        "Linux,               arm64,    '',    linux-aarch64",
        "Linux,               i786,     '',    error",
        "Linux,               '',       '',    error",
        "SunOS,               sparcv9,  '',    error",
        "Mac OS X,            aarch64,  '',    error",
        "FreeBSD,             amd64,    '',    error",
        "Linux,               ppc64le,  '',    linux-ppc64le",
        "Linux,               s390x,    '',    linux-s390x",
        "Linux,               riscv64,  '',    linux-riscv64",
        "Linux,               ppc64,    '',    error",
        "Linux,               sparcv9,  '',    error",
        "Windows 11,          ppc64le,  '',    error",
        "Windows 11,          riscv64,  '',    error",
        "Linux,               arm,      hard,  linux-arm",
        "Linux,               arm,      soft,  error",
        "Linux,               arm,      '',    error",
        "Windows 11,          arm,      hard,  error",
    })
    void platformKey(String osName, String osArch, String armFloat, String expected) {
        if (expected.equals("error")) {
            IllegalArgumentException e = assertThrows(IllegalArgumentException.class,
                    () -> PlatformKey.of(osName, osArch, armFloat.isEmpty() ? null : armFloat));
            assertTrue(e.getMessage().contains("'"), e.getMessage());
        } else {
            assertEquals(expected, PlatformKey.of(osName, osArch, armFloat));
        }
    }

    /** A 32-bit Arm JVM's float ABI: sun.arch.abi where set, else its ELF header's flags. */
    @ParameterizedTest(name = "{0} / {1} -> {2}")
    @CsvSource({
        "gnueabihf, -1,         hard",
        "gnueabi,   0x05000400, soft",
        "'',        0x05000400, hard",
        "'',        0x05000200, soft",
        "'',        0x05000000, none",
        "'',        -1,         none",
    })
    void armFloat(String abi, String flags, String expected) {
        String found = PlatformKey.armFloat(abi, Long.decode(flags));
        assertEquals(expected, found == null ? "none" : found);
    }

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

        LibraryIndex index = LibraryIndex.read(getClass().getClassLoader(), null);
        String thisPlatform = PlatformKey.current();
        assertEquals(System.getProperty("wpapsk.platform"), thisPlatform);
        assertTrue(index.entries.containsKey(thisPlatform), index.entries.keySet().toString());
        assertTrue(tableKeys.containsAll(index.entries.keySet()));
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
        Path directory = NativeLibraryLoader.userCacheDirectory(osName, environment, home);
        assertEquals(expected, directory == null ? "none" : directory.toString().replace('\\', '/'));
    }

    /** The loader's own SHA-256 against the JDK's, at every length around the block boundaries. */
    @Test
    void sha256MatchesTheJdk() throws Exception {
        Random random = new Random(256);
        for (int length = 0; length <= 300; length++) {
            byte[] bytes = new byte[length];
            random.nextBytes(bytes);
            assertArrayEquals(MessageDigest.getInstance("SHA-256").digest(bytes), Sha256.of(bytes), "length " + length);
        }
        byte[] big = new byte[100_000];
        random.nextBytes(big);
        Sha256 pieces = new Sha256();
        for (int offset = 0; offset < big.length; ) {
            int n = Math.min(big.length - offset, random.nextInt(200));
            pieces.update(big, offset, n);
            offset += n;
        }
        assertArrayEquals(MessageDigest.getInstance("SHA-256").digest(big), pieces.digest());
        assertEquals("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
                CacheCopy.hex(Sha256.of("abc".getBytes(java.nio.charset.StandardCharsets.US_ASCII))));
    }

    // --- The cache's files, on fixture bytes (not a library: only the file work is tested here).

    private static final byte[] LIBRARY = new Random(7).ints(20000, 0, 256).collect(
            () -> new java.io.ByteArrayOutputStream(), (o, i) -> o.write(i), (a, b) -> {}).toByteArray();

    private static LibraryIndex.Entry entry() throws Exception {
        String sha = CacheCopy.hex(MessageDigest.getInstance("SHA-256").digest(LIBRARY));
        return new LibraryIndex.Entry("linux-x86_64", "libwpapsk.so", LIBRARY.length, sha);
    }

    private static Path extract(Path directory) throws Exception {
        return extract(directory, -1, new Random());
    }

    private static Path extract(Path directory, long jarCrc32, Random names) throws Exception {
        return CacheCopy.extract(directory, "1.0.0", new CacheCopy.Library(entry(), jarCrc32, null, LIBRARY), names);
    }

    private static long crc32(byte[] bytes) {
        java.util.zip.CRC32 crc = new java.util.zip.CRC32();
        crc.update(bytes);
        return crc.getValue();
    }

    private static List<String> names(Path directory) throws IOException {
        try (Stream<Path> files = Files.list(directory)) {
            return files.map(p -> p.getFileName().toString()).sorted().collect(Collectors.toList());
        }
    }

    @Test
    void extractsOnceByContentName(@TempDir Path temp) throws Exception {
        Path directory = temp.resolve("cache/wpapsk");
        Path file = extract(directory);
        assertEquals("wpapsk-1.0.0-" + entry().sha256.substring(0, 16) + ".so", file.getFileName().toString());
        assertEquals("rwx------", PosixFilePermissions.toString(Files.getPosixFilePermissions(directory)));
        assertEquals("r-x------", PosixFilePermissions.toString(Files.getPosixFilePermissions(file)));
        assertArrayEquals(LIBRARY, Files.readAllBytes(file));
        Object inode = Files.getAttribute(file, "unix:ino");
        assertEquals(file, extract(directory));
        assertEquals(inode, Files.getAttribute(file, "unix:ino"), "a good file is reused, not rewritten");
        assertEquals(List.of(file.getFileName().toString()), names(directory));
    }

    @Test
    void replacesAPlantedSymlinkAndWrongBytes(@TempDir Path temp) throws Exception {
        Path directory = temp.resolve("wpapsk");
        Files.createDirectory(directory, PosixFilePermissions.asFileAttribute(PosixFilePermissions.fromString("rwx------")));
        Path name = directory.resolve(entry().cacheName("1.0.0"));
        Path elsewhere = Files.write(temp.resolve("elsewhere.so"), LIBRARY);
        Files.createSymbolicLink(name, elsewhere);
        Path file = extract(directory);
        assertFalse(Files.isSymbolicLink(file));
        assertArrayEquals(LIBRARY, Files.readAllBytes(file));

        Files.delete(file);
        byte[] wrong = LIBRARY.clone();
        wrong[100] ^= 1;
        Files.write(name, wrong);
        assertArrayEquals(LIBRARY, Files.readAllBytes(extract(directory)));
        assertEquals(List.of(name.getFileName().toString()), names(directory));
    }

    @Test
    void refusesUnsafeDirectories(@TempDir Path temp) throws Exception {
        Path groupWritable = Files.createDirectory(temp.resolve("group"),
                PosixFilePermissions.asFileAttribute(PosixFilePermissions.fromString("rwx------")));
        Files.setPosixFilePermissions(groupWritable, PosixFilePermissions.fromString("rwxrwx---"));
        Path link = Files.createSymbolicLink(temp.resolve("link"), Files.createDirectory(temp.resolve("target"),
                PosixFilePermissions.asFileAttribute(PosixFilePermissions.fromString("rwx------"))));
        // The reason, not only the refusal: a link's own mode (0777 on Linux) would refuse it too.
        Map<Path, String> reasons = Map.of(groupWritable, "is writable by group or others (mode 770)",
                link, "is not a directory (or a symbolic link)");
        for (Map.Entry<Path, String> directory : reasons.entrySet()) {
            IOException e = assertThrows(IOException.class, () -> extract(directory.getKey()));
            assertEquals("not used: " + directory.getKey() + " " + directory.getValue(), e.getMessage());
        }
        assertEquals(List.of(), names(groupWritable), "a refused directory is left as it was");
        assertEquals("rwxrwx---", PosixFilePermissions.toString(Files.getPosixFilePermissions(groupWritable)));
    }

    /**
     * The copy's temporary name is created exclusively: a link planted at it (the name predicted
     * from a seeded generator) is neither followed nor replaced, and the copy is refused.
     */
    @Test
    void temporaryNameIsNeverFollowed(@TempDir Path temp) throws Exception {
        Path directory = Files.createDirectory(temp.resolve("wpapsk"),
                PosixFilePermissions.asFileAttribute(PosixFilePermissions.fromString("rwx------")));
        String name = entry().cacheName("1.0.0");
        Path decoy = Files.write(temp.resolve("decoy"), "decoy".getBytes("US-ASCII"));
        Files.createSymbolicLink(directory.resolve("." + name + "." + Long.toHexString(new Random(42).nextLong()) + ".tmp"), decoy);
        assertThrows(IOException.class, () -> extract(directory, -1, new Random(42)));
        assertEquals("decoy", new String(Files.readAllBytes(decoy), "US-ASCII"));
        assertFalse(Files.exists(directory.resolve(name), LinkOption.NOFOLLOW_LINKS));
    }

    /**
     * With the jar's CRC-32 known, a cached copy is checked by it, not its SHA-256: a damaged copy
     * (same size, still read-only) and one made writable are both replaced, a good one kept.
     */
    @Test
    void warmCheckByTheJarsCrc(@TempDir Path temp) throws Exception {
        Path directory = temp.resolve("wpapsk");
        long crc = crc32(LIBRARY);
        Path file = extract(directory, crc, new Random());
        Object inode = Files.getAttribute(file, "unix:ino");
        assertEquals(file, extract(directory, crc, new Random()));
        assertEquals(inode, Files.getAttribute(file, "unix:ino"), "a good file is reused");

        byte[] damaged = LIBRARY.clone();
        damaged[12345] ^= 0x10;
        Files.setPosixFilePermissions(file, PosixFilePermissions.fromString("rw-------"));
        Files.write(file, damaged);
        Files.setPosixFilePermissions(file, PosixFilePermissions.fromString("r-x------"));
        assertArrayEquals(LIBRARY, Files.readAllBytes(extract(directory, crc, new Random())));

        Files.setPosixFilePermissions(file, PosixFilePermissions.fromString("rwx------"));
        inode = Files.getAttribute(file, "unix:ino");
        assertEquals(file, extract(directory, crc, new Random()));
        assertFalse(inode.equals(Files.getAttribute(file, "unix:ino")), "a writable copy is replaced");
        assertEquals("r-x------", PosixFilePermissions.toString(Files.getPosixFilePermissions(file)));
        assertEquals(List.of(file.getFileName().toString()), names(directory));
    }

    @Test
    void racingThreadsLeaveOneFile(@TempDir Path temp) throws Exception {
        Path directory = temp.resolve("wpapsk");
        int threads = 16;
        CyclicBarrier start = new CyclicBarrier(threads);
        ExecutorService pool = Executors.newFixedThreadPool(threads);
        try {
            List<Future<Path>> results = new ArrayList<>();
            for (int i = 0; i < threads; i++) {
                results.add(pool.submit(() -> {
                    start.await();
                    return extract(directory);
                }));
            }
            for (Future<Path> result : results) {
                assertArrayEquals(LIBRARY, Files.readAllBytes(result.get()));
            }
        } finally {
            pool.shutdown();
        }
        assertEquals(1, names(directory).size(), names(directory).toString());
    }

    @Test
    void twoDifferentCopiesOfAResourceAreAnError(@TempDir Path temp) throws Exception {
        Path a = temp.resolve("a");
        Path b = temp.resolve("b");
        for (Path root : new Path[] {a, b}) {
            Files.createDirectories(root.resolve(LibraryIndex.RESOURCE_FOLDER));
        }
        String name = LibraryIndex.RESOURCE_FOLDER + "x";
        Files.write(a.resolve(name), new byte[] {1});
        Files.write(b.resolve(name), new byte[] {1});
        try (URLClassLoader same = new URLClassLoader(new URL[] {a.toUri().toURL(), b.toUri().toURL()}, null)) {
            assertArrayEquals(new byte[] {1}, LibraryIndex.readResource(same, name, null, null));
        }
        Files.write(b.resolve(name), new byte[] {2});
        try (URLClassLoader different = new URLClassLoader(new URL[] {a.toUri().toURL(), b.toUri().toURL()}, null)) {
            IOException e = assertThrows(IOException.class, () -> LibraryIndex.readResource(different, name, null, null));
            assertTrue(e.getMessage().contains("two different copies"), e.getMessage());
            // Where each was found, and nothing said of what the jar carries.
            assertTrue(e.getMessage().contains(a + "/") && e.getMessage().contains(b + "/"), e.getMessage());
            UnsatisfiedLinkError error = NativeLibraryLoader.failure("Linux", "amd64", "linux-x86_64",
                    "unknown (its index could not be read)", false, List.of(e));
            assertFalse(error.getMessage().contains("no libraries") || error.getMessage().contains("has no library for"),
                    error.getMessage());
        }
    }

    /**
     * The class path searched without the class loader: directories and jars in order, missing
     * entries skipped; a jar that would make the JDK look elsewhere (Class-Path, a jar index, a
     * multi-release jar with a versioned copy of the name) hands the search back to the class
     * loader (null); a multi-release jar without one is read like any other.
     */
    @ParameterizedTest(name = "{0} -> {1}")
    @CsvSource({
        "dir1:dir2,           1 2",
        "dir1:missing:plain,  1 3",
        "plain:dir1:plain,    3 1 3",
        "empty:dir2,          2",
        "notajar:dir1,        1",
        "dir1:classpath,      null",
        "multirelease:dir1,   5 1",
        "versioned:dir1,      null",
        "jarindex,            null",
    })
    void classPathCopies(String path, String expected, @TempDir Path temp) throws Exception {
        String name = LibraryIndex.RESOURCE_FOLDER + "x";
        for (int i = 1; i <= 2; i++) {
            Path file = temp.resolve("dir" + i).resolve(name);
            Files.createDirectories(file.getParent());
            Files.write(file, new byte[] {(byte) i});
        }
        Files.createDirectories(temp.resolve("empty"));
        Files.write(temp.resolve("notajar"), new byte[] {'n', 'o'});
        writeJar(temp.resolve("plain"), null, name, new byte[] {3});
        writeJar(temp.resolve("classpath"), "Class-Path: dir2/\r\n", name, new byte[] {4});
        writeJar(temp.resolve("multirelease"), "Multi-Release: true\r\n", name, new byte[] {5});
        writeJar(temp.resolve("versioned"), "Multi-Release: true\r\n", "META-INF/versions/9/" + name, new byte[] {7});
        writeJar(temp.resolve("jarindex"), null, "META-INF/INDEX.LIST", new byte[] {6});
        StringBuilder classPath = new StringBuilder();
        for (String element : path.split(":")) {
            classPath.append(classPath.length() == 0 ? "" : java.io.File.pathSeparator).append(temp.resolve(element));
        }
        List<byte[]> copies = LibraryIndex.readFromClassPath(classPath.toString(), name);
        String found = copies == null ? "null"
                : copies.stream().map(b -> b.length == 1 ? String.valueOf(b[0]) : "?").collect(Collectors.joining(" "));
        assertEquals(expected, found);
    }

    /** The jar's own CRC-32 of the library, read with the index: from the jar the index came from, of that file. */
    @Test
    void crcOfTheLibraryFromTheIndexsJar(@TempDir Path temp) throws Exception {
        String index = LibraryIndex.INDEX;
        String library = LibraryIndex.RESOURCE_FOLDER + "linux-x86_64/libwpapsk.so";
        Files.createDirectories(temp.resolve("dir").resolve(LibraryIndex.RESOURCE_FOLDER));
        Files.write(temp.resolve("dir").resolve(index), new byte[] {1});
        try (ZipOutputStream out = new ZipOutputStream(Files.newOutputStream(temp.resolve("a.jar")))) {
            out.putNextEntry(new ZipEntry(index));
            out.write(1);
            out.putNextEntry(new ZipEntry(library));
            out.write(LIBRARY);
        }
        long[] crc = {-1};
        List<String> where = new ArrayList<>();
        String path = temp.resolve("a.jar") + java.io.File.pathSeparator + temp.resolve("dir");
        assertEquals(2, LibraryIndex.readFromClassPath(path, index, where, library, crc).size());
        assertEquals(crc32(LIBRARY), crc[0]);
        assertEquals(List.of(temp.resolve("a.jar").toString(), temp.resolve("dir").toString()), where);
        crc[0] = -1;
        String reversed = temp.resolve("dir") + java.io.File.pathSeparator + temp.resolve("a.jar");
        LibraryIndex.readFromClassPath(reversed, index, new ArrayList<>(), library, crc);
        assertEquals(-1, crc[0], "the first copy came from a directory: no CRC");
    }

    private static void writeJar(Path jar, String attributes, String name, byte[] bytes) throws IOException {
        try (ZipOutputStream out = new ZipOutputStream(Files.newOutputStream(jar))) {
            out.putNextEntry(new ZipEntry("META-INF/MANIFEST.MF"));
            out.write(("Manifest-Version: 1.0\r\n" + (attributes == null ? "" : attributes) + "\r\n").getBytes("UTF-8"));
            out.putNextEntry(new ZipEntry(name));
            out.write(bytes);
        }
    }

    /** The index as the build writes it, and the lines it must refuse. */
    @ParameterizedTest(name = "{0}")
    @CsvSource(delimiter = '|', value = {
        "\\n# comment\\nversion=1.0.0\\nlinux-x86_64=libwpapsk.so 30536 SUM\\n| 1.0.0 linux-x86_64=libwpapsk.so 30536",
        "version=2.1-rc1\\r\\n\\r\\nwindows-x86 = wpapsk.dll  1  SUM\\r\\n| 2.1-rc1 windows-x86=wpapsk.dll 1",
        "version=1.0.0\\n| 1.0.0",
        "linux-x86_64=libwpapsk.so 30536 SUM\\n| error",
        "version=1.0.0\\nversion=1.0.1\\n| error",
        "version=1 0\\n| error",
        "version=1.0.0\\nlinux-x86_64=libwpapsk.so 30536 SUM\\nlinux-x86_64=libwpapsk.so 30536 SUM\\n| error",
        "version=1.0.0\\nlinux-x86_64=libwpapsk.so 30536\\n| error",
        "version=1.0.0\\nlinux-x86_64=../libwpapsk.so 30536 SUM\\n| error",
        "version=1.0.0\\nlinux-x86_64=libwpapsk.so -1 SUM\\n| error",
        "version=1.0.0\\nlinux\\u002dx86_64=libwpapsk.so 30536 SUM\\n| error",
        "version=1.0.0\\nlinux=libwpapsk.so 30536 SUM\\n| error",
        "version=1.0.0\\njust a line\\n| error",
    })
    void parseIndex(String text, String expected) throws Exception {
        String sum = "8f12b901d8e05deaaf1847752c54f7d625ee4c688816f63a7505a3532502ef56";
        byte[] bytes = text.replace("\\n", "\n").replace("\\r", "\r").replace("SUM", sum).getBytes("ISO-8859-1");
        if (expected.equals("error")) {
            assertThrows(IOException.class, () -> LibraryIndex.parse(bytes));
            return;
        }
        LibraryIndex index = LibraryIndex.parse(bytes);
        StringBuilder found = new StringBuilder(index.version);
        for (LibraryIndex.Entry entry : index.entries.values()) {
            assertEquals(sum, entry.sha256);
            found.append(' ').append(entry.key).append('=').append(entry.file).append(' ').append(entry.size);
        }
        assertEquals(expected, found.toString());
    }

    /** The permission bits the cache directory check reads, against what was set. */
    @ParameterizedTest(name = "{0}")
    @CsvSource({"rwx------, 700", "rwxrwx---, 770", "rwxr-x-w-, 752", "r-x------, 500"})
    void posixMode(String permissions, String octal, @TempDir Path temp) throws Exception {
        if (!Files.getFileStore(temp).supportsFileAttributeView("posix")) {
            return;
        }
        Path directory = Files.createDirectory(temp.resolve("d"));
        Files.setPosixFilePermissions(directory, PosixFilePermissions.fromString(permissions));
        assertEquals(Integer.parseInt(octal, 8), TrustedDirectory.posixMode(directory));
        Files.setPosixFilePermissions(directory, PosixFilePermissions.fromString("rwx------"));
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
        Path cache = NativeLibraryLoader.userCacheDirectory(System.getProperty("os.name"), System.getenv(),
                System.getProperty("user.home"));
        assertNotNull(cache);
        assertTrue(Files.isRegularFile(cache.resolve(LibraryIndex.read(getClass().getClassLoader(), null)
                .entries.get(System.getProperty("wpapsk.platform")).cacheName(LibraryIndex.read(
                        getClass().getClassLoader(), null).version)), LinkOption.NOFOLLOW_LINKS));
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
