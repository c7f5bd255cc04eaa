// SPDX-License-Identifier: Apache-2.0
package com.tavix.pelmot.internal.trust;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNull;

import java.nio.file.FileSystems;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.Path;
import java.util.Arrays;
import java.util.List;
import org.junit.jupiter.api.Assumptions;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

/**
 * One name as a single stat reads it (POSIX fixtures): its type from the mode's file type bits,
 * owner and mode, the owner's name and identity only when asked for, nothing for a missing name.
 */
class FileEntryTest {

    @TempDir
    static Path temp;

    @BeforeAll
    static void fixtures() throws Exception {
        if (!FileEntry.POSIX) {
            return;
        }
        Files.createDirectory(temp.resolve("dir"));
        Files.setAttribute(temp.resolve("dir"), "unix:mode", 01750);
        Files.write(temp.resolve("file"), new byte[] {1, 2, 3});
        Files.setAttribute(temp.resolve("file"), "unix:mode", 0640);
        Files.createSymbolicLink(temp.resolve("link"), temp.resolve("dir"));
        Files.createSymbolicLink(temp.resolve("dangling"), temp.resolve("none"));
        Process fifo = new ProcessBuilder("mkfifo", "-m", "0600", temp.resolve("fifo").toString()).inheritIO().start();
        assertEquals(0, fifo.waitFor(), "mkfifo");
    }

    /** link, directory, regular file, and the permission bits with the sticky bit, of the name itself. */
    @ParameterizedTest(name = "{0}")
    @CsvSource({
        "dir,      false, true,  false, 1750",
        "file,     false, false, true,  0640",
        "link,     true,  false, false, ",
        "dangling, true,  false, false, ",
        "fifo,     false, false, false, 0600",
    })
    void typeAndModeOfTheNameItself(String name, boolean link, boolean directory, boolean regularFile, String mode)
            throws Exception {
        Assumptions.assumeTrue(FileEntry.POSIX, "POSIX modes");
        Path path = temp.resolve(name);
        FileEntry entry = FileEntry.read(path, false);
        assertEquals(List.of(link, directory, regularFile), Arrays.asList(entry.link, entry.directory, entry.regularFile));
        int expected = mode != null ? Integer.parseInt(mode, 8)
                : (Integer) Files.getAttribute(path, "unix:mode", LinkOption.NOFOLLOW_LINKS) & 07777;
        assertEquals(expected, entry.mode, Integer.toOctalString(entry.mode));
        assertEquals(Files.getAttribute(path, "unix:uid", LinkOption.NOFOLLOW_LINKS), entry.uid);
        assertEquals(FileEntry.user(), entry.uid, "the fixtures are the user's");
        assertEquals(true, entry.trustedOwner);
        assertEquals(FileEntry.regularFile((Integer) Files.getAttribute(path, "unix:mode", LinkOption.NOFOLLOW_LINKS)),
                regularFile);
    }

    /** The owner's name and the identity (device and inode) are read only when asked for, from the same stat. */
    @Test
    void detailsOnlyWhenAskedFor() throws Exception {
        Assumptions.assumeTrue(FileEntry.POSIX, "POSIX modes");
        for (String name : new String[] {"dir", "link"}) {
            Path path = temp.resolve(name);
            FileEntry plain = FileEntry.read(path, false);
            assertNull(plain.owner, name);
            assertNull(plain.key, name);
            FileEntry detailed = FileEntry.read(path, true);
            assertEquals(Files.getOwner(path, LinkOption.NOFOLLOW_LINKS).getName(), detailed.owner, name);
            assertEquals(Files.getAttribute(path, "unix:fileKey", LinkOption.NOFOLLOW_LINKS), detailed.key, name);
        }
    }

    /** A name that is not there is no entry, through a dangling link too. */
    @Test
    void missingNamesAreNoEntry() throws Exception {
        Assumptions.assumeTrue(FileEntry.POSIX, "POSIX modes");
        assertNull(FileEntry.read(temp.resolve("none"), false));
        assertNull(FileEntry.read(temp.resolve("dangling/below"), true));
    }

    /** The shortcut for the JDK's own default file system gives what asking it gives. */
    @Test
    void posixAsTheFileSystemSays() {
        assertEquals(FileSystems.getDefault().supportedFileAttributeViews().contains("unix"), FileEntry.POSIX);
    }
}
