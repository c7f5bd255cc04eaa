// SPDX-License-Identifier: Apache-2.0
package com.tavix.pelmot.tools;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.IOException;
import java.net.StandardProtocolFamily;
import java.net.UnixDomainSocketAddress;
import java.nio.channels.ServerSocketChannel;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.nio.file.StandardCopyOption;
import java.util.concurrent.atomic.AtomicBoolean;
import java.util.concurrent.atomic.AtomicReference;
import org.junit.jupiter.api.Assumptions;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

/**
 * FILE's path as {@code -o} checks it, on one fixture tree whose every shape is what another user
 * (uid 65534, nobody) could leave on the way: their symbolic links, their directories, directories
 * they may write (planted as root, who may give files away); and the rule for one directory as a
 * table.
 */
class OutputPathTest {

    private static final int NOBODY = 65534;

    @TempDir
    static Path temp;
    static Path tree;

    private static Path directory(String name, int mode, int owner, int group) throws IOException {
        Path path = Files.createDirectories(tree.resolve(name));
        Files.setAttribute(path, "unix:mode", mode);
        Files.setAttribute(path, "unix:uid", owner);
        Files.setAttribute(path, "unix:gid", group);
        return path;
    }

    private static void link(String name, String target, int owner) throws IOException {
        Path link = Files.createSymbolicLink(tree.resolve(name), Paths.get(target.replace("$T", tree.toString())));
        Files.setAttribute(link, "unix:uid", owner, LinkOption.NOFOLLOW_LINKS);
    }

    private static void run(String... command) throws Exception {
        assertEquals(0, new ProcessBuilder(command).inheritIO().start().waitFor(), String.join(" ", command));
    }

    private static boolean root() throws IOException {
        return (Integer) Files.getAttribute(Paths.get("/proc/self"), "unix:uid") == 0;
    }

    @BeforeAll
    static void plant() throws Exception {
        if (!root()) {
            return;
        }
        tree = Files.createDirectory(temp.resolve("t"));
        Files.setAttribute(tree, "unix:mode", 0755);
        directory("own", 0700, 0, 0);
        directory("D", 0755, 0, 0);
        directory("sticky", 01777, 0, 0);
        link("sticky/theirs", "$T/D", NOBODY);
        link("sticky/roots", "$T/D", 0);
        directory("sticky/n", 0755, NOBODY, NOBODY);
        link("sticky/n/l", "$T/D", NOBODY);
        directory("world", 0777, 0, 0);
        directory("world/sub", 0700, 0, 0);
        link("own/through_world", "$T/world/sub", 0);
        link("own/up", "../D", 0);
        link("own/loop_a", "loop_b", 0);
        link("own/loop_b", "loop_a", 0);
        directory("theirs", 0755, NOBODY, NOBODY);
        directory("theirs/sub", 0700, 0, 0);
        directory("private_group", 0775, 0, 0);  // group root, named like its owner
        directory("y/sub", 0755, 0, 0);
        directory("x", 0755, 0, 0);
        link("x/ly", "../y/sub", 0);
        directory("shared_group", 0775, 0, NOBODY);
        directory("sticky_group", 01775, 0, NOBODY);
        Files.write(tree.resolve("own/file"), new byte[] {1});
        Files.createSymbolicLink(tree.resolve("own/link"), tree.resolve("own/file"));
        run("mkfifo", tree.resolve("own/fifo").toString());
        run("mknod", tree.resolve("own/null").toString(), "c", "1", "3");
        ServerSocketChannel socket = ServerSocketChannel.open(StandardProtocolFamily.UNIX);
        socket.bind(UnixDomainSocketAddress.of(tree.resolve("own/socket")));
        socket.close();
    }

    private static String owner(int uid) throws IOException {
        Path probe = Files.createTempFile(temp, "owner", "");
        Files.setAttribute(probe, "unix:uid", uid);
        return Files.getOwner(probe).getName();
    }

