// SPDX-License-Identifier: Apache-2.0
package com.tavix.pelmot.internal.win32;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.attribute.PosixFilePermissions;
import org.junit.jupiter.api.Assumptions;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

/**
 * The trust rules for a cache directory and every directory above it, on POSIX fixtures: each
 * unsafe path is refused from its shape alone, naming the directory that failed.
 */
class TrustedDirectoryTest {

    private static final int NOBODY = 65534;

    /** The POSIX rules as a table: owner, mode, the user; "ok" or the start of the reason. */
    @ParameterizedTest(name = "{0}: uid {1} mode {2} for uid {3} -> {4}")
    @CsvSource({
        "cache,  1000,  0700, 1000, ok",
        "cache,  1000,  0755, 1000, ok",
        "cache,  1000,  0770, 1000, is writable by group or others (mode 770)",
        "cache,  1000,  0702, 1000, is writable by group or others (mode 702)",
        "cache,  1000,  1777, 1000, is writable by group or others (mode 1777)",
        "cache,  0,     0700, 1000, is owned by another user (uid 0)",
        "cache,  1000,  0700, 0,    is owned by another user (uid 1000)",
        "parent, 0,     0755, 1000, ok",
        "parent, 1000,  0700, 1000, ok",
        "parent, 0,     1777, 1000, ok",
        "parent, 0,     0777, 1000, is writable by group or others (mode 777) and is not a sticky directory of root's",
        "parent, 0,     0775, 1000, is writable by group or others (mode 775)",
        "parent, 1000,  1777, 1000, is writable by group or others (mode 1777)",
        "parent, 2000,  1777, 1000, is owned by another user (uid 2000)",
        "parent, 2000,  0755, 1000, is owned by another user (uid 2000)",
        "parent, 1000,  0755, 0,    is owned by another user (uid 1000)",
    })
    void posixRules(String which, int owner, String mode, int user, String expected) {
        int bits = Integer.parseInt(mode, 8);
        String refusal = which.equals("cache") ? TrustedDirectory.posixRefusal(owner, bits, user)
                : TrustedDirectory.posixParentRefusal(owner, bits, user);
        if (expected.equals("ok")) {
            assertNull(refusal);
        } else {
            assertTrue(refusal != null && refusal.startsWith(expected), String.valueOf(refusal));
        }
    }

    private static Path directory(Path path, int mode) throws IOException {
        Files.createDirectories(path);
        Files.setAttribute(path, "unix:mode", mode);
        return path;
    }

    private static void refused(Path cache, Path failing, String reason) {
        IOException e = assertThrows(IOException.class, () -> TrustedDirectory.prepare(cache));
        assertTrue(e.getMessage().startsWith("not used: ") && e.getMessage().contains(failing + " " + reason), e.getMessage());
    }

    /** Directories above the cache that another user could swap it under. */
    @Test
    void unsafeParentsAreRefused(@TempDir Path temp) throws Exception {
        Path group = directory(temp.resolve("group"), 0770);
        refused(group.resolve("cache/wpapsk"), group, "is writable by group or others (mode 770)");
        Path world = directory(temp.resolve("world"), 0777);
        refused(world.resolve("wpapsk"), world, "is writable by group or others (mode 777) and is not a sticky directory");
        assertFalse(Files.exists(world.resolve("wpapsk")), "nothing is made under a refused directory");
        Path others = directory(temp.resolve("others"), 0707);
        refused(directory(others.resolve("deep/er"), 0700).resolve("wpapsk"), others, "is writable by group or others");
    }

    /** /tmp-like: a sticky directory of root's may hold the cache, not a directory someone else owns inside it. */
    @Test
    void stickyDirectoriesOfRootsOnly(@TempDir Path temp) throws Exception {
        Path sticky = directory(temp.resolve("tmp"), 01777);
        Assumptions.assumeTrue((Integer) Files.getAttribute(sticky, "unix:uid") == 0, "needs root: the sticky directory must be root's");
        Path beside = TrustedDirectory.prepare(sticky.resolve("wpapsk"));
        assertEquals(sticky.resolve("wpapsk"), beside);
        Path other = directory(sticky.resolve("other"), 01777);
        Files.setAttribute(other, "unix:uid", NOBODY);
        refused(other.resolve("wpapsk"), other, "is owned by another user (uid " + NOBODY + ")");
        Path theirs = directory(sticky.resolve("theirs"), 0755);
        Files.setAttribute(theirs, "unix:uid", NOBODY);
        refused(theirs.resolve("cache/wpapsk"), theirs, "is owned by another user");
    }

    /** A ~/.cache that is a link: the rules hold for where it leads, and the real path is what is used. */
    @Test
    void linkedParentIsCheckedWhereItLeads(@TempDir Path temp) throws Exception {
        Path home = directory(temp.resolve("home"), 0700);
        Path world = directory(temp.resolve("shared"), 0777);
        Path target = directory(world.resolve("cache"), 0700);
        Files.createSymbolicLink(home.resolve(".cache"), target);
        refused(home.resolve(".cache/wpapsk"), world, "is writable by group or others (mode 777)");

        Path safe = directory(temp.resolve("safe/cache"), 0700);
        Files.delete(home.resolve(".cache"));
        Files.createSymbolicLink(home.resolve(".cache"), safe);
        assertEquals(safe.toRealPath().resolve("wpapsk"), TrustedDirectory.prepare(home.resolve(".cache/wpapsk")));
    }

    /** Root (sudo -E) keeping a user's XDG_CACHE_HOME: the user's directories are not root's to load from. */
    @Test
    void anotherUsersCacheIsRefused(@TempDir Path temp) throws Exception {
        Path home = directory(temp.resolve("home/user"), 0700);
        Path cache = directory(home.resolve(".cache/wpapsk"), 0700);
        Assumptions.assumeTrue((Integer) Files.getAttribute(home, "unix:uid") == 0, "needs root to give files to another user");
        for (Path path : new Path[] {home, home.resolve(".cache"), cache}) {
            Files.setAttribute(path, "unix:uid", NOBODY);
        }
        refused(cache, cache, "is owned by another user (uid " + NOBODY + ")");
        Files.setAttribute(cache, "unix:uid", 0);
        refused(cache, home.resolve(".cache"), "is owned by another user (uid " + NOBODY + ")");
    }

    /** Missing directories are made private whatever the umask, so the rules then hold for them. */
    @Test
    void createsMissingDirectoriesPrivate(@TempDir Path temp) throws Exception {
        Path cache = temp.resolve("a/b/wpapsk");
        assertEquals(cache, TrustedDirectory.prepare(cache));
        for (Path path : new Path[] {temp.resolve("a"), temp.resolve("a/b"), cache}) {
            assertEquals("rwx------", PosixFilePermissions.toString(Files.getPosixFilePermissions(path)), path.toString());
        }
    }
}
