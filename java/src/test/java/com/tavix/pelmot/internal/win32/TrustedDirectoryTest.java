// SPDX-License-Identifier: Apache-2.0
package com.tavix.pelmot.internal.win32;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.tavix.pelmot.internal.trust.FileEntry;
import java.io.IOException;
import java.io.InputStream;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.nio.file.attribute.PosixFilePermissions;
import org.junit.jupiter.api.Assumptions;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

/**
 * The trust rules for a cache directory and every directory above it ({@code DirectoryRuleTest}
 * holds the rule as a table), on POSIX fixtures: each unsafe path is refused from its shape alone,
 * naming the directory that failed.
 */
class TrustedDirectoryTest {

    private static final int NOBODY = 65534;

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
        refused(group.resolve("cache/wpapsk"), group, "on its path is writable by its group (mode 0770)");
        Path world = directory(temp.resolve("world"), 0777);
        refused(world.resolve("wpapsk"), world, "on its path is writable by its group and others (mode 0777) and is not a sticky"
                + " directory of root's, so they could replace what the path leads to; chmod go-w " + world + " fixes that");
        assertFalse(Files.exists(world.resolve("wpapsk")), "nothing is made under a refused directory");
        Path others = directory(temp.resolve("others"), 0707);
        refused(directory(others.resolve("deep/er"), 0700).resolve("wpapsk"), others, "on its path is writable by others");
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
        refused(other.resolve("wpapsk"), other, "on its path belongs to another user (uid " + NOBODY + ")");
        Path theirs = directory(sticky.resolve("theirs"), 0755);
        Files.setAttribute(theirs, "unix:uid", NOBODY);
        refused(theirs.resolve("cache/wpapsk"), theirs, "on its path belongs to another user");
    }

    /** A ~/.cache that is a link: the rules hold for where it leads, and the real path is what is used. */
    @Test
    void linkedParentIsCheckedWhereItLeads(@TempDir Path temp) throws Exception {
        Path home = directory(temp.resolve("home"), 0700);
        Path world = directory(temp.resolve("shared"), 0777);
        Path target = directory(world.resolve("cache"), 0700);
        Files.createSymbolicLink(home.resolve(".cache"), target);
        refused(home.resolve(".cache/wpapsk"), world, "on its path is writable by its group and others (mode 0777)");

        Path safe = directory(temp.resolve("safe/cache"), 0700);
        Files.delete(home.resolve(".cache"));
        Files.createSymbolicLink(home.resolve(".cache"), safe);
        assertEquals(safe.toRealPath().resolve("wpapsk"), TrustedDirectory.prepare(home.resolve(".cache/wpapsk")));
    }

    /**
     * Root (sudo -E) keeping a user's XDG_CACHE_HOME: the user's directories are not root's to
     * load from. The first of them on the way down is named, the cache itself last.
     */
    @Test
    void anotherUsersCacheIsRefused(@TempDir Path temp) throws Exception {
        Path home = directory(temp.resolve("home/user"), 0700);
        Path cache = directory(home.resolve(".cache/wpapsk"), 0700);
        Assumptions.assumeTrue((Integer) Files.getAttribute(home, "unix:uid") == 0, "needs root to give files to another user");
        Path[] theirs = {home, home.resolve(".cache"), cache};
        for (Path path : theirs) {
            Files.setAttribute(path, "unix:uid", NOBODY);
        }
        for (Path path : theirs) {
            refused(cache, path, (path == cache ? "" : "on its path ") + "belongs to another user (uid " + NOBODY + ")");
            Files.setAttribute(path, "unix:uid", 0);
        }
        assertEquals(cache, TrustedDirectory.prepare(cache));
    }

    /**
     * What another process may put at a name between two of the loader's mkdir calls, so that the
     * mkdir finds it taken: a link (to a directory the rules would pass), another user's
     * directory, one of the user's that is not private, a file. It is refused, and nothing is made
     * through it.
     */
    @ParameterizedTest(name = "{0}")
    @CsvSource({
        "link,          is not a directory (or a symbolic link)",
        "theirs,        belongs to another user (uid 65534)",
        "open,          'has mode 755, not 700'",
        "file,          is not a directory (or a symbolic link)",
    })
    void plantedBetweenMkdirsIsRefused(String planted, String reason, @TempDir Path temp) throws Exception {
        Path base = directory(temp.resolve("base"), 0700);
        Path elsewhere = directory(temp.resolve("elsewhere"), 0700);
        Path missing = base.resolve("missing");
        if (planted.equals("link")) {
            Files.createSymbolicLink(missing, elsewhere);
        } else if (planted.equals("file")) {
            Files.write(missing, new byte[] {1});
        } else {
            directory(missing, planted.equals("open") ? 0755 : 0700);
        }
        if (planted.equals("theirs")) {
            Assumptions.assumeTrue(FileEntry.user() == 0, "needs root to give a directory to another user");
            Files.setAttribute(missing, "unix:uid", NOBODY);
        }
        IOException e = assertThrows(IOException.class, () -> TrustedDirectory.create(base, missing.resolve("cache/wpapsk")));
        assertEquals("not used: " + missing + " " + reason + ", so it is not the directory the loader made", e.getMessage());
        assertEquals(0, Files.list(elsewhere).count(), "something was made through the link");
        if (!planted.equals("file")) {
            assertFalse(Files.exists(missing.resolve("cache"), LinkOption.NOFOLLOW_LINKS), "something was made in it");
        }
    }

    /**
     * The same check in a process of another user (nobody), for whom a directory of root's, mode
     * 0700, is not the one it made: as root, accepting root's directory there could not be told
     * from the rule. The loader's classes run in a child JVM under setpriv, from copies nobody can
     * read.
     */
    @Test
    void rootsDirectoryAtTheNameIsRefusedToAnotherUser(@TempDir Path temp) throws Exception {
        Path setpriv = Paths.get("/usr/bin/setpriv");
        Assumptions.assumeTrue(FileEntry.user() == 0 && Files.isExecutable(setpriv), "needs root and setpriv, to run as nobody");
        Files.setAttribute(temp, "unix:mode", 0755);
        Path jar = Files.copy(Paths.get(System.getProperty("wpapsk.jar")), temp.resolve("wpapsk.jar"));
        String probe = MadeDirectoryProbe.class.getName().replace('.', '/') + ".class";
        Path classes = temp.resolve("classes");
        Files.createDirectories(classes.resolve(probe).getParent());
        try (InputStream in = MadeDirectoryProbe.class.getClassLoader().getResourceAsStream(probe)) {
            Files.copy(in, classes.resolve(probe));
        }
        run("chmod", "-R", "a+rX", temp.toString());
        Path base = directory(temp.resolve("base"), 0700);
        Files.setAttribute(base, "unix:uid", NOBODY);
        Path roots = directory(base.resolve("missing"), 0700);
        Process child = new ProcessBuilder(setpriv.toString(), "--reuid=" + NOBODY, "--regid=" + NOBODY, "--clear-groups",
                Paths.get(System.getProperty("java.home"), "bin", "java").toString(), "-cp", jar + ":" + classes,
                MadeDirectoryProbe.class.getName(), base.toString(), roots.resolve("cache/wpapsk").toString())
                .redirectErrorStream(true).start();
        String output = new String(child.getInputStream().readAllBytes()).trim();
        assertEquals(0, child.waitFor(), output);
        assertEquals("not used: " + roots + " belongs to another user (uid 0), so it is not the directory the loader made", output);
        assertFalse(Files.exists(roots.resolve("cache")), "something was made in it");
    }

    private static void run(String... command) throws Exception {
        assertEquals(0, new ProcessBuilder(command).inheritIO().start().waitFor(), String.join(" ", command));
    }

    /**
     * Symbolic links on the way to the cache: another user's is refused even in a sticky directory
     * of root's and pointing at a directory of the user's, and nothing is made where it leads, also
     * once the cache exists there; root's (the user's, here) is followed, unless a directory that
     * others can change holds it.
     */
    @Test
    void linksOnThePathMustBeTheirsToTrust(@TempDir Path temp) throws Exception {
        Path sticky = directory(temp.resolve("tmp"), 01777);
        Assumptions.assumeTrue(FileEntry.user() == 0, "needs root to give a link to another user");
        Path target = directory(temp.resolve("target"), 0700);
        Path theirs = Files.createSymbolicLink(sticky.resolve("theirs"), target);
        Files.setAttribute(theirs, "unix:uid", NOBODY, LinkOption.NOFOLLOW_LINKS);
        String reason = "on its path belongs to another user (uid " + NOBODY + "), who could point it elsewhere";
        refused(theirs.resolve("cache/wpapsk"), theirs, reason);
        assertFalse(Files.exists(target.resolve("cache")), "made where another user's link leads");

        Path ours = Files.createSymbolicLink(sticky.resolve("ours"), target);
        assertEquals(target.resolve("cache/wpapsk"), TrustedDirectory.prepare(ours.resolve("cache/wpapsk")));
        refused(theirs.resolve("cache/wpapsk"), theirs, reason);

        Path world = directory(temp.resolve("world"), 0777);
        Path held = Files.createSymbolicLink(world.resolve("held"), target);
        refused(held.resolve("cache/wpapsk"), world, "on its path is writable by its group and others (mode 0777)");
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
}
