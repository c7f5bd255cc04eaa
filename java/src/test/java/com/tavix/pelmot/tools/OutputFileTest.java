// SPDX-License-Identifier: Apache-2.0
package com.tavix.pelmot.tools;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.Path;
import java.util.List;
import java.util.stream.Collectors;
import java.util.stream.Stream;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/**
 * Writing FILE through the directory {@link OutputPath} checked, with what a swap or a planted
 * name would leave between the steps put there by the test itself: the steps are separate calls.
 */
class OutputFileTest {

    private static final byte[] KEY = "F42C6FC52DF0EBEF9EBB4B90B38A5F902E83FE1B135A70E23AED762E9710A12E\n".getBytes();

    private static Path directory(Path path) throws IOException {
        Files.createDirectory(path);
        Files.setAttribute(path, "unix:mode", 0700);
        return path;
    }

    private static List<String> names(Path directory) throws IOException {
        try (Stream<Path> files = Files.list(directory)) {
            return files.map(p -> p.getFileName().toString()).sorted().collect(Collectors.toList());
        }
    }

    /**
     * The directory swapped for another between the check and the open: refused, and nothing is
     * written into either (the device and inode of the one opened are those checked).
     */
    @Test
    void directorySwappedAfterTheCheckIsRefused(@TempDir Path temp) throws Exception {
        Path checkedOne = directory(temp.resolve("out"));
        OutputPath checked = OutputPath.check(checkedOne.resolve("key").toString());
        Path moved = Files.move(checkedOne, temp.resolve("moved"));
        Path other = directory(temp.resolve("out"));
        Failure e = assertThrows(Failure.class, () -> OutputFile.open(checked).close());
        assertEquals(Failure.NOT_WRITTEN, e.status);
        assertEquals("refusing to write " + checkedOne.resolve("key") + ": its directory " + checkedOne
                + " was replaced while it was checked", e.getMessage());
        assertEquals(List.of(), names(moved));
        assertEquals(List.of(), names(other));
    }

    /** Once open, the directory is the one written, wherever its name goes meanwhile. */
    @Test
    void theDirectoryHeldOpenIsTheOneWritten(@TempDir Path temp) throws Exception {
        Path out = directory(temp.resolve("out"));
        try (OutputFile output = OutputFile.open(OutputPath.check(out.resolve("key").toString()))) {
            Path moved = Files.move(out, temp.resolve("moved"));
            Path other = directory(temp.resolve("out"));
            output.write(KEY);
            assertArrayEquals(KEY, Files.readAllBytes(moved.resolve("key")));
            assertEquals("rw-------", java.nio.file.attribute.PosixFilePermissions.toString(
                    Files.getPosixFilePermissions(moved.resolve("key"))));
            assertEquals(List.of("key"), names(moved));
            assertEquals(List.of(), names(other));
        }
    }

    /** FILE made a FIFO after the check: refused at the rename, the FIFO left as it is, no temporary file. */
    @Test
    void onlyARegularFileIsReplacedAtTheRenameToo(@TempDir Path temp) throws Exception {
        Path out = directory(temp.resolve("out"));
        Path key = out.resolve("key");
        try (OutputFile output = OutputFile.open(OutputPath.check(key.toString()))) {
            assertEquals(0, new ProcessBuilder("mkfifo", key.toString()).inheritIO().start().waitFor());
            Failure e = assertThrows(Failure.class, () -> output.write(KEY));
            assertEquals(Failure.NOT_WRITTEN, e.status);
            assertTrue(e.getMessage().startsWith("refusing to write " + key + ": it became something other than a regular file"),
                    e.getMessage());
        }
        assertTrue((Boolean) Files.getAttribute(key, "unix:isOther", LinkOption.NOFOLLOW_LINKS), "the FIFO was replaced");
        assertEquals(List.of("key"), names(out));
        assertFalse(Files.isRegularFile(key, LinkOption.NOFOLLOW_LINKS));
    }
}
