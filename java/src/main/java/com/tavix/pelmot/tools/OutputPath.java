// SPDX-License-Identifier: Apache-2.0
package com.tavix.pelmot.tools;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.InvalidPathException;
import java.nio.file.LinkOption;
import java.nio.file.NoSuchFileException;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.nio.file.attribute.BasicFileAttributes;
import java.nio.file.attribute.UserPrincipal;
import java.util.ArrayDeque;
import java.util.ArrayList;
import java.util.Deque;
import java.util.List;
import java.util.Map;

/**
 * FILE of {@code -o}, checked before anything is read or derived: the directory it goes into,
 * found by following its path the way the kernel does, one name at a time, and trusted only when
 * nobody but the user and root can change where that path leads.
 *
 * <p>Refused (exit 4): FILE that is a symbolic link, a directory, or anything else that is not a
 * regular file (a device, a FIFO, a socket); a symbolic link on the way that belongs to another
 * user (not root, not the user), who could point it elsewhere; and a directory on the way, from
 * {@code /} down to FILE's own, that belongs to another user, or that others can write and that is
 * not sticky, since they could rename its entries. A group-writable directory whose group bears
 * its owner's name is a user private group's, not shared. Each directory is checked before the
 * next name is looked up in it, so what a checked directory holds can change only by the user's
 * or root's hand. Where there are no POSIX attributes (Windows), only the symbolic links' owners
 * are compared with the user; directories are not checked.
 */
final class OutputPath {

    /** As the kernel allows (Linux's MAXSYMLINKS), so a loop of links ends. */
    private static final int MAX_LINKS = 40;

    /** FILE as given, for messages. */
    final String name;
    /** FILE's directory: its real path, no symbolic link in it. */
    final Path directory;
    final Path fileName;
    /** The directory's device and inode as checked; null where the platform has none. */
    final Object directoryKey;

    private OutputPath(String name, Path directory, Path fileName, Object directoryKey) {
        this.name = name;
        this.directory = directory;
        this.fileName = fileName;
        this.directoryKey = directoryKey;
    }

    /** What the rules need of one name on the path, read without following it. */
    static final class Entry {
        final boolean link;
        final boolean directory;
        final boolean regularFile;
        /** Root's or the user's. */
        final boolean trustedOwner;
        final String owner;
        /** The permission bits, -1 where there are none (Windows). */
        final int mode;
        /** Null where there is none, or it does not matter. */
        final String group;
        final Object key;

        Entry(boolean link, boolean directory, boolean regularFile, boolean trustedOwner, String owner, int mode,
                String group, Object key) {
            this.link = link;
            this.directory = directory;
            this.regularFile = regularFile;
            this.trustedOwner = trustedOwner;
            this.owner = owner;
            this.mode = mode;
            this.group = group;
            this.key = key;
        }

        /** The entry at {@code path}, or null when there is none; its owner and group are looked up only where a rule needs them. */
        static Entry read(Path path) throws IOException {
            try {
                if (WpaPsk.WINDOWS) {
                    BasicFileAttributes basic = Files.readAttributes(path, BasicFileAttributes.class, LinkOption.NOFOLLOW_LINKS);
                    String owner = null;
                    boolean trusted = true;
                    if (basic.isSymbolicLink()) {
                        UserPrincipal principal = Files.getOwner(path, LinkOption.NOFOLLOW_LINKS);
                        owner = principal.getName();
                        trusted = principal.equals(path.getFileSystem().getUserPrincipalLookupService()
                                .lookupPrincipalByName(System.getProperty("user.name")));
                    }
                    return new Entry(basic.isSymbolicLink(), basic.isDirectory(), basic.isRegularFile(), trusted, owner, -1,
                            null, basic.fileKey());
                }
                Map<String, Object> unix = Files.readAttributes(path, "unix:isSymbolicLink,isDirectory,isRegularFile,mode,uid,fileKey",
                        LinkOption.NOFOLLOW_LINKS);
                int uid = (Integer) unix.get("uid");
                int mode = (Integer) unix.get("mode") & 07777;
                boolean link = (Boolean) unix.get("isSymbolicLink");
                boolean directory = (Boolean) unix.get("isDirectory");
                String owner = ((UserPrincipal) Files.getAttribute(path, "unix:owner", LinkOption.NOFOLLOW_LINKS)).getName();
                String group = directory && (mode & 0022) != 0
                        ? ((UserPrincipal) Files.getAttribute(path, "unix:group", LinkOption.NOFOLLOW_LINKS)).getName() : null;
                return new Entry(link, directory, (Boolean) unix.get("isRegularFile"), uid == 0 || isUser(uid, owner),
                        owner, mode, group, unix.get("fileKey"));
            } catch (NoSuchFileException e) {
                return null;
            }
        }
    }

    /** The user's ID once found: Linux's {@code /proc/self} belongs to the process's effective user. */
    private static volatile Integer user;

    /**
     * Whether we are user {@code uid}, the owner {@code owner}: by {@code /proc/self}'s owner where
     * there is one; elsewhere JAAS's UnixSystem tells a named user's ID, and where it is not there
     * (a module path without jdk.security.auth) the owner's name must be {@code user.name}.
     */
    static boolean isUser(int uid, String owner) {
        Integer self = user;
        if (self == null) {
            try {
                self = (Integer) Files.getAttribute(Paths.get("/proc/self"), "unix:uid");
                user = self;
            } catch (IOException | RuntimeException e) {
                // no /proc
            }
        }
        if (self != null) {
            return self == uid;
        }
        try {
            Class<?> unix = Class.forName("com.sun.security.auth.module.UnixSystem");
            Object us = unix.getConstructor().newInstance();
            return unix.getMethod("getUsername").invoke(us) != null
                    && (Long) unix.getMethod("getUid").invoke(us) == uid;
        } catch (ReflectiveOperationException | LinkageError | RuntimeException e) {
            return owner.equals(System.getProperty("user.name"));
        }
    }