    /** FILE below the tree ($T), and where it goes ($T/...) or the start of its one-line refusal. */
    @ParameterizedTest(name = "{0}")
    @CsvSource(delimiter = '|', value = {
        "own directory            | own/key                  | $T/own",
        "root's link in /tmp      | sticky/roots/key         | $T/D",
        "relative link up         | own/up/key               | $T/D",
        "another user's link      | sticky/theirs/key        | refusing to write $F: the symbolic link $T/sticky/theirs on its path belongs to $N (uid 65534), who could point it elsewhere; name the directory without it",
        "link in their directory  | sticky/n/l/key           | refusing to write $F: the directory $T/sticky/n on its path belongs to $N (uid 65534), who could replace what the path leads to",
        "their directory above    | theirs/sub/key           | refusing to write $F: the directory $T/theirs on its path belongs to $N",
        "writable directory above | world/sub/key            | refusing to write $F: the directory $T/world on its path is writable by its group and others (mode 0777) and is not a sticky directory of root's, so they could replace what the path leads to; chmod go-w $T/world fixes that",
        "link into it             | own/through_world/key    | refusing to write $F: the directory $T/world on its path is writable by its group and others",
        "group not the owner's    | shared_group/key         | refusing to write $F: the directory $T/shared_group on its path is writable by its group (mode 0775)",
        "group named as the owner | private_group/key        | refusing to write $F: the directory $T/private_group on its path is writable by its group (mode 0775)",
        "sticky, group-writable   | sticky_group/key         | $T/sticky_group",
        "link, then ..            | x/ly/../key              | $T/y",
        "directory, then ..       | y/sub/../key             | $T/y",
        "loop of links            | own/loop_a/key           | cannot write $F: too many symbolic links on its path",
        "missing directory        | own/none/key             | cannot write $F: no such file or directory: $T/own/none",
        "a file on the way        | own/file/key             | cannot write $F: $T/own/file is not a directory",
        "FILE a link              | own/link                 | refusing to write $F: it is a symbolic link",
        "FILE a directory         | own                      | cannot write $F: it is a directory",
        "FILE a FIFO              | own/fifo                 | refusing to write $F: it is not a regular file",
        "FILE a device            | own/null                 | refusing to write $F: it is not a regular file",
        "FILE a socket            | own/socket               | refusing to write $F: it is not a regular file",
    })
    void pathShapes(String shape, String file, String expected) throws Exception {
        Assumptions.assumeTrue(root(), "needs root, to give files to another user");
        String name = tree.resolve(file).toString();
        String wanted = expected.replace("$F", name).replace("$T", tree.toString()).replace("$N", owner(NOBODY));
        if (!wanted.startsWith("refusing") && !wanted.startsWith("cannot")) {
            OutputPath checked = OutputPath.check(name);
            assertEquals(Paths.get(wanted), checked.directory);
            assertEquals(Files.getAttribute(checked.directory, "unix:fileKey"), checked.directoryKey);
            return;
        }
        Failure e = assertThrows(Failure.class, () -> OutputPath.check(name));
        assertEquals(Failure.NOT_WRITTEN, e.status);
        assertTrue(e.getMessage().startsWith(wanted), e.getMessage());
        assertEquals(-1, e.getMessage().indexOf('\n'), "one line");
    }

    /** What a refusal repeats of FILE is escaped as the prompt escapes an SSID: no byte of it drives the terminal. */
    @Test
    void theNameIsEchoedEscaped() throws Exception {
        Assumptions.assumeTrue(root(), "needs the fixture tree, planted as root");
        String name = tree.resolve("own/\u001b]0;owned\u0007\u001b[2J/key").toString();
        Failure e = assertThrows(Failure.class, () -> OutputPath.check(name));
        String shown = tree.resolve("own").toString() + "/\\x1b]0;owned\\x07\\x1b[2J";
        assertEquals("cannot write " + shown + "/key: no such file or directory: " + shown, e.getMessage());
    }

    /**
     * A link on the path swapped, over and over, between one of nobody's and one of root's (each
     * rename atomic), while FILE through it is checked: every refusal names the owner it was
     * decided on, nobody, never root (the owner's name read apart from the uid named root in the
     * review's runs).
     */
    @Test
    void aRefusalNamesTheOwnerItWasDecidedOn() throws Exception {
        Assumptions.assumeTrue(root(), "needs root, to give links to another user");
        Path swapped = directory("swapped", 0755, 0, 0);
        Path link = swapped.resolve("l");
        String name = link.resolve("key").toString();
        String expected = "refusing to write " + name + ": the symbolic link " + link + " on its path belongs to "
                + owner(NOBODY) + " (uid 65534), who could point it elsewhere; name the directory without it";
        AtomicBoolean done = new AtomicBoolean();
        AtomicReference<Exception> failed = new AtomicReference<>();
        Thread swapper = new Thread(() -> {
            try {
                for (int i = 0; !done.get(); i++) {
                    Path next = swapped.resolve("next");
                    Files.deleteIfExists(next);
                    Files.createSymbolicLink(next, tree.resolve("D"));
                    Files.setAttribute(next, "unix:uid", i % 2 == 0 ? NOBODY : 0, LinkOption.NOFOLLOW_LINKS);
                    Files.move(next, link, StandardCopyOption.ATOMIC_MOVE);
                }
            } catch (Exception e) {
                failed.set(e);
            }
        });
        link("swapped/l", "$T/D", 0);
        swapper.start();
        int refusals = 0;
        try {
            for (int i = 0; i < 4000; i++) {
                try {
                    OutputPath.check(name);
                } catch (Failure e) {
                    assertEquals(expected, e.getMessage());
                    refusals++;
                }
            }
        } finally {
            done.set(true);
            swapper.join();
        }
        assertNull(failed.get());
        assertTrue(refusals > 0, "the check never met nobody's link");
    }
}
