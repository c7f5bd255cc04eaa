// SPDX-License-Identifier: Apache-2.0
package com.tavix.pelmot.internal.win32;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.tavix.pelmot.internal.trust.FileEntry;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.Path;
import java.nio.file.attribute.PosixFilePermissions;
import java.security.MessageDigest;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.Random;
import java.util.concurrent.CyclicBarrier;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;
import java.util.stream.Collectors;
import java.util.stream.Stream;
import org.junit.jupiter.api.Assumptions;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/** The cache's files, on fixture bytes (not a library: only the file work is tested here). */
class CacheCopyTest {

    private static final byte[] LIBRARY = new Random(7).ints(20000, 0, 256).collect(
            () -> new java.io.ByteArrayOutputStream(), (o, i) -> o.write(i), (a, b) -> {}).toByteArray();

    private static LibraryIndex.Entry entry() throws Exception {
        return entry(LIBRARY);
    }

    private static LibraryIndex.Entry entry(byte[] library) throws Exception {
        String sha = CacheCopy.hex(MessageDigest.getInstance("SHA-256").digest(library));
        return new LibraryIndex.Entry("linux-x86_64", "libwpapsk.so", library.length, sha, crc32(library));
    }

    private static Path extract(Path directory) throws Exception {
        return extract(directory, new Random());
    }

    private static Path extract(Path directory, Random names) throws Exception {
        return extract(directory, LIBRARY, names);
    }

    private static Path extract(Path directory, byte[] library, Random names) throws Exception {
        return CacheCopy.extract(directory, "1.0.0", new CacheCopy.Library(entry(library), null, library), names);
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
        Map<Path, String> reasons = Map.of(groupWritable, "is writable by its group (mode 0770), so they could replace what"
                + " the path leads to; chmod g-w " + groupWritable + " fixes that",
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
        assertThrows(IOException.class, () -> extract(directory, new Random(42)));
        assertEquals("decoy", new String(Files.readAllBytes(decoy), "US-ASCII"));
        assertFalse(Files.exists(directory.resolve(name), LinkOption.NOFOLLOW_LINKS));
    }

    /**
     * A cached copy is checked by the index's CRC-32: a damaged copy (same size, still read-only)
     * and one made writable are both replaced, a good one kept.
     */
    @Test
    void warmCheckByTheIndexsCrc(@TempDir Path temp) throws Exception {
        Path directory = temp.resolve("wpapsk");
        Path file = extract(directory, new Random());
        Object inode = Files.getAttribute(file, "unix:ino");
        assertEquals(file, extract(directory, new Random()));
        assertEquals(inode, Files.getAttribute(file, "unix:ino"), "a good file is reused");

        byte[] damaged = LIBRARY.clone();
        damaged[12345] ^= 0x10;
        Files.setPosixFilePermissions(file, PosixFilePermissions.fromString("rw-------"));
        Files.write(file, damaged);
        Files.setPosixFilePermissions(file, PosixFilePermissions.fromString("r-x------"));
        assertArrayEquals(LIBRARY, Files.readAllBytes(extract(directory, new Random())));

        Files.setPosixFilePermissions(file, PosixFilePermissions.fromString("rwx------"));
        inode = Files.getAttribute(file, "unix:ino");
        assertEquals(file, extract(directory, new Random()));
        assertFalse(inode.equals(Files.getAttribute(file, "unix:ino")), "a writable copy is replaced");
        assertEquals("r-x------", PosixFilePermissions.toString(Files.getPosixFilePermissions(file)));
        assertEquals(List.of(file.getFileName().toString()), names(directory));
    }

    /**
     * The cached copy's size is checked, not only its CRC-32: a copy with four bytes more, chosen
     * so that its CRC-32 is the library's, read-only and the user's, is replaced.
     */
    @Test
    void aCopyOfTheRightCrcButAnotherSizeIsReplaced(@TempDir Path temp) throws Exception {
        Path directory = temp.resolve("wpapsk");
        Path file = extract(directory, new Random());
        byte[] longer = withCrcOf(LIBRARY);
        assertEquals(crc32(LIBRARY), crc32(longer));
        Files.setPosixFilePermissions(file, PosixFilePermissions.fromString("rw-------"));
        Files.write(file, longer);
        Files.setPosixFilePermissions(file, PosixFilePermissions.fromString("r-x------"));
        assertEquals(file, extract(directory, new Random()));
        assertArrayEquals(LIBRARY, Files.readAllBytes(file));
    }

    /**
     * {@code bytes} and four more, which make the CRC-32 of the whole that of {@code bytes}: the
     * table indices that lead to the wanted register are found backwards from it (each table
     * entry's top byte is unique), then the bytes that select them forwards.
     */
    private static byte[] withCrcOf(byte[] bytes) {
        int[] table = new int[256];
        int[] byTopByte = new int[256];
        for (int i = 0; i < 256; i++) {
            int c = i;
            for (int k = 0; k < 8; k++) {
                c = (c & 1) != 0 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
            }
            table[i] = c;
            byTopByte[c >>> 24] = i;
        }
        int register = ~(int) crc32(bytes);
        int[] index = new int[4];
        int wanted = register;
        for (int i = 3; i >= 0; i--) {
            index[i] = byTopByte[wanted >>> 24];
            wanted = (wanted ^ table[index[i]]) << 8;
        }
        byte[] longer = java.util.Arrays.copyOf(bytes, bytes.length + 4);
        for (int i = 0; i < 4; i++) {
            longer[bytes.length + i] = (byte) (register ^ index[i]);
            register = (register >>> 8) ^ table[index[i]];
        }
        return longer;
    }

    /**
     * A copy that is no regular file is never used, whatever it reads as: a character device at
     * the name (a copy of /dev/null, read-only and the user's), which reads as the bytes of an
     * empty library, is replaced by a file.
     */
    @Test
    void aCopyThatIsNoRegularFileIsReplaced(@TempDir Path temp) throws Exception {
        Assumptions.assumeTrue(FileEntry.user() == 0, "needs root to make a device node");
        byte[] empty = new byte[0];
        Path directory = temp.resolve("wpapsk");
        Path file = extract(directory, empty, new Random());
        Files.delete(file);
        Process mknod = new ProcessBuilder("mknod", "-m", "0400", file.toString(), "c", "1", "3").inheritIO().start();
        assertEquals(0, mknod.waitFor(), "mknod");
        assertEquals(file, extract(directory, empty, new Random()));
        assertTrue(Files.isRegularFile(file, LinkOption.NOFOLLOW_LINKS), "the device was used as the copy");
    }

    /**
     * A copy of another user's in the cache, the right bytes and read-only, is never reused: a
     * copy of the user's replaces it.
     */
    @Test
    void anotherUsersCopyIsReplaced(@TempDir Path temp) throws Exception {
        Path directory = temp.resolve("wpapsk");
        Path file = extract(directory, new Random());
        int user = FileEntry.user();
        Assumptions.assumeTrue(user == 0, "needs root to give a file to another user");
        Files.setAttribute(file, "unix:uid", 65534, LinkOption.NOFOLLOW_LINKS);
        Object inode = Files.getAttribute(file, "unix:ino");
        assertEquals(file, extract(directory, new Random()));
        assertNotEquals(inode, Files.getAttribute(file, "unix:ino"), "another user's copy was reused");
        assertEquals(user, Files.getAttribute(file, "unix:uid", LinkOption.NOFOLLOW_LINKS));
        assertArrayEquals(LIBRARY, Files.readAllBytes(file));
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
}