    /**
     * Why a directory of this owner and mode may not be on FILE's path, or null: its owner, unless
     * that is root or the user, can rename and replace any entry in it whatever its mode says; and,
     * unless it is sticky, so can everyone its "other" write bit or a group write bit lets in,
     * but for a user private group (named like the owner). No mode (-1): nothing to refuse.
     */
    static String directoryRefusal(boolean trustedOwner, String owner, int mode, String group) {
        if (!trustedOwner) {
            return "belongs to " + PrintableText.of(owner) + ", who could replace what the path leads to";
        }
        if (mode < 0) {
            return null;
        }
        boolean othersWrite = (mode & 0002) != 0 || ((mode & 0020) != 0 && !owner.equals(group));
        if (othersWrite && (mode & 01000) == 0) {
            return String.format("can be written by others (mode %04o, group %s) and is not sticky,", mode,
                    PrintableText.of(String.valueOf(group))) + " so they could replace what the path leads to";
        }
        return null;
    }

    /** FILE's path checked: its real directory, or the refusal, one line. */
    static OutputPath check(String name) throws Failure {
        Path target;
        try {
            target = Paths.get(name).toAbsolutePath();
        } catch (InvalidPathException e) {
            throw new Failure(Failure.BAD_USAGE, "cannot write " + PrintableText.of(name) + ": not a valid file name: "
                    + PrintableText.of(e.getReason()));
        }
        Path fileName = target.getFileName();
        if (fileName == null || fileName.toString().equals(".") || fileName.toString().equals("..")) {
            throw new Failure(Failure.NOT_WRITTEN, "cannot write " + PrintableText.of(name) + ": it is a directory");
        }
        try {
            return new Walk(name).toFile(target, fileName);
        } catch (IOException e) {
            throw new Failure(Failure.NOT_WRITTEN, "cannot write " + PrintableText.of(name) + ": " + Failure.reason(e));
        }
    }

    /** One walk down FILE's path. */
    private static final class Walk {
        private final String name;
        private Path directory;
        private Entry entered;
        private int links;

        Walk(String name) {
            this.name = name;
        }

        OutputPath toFile(Path target, Path fileName) throws IOException, Failure {
            enter(target.getRoot());
            Deque<Path> names = new ArrayDeque<Path>();
            for (Path part : target.getParent()) {
                names.add(part);
            }
            while (!names.isEmpty()) {
                String part = names.removeFirst().toString();
                if (part.equals("..")) {
                    // The physical parent, as the kernel takes it: of the directory reached, not of the name typed.
                    if (directory.getParent() != null) {
                        directory = directory.getParent();
                        entered = Entry.read(directory);
                    }
                } else if (!part.equals(".")) {
                    follow(directory.resolve(part), names);
                }
            }
            Entry file = Entry.read(directory.resolve(fileName));
            String shown = PrintableText.of(name);
            if (file != null && file.link) {
                throw new Failure(Failure.NOT_WRITTEN, "refusing to write " + shown + ": it is a symbolic link");
            }
            if (file != null && file.directory) {
                throw new Failure(Failure.NOT_WRITTEN, "cannot write " + shown + ": it is a directory");
            }
            if (file != null && !file.regularFile) {
                throw new Failure(Failure.NOT_WRITTEN, "refusing to write " + shown + ": it is not a regular file"
                        + " (a device, a FIFO or a socket), and only a regular file is replaced");
            }
            return new OutputPath(name, directory, fileName, entered.key);
        }

        /** One name in the directory reached: a directory to enter, or a symbolic link whose target is walked instead. */
        private void follow(Path next, Deque<Path> names) throws IOException, Failure {
            Entry entry = Entry.read(next);
            if (entry == null) {
                throw new NoSuchFileException(next.toString());
            }
            if (!entry.link) {
                if (!entry.directory) {
                    throw new Failure(Failure.NOT_WRITTEN, "cannot write " + PrintableText.of(name) + ": "
                            + PrintableText.of(next.toString()) + " is not a directory");
                }
                enter(next, entry);
                return;
            }
            if (!entry.trustedOwner) {
                throw new Failure(Failure.NOT_WRITTEN, "refusing to write " + PrintableText.of(name) + ": the symbolic link "
                        + PrintableText.of(next.toString()) + " on its path belongs to " + PrintableText.of(entry.owner)
                        + ", who could point it elsewhere; name the directory without it");
            }
            if (++links > MAX_LINKS) {
                throw new Failure(Failure.NOT_WRITTEN, "cannot write " + PrintableText.of(name)
                        + ": too many symbolic links on its path");
            }
            Path to = Files.readSymbolicLink(next);
            List<Path> parts = new ArrayList<Path>();
            for (Path part : to) {
                parts.add(part);
            }
            for (int i = parts.size() - 1; i >= 0; i--) {
                names.addFirst(parts.get(i));
            }
            if (to.isAbsolute()) {
                enter(to.getRoot());
            }
        }

        private void enter(Path root) throws IOException, Failure {
            Entry entry = Entry.read(root);
            if (entry == null) {
                throw new NoSuchFileException(root.toString());
            }
            enter(root, entry);
        }

        private void enter(Path next, Entry entry) throws Failure {
            String refusal = directoryRefusal(entry.trustedOwner, entry.owner, entry.mode, entry.group);
            if (refusal != null) {
                throw new Failure(Failure.NOT_WRITTEN, "refusing to write " + PrintableText.of(name) + ": the directory "
                        + PrintableText.of(next.toString()) + " on its path " + refusal);
            }
            directory = next;
            entered = entry;
        }
    }
}
