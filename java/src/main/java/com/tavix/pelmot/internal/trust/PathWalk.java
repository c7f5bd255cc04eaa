// SPDX-License-Identifier: Apache-2.0
package com.tavix.pelmot.internal.trust;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.NoSuchFileException;
import java.nio.file.Path;
import java.util.ArrayDeque;
import java.util.Deque;

/**
 * A path followed name by name as the kernel follows it, each name read once ({@link FileEntry})
 * and each directory checked ({@link FileEntry#refusal(Path, boolean)}, as one on the way) before the next name is
 * looked up in it, so that what a checked directory holds can change afterwards only by the
 * user's or root's hand. A symbolic link on the way must be root's or the user's; its target's
 * names are walked in its place, from the root if it is absolute. {@code ..} is the physical
 * parent of the directory reached, read and checked again, as the kernel takes it (not the name
 * before it as written). What the walk reaches is a real path: no symbolic link in it, so nobody
 * can re-point it between the check and the use.
 */
public final class PathWalk {

    /** As the kernel allows (Linux's MAXSYMLINKS), so a loop of links ends. */
    public static final int MAX_LINKS = 40;

    private final boolean details;
    private Path directory;
    private FileEntry entry;
    private int links;
    /** How many of the names still to walk came from a link's target. */
    private int fromLinks;
    private Deque<Path> missing = new ArrayDeque<Path>();

    /** {@code details}: read each entry's owner's name and identity too ({@link FileEntry#read}). */
    public PathWalk(boolean details) {
        this.details = details;
    }

    /** The directory reached: a real path. */
    public Path directory() {
        return directory;
    }

    /** The entry of {@link #directory()}, as read and checked when it was entered. */
    public FileEntry entry() {
        return entry;
    }

    /** After {@link #receiving} found nothing: the names below {@link #directory()} to make, in order. */
    public Deque<Path> missing() {
        return missing;
    }

    /**
     * Walks to the directory {@code path} (absolute) that is to receive a file and returns its
     * real path, once it passes {@link FileEntry#refusal(Path, boolean)} as that directory (the
     * user's own, writable by nobody else) and is itself no symbolic link. Null when a name on the way, or the
     * directory itself, does not exist: {@link #directory()} is then the last directory reached
     * and {@link #missing()} the names below it, for the caller to make. A refusal is a {@link
     * Refused}; other faults as {@link #walk}.
     */
    public Path receiving(Path path) throws IOException {
        Path leaf = path.getFileName();
        boolean named = leaf != null && !leaf.toString().equals(".") && !leaf.toString().equals("..");
        missing = walk(named ? path.getParent() : path);
        if (!missing.isEmpty()) {
            if (named) {
                missing.addLast(leaf);
            }
            return null;
        }
        Path real = directory;
        FileEntry found = entry;
        if (named) {
            real = directory.resolve(leaf);
            found = FileEntry.read(real, details);
            if (found == null) {
                missing.addLast(leaf);
                return null;
            }
        }
        String refusal = found.directory ? found.refusal(real, true) : "is not a directory (or a symbolic link)";
        if (refusal != null) {
            throw Refused.of(real + " " + refusal);
        }
        return real;
    }

    /**
     * Walks {@code path} (absolute) from its root. Returns the names left when one does not exist,
     * that one first, for the caller to make (each of them a plain name); an empty deque when every
     * name was walked. A missing name in a link's target, or one followed by {@code .} or {@code
     * ..}, is a {@link NoSuchFileException}; a refusal is {@link Refused}; a name on the way that
     * is neither a directory nor a link, or a loop of links, an {@link IOException}.
     */
    public Deque<Path> walk(Path path) throws IOException {
        enter(path.getRoot());
        Deque<Path> names = new ArrayDeque<Path>();
        for (int i = 0; i < path.getNameCount(); i++) {
            names.addLast(path.getName(i));
        }
        while (!names.isEmpty()) {
            String name = names.peekFirst().toString();
            if (name.equals(".") || name.equals("..")) {
                taken(names);
                if (name.equals("..") && directory.getParent() != null) {
                    enter(directory.getParent());
                }
                continue;
            }
            Path next = directory.resolve(name);
            FileEntry found = FileEntry.read(next, details);
            if (found == null) {
                return missing(next, names);
            }
            taken(names);
            if (found.link) {
                follow(next, found, names);
            } else if (found.directory) {
                enter(next, found);
            } else {
                throw new IOException(next + " is not a directory");
            }
        }
        return names;
    }

    private void taken(Deque<Path> names) {
        names.removeFirst();
        if (fromLinks > 0) {
            fromLinks--;
        }
    }

    /** The names left at {@code next}, which does not exist, if they are the caller's to make. */
    private Deque<Path> missing(Path next, Deque<Path> names) throws NoSuchFileException {
        boolean plain = fromLinks == 0;
        for (Path name : names) {
            plain &= !name.toString().equals(".") && !name.toString().equals("..");
        }
        if (!plain) {
            throw new NoSuchFileException(next.toString());
        }
        return names;
    }

    private void follow(Path link, FileEntry found, Deque<Path> names) throws IOException {
        if (!found.trustedOwner) {
            throw Refused.of("the symbolic link " + link + " on its path " + FileEntry.belongsTo(found.uid, found.owner)
                    + ", who could point it elsewhere; name the directory without it");
        }
        if (++links > MAX_LINKS) {
            throw new IOException("too many symbolic links on its path");
        }
        Path target = Files.readSymbolicLink(link);
        for (int i = target.getNameCount() - 1; i >= 0; i--) {
            names.addFirst(target.getName(i));
        }
        fromLinks += target.getNameCount();
        if (target.isAbsolute()) {
            enter(target.getRoot());
        }
    }

    private void enter(Path next) throws IOException {
        FileEntry found = FileEntry.read(next, details);
        if (found == null) {
            throw new NoSuchFileException(next.toString());
        }
        if (!found.directory) {
            throw new IOException(next + " is not a directory");
        }
        enter(next, found);
    }

    private void enter(Path next, FileEntry found) throws IOException {
        String refusal = found.refusal(next, false);
        if (refusal != null) {
            throw Refused.of("the directory " + next + " on its path " + refusal);
        }
        directory = next;
        entry = found;
    }
}
