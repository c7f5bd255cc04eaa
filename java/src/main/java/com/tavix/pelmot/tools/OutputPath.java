// SPDX-License-Identifier: Apache-2.0
package com.tavix.pelmot.tools;

import com.tavix.pelmot.internal.trust.FileEntry;
import com.tavix.pelmot.internal.trust.PathWalk;
import com.tavix.pelmot.internal.trust.PrintableText;
import com.tavix.pelmot.internal.trust.Refused;
import java.io.IOException;
import java.nio.file.InvalidPathException;
import java.nio.file.NoSuchFileException;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.Deque;

/**
 * FILE of {@code -o}, checked before anything is read or derived: the directory it goes into,
 * found by following its path the way the kernel does ({@link PathWalk}), and trusted only when
 * nobody but the user and root can change where that path leads: every directory on it, FILE's
 * own included, and every symbolic link on the way passes the loader's rule ({@link
 * FileEntry#refusal(Path, boolean)}).
 *
 * <p>Refused (exit 4): FILE that is a symbolic link, a directory, or anything else that is not a
 * regular file (a device, a FIFO, a socket), and a path the rule refuses. A name the file system
 * cannot hold (longer than its limit, 255 bytes on Linux's) fails here too, when FILE is looked
 * up. Where there are no POSIX attributes (Windows), only the symbolic links' owners are compared
 * with the user; directories are not checked.
 */
final class OutputPath {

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
        String shown = PrintableText.of(name);
        if (fileName == null || fileName.toString().equals(".") || fileName.toString().equals("..")) {
            throw new Failure(Failure.NOT_WRITTEN, "cannot write " + shown + ": it is a directory");
        }
        try {
            PathWalk walk = new PathWalk(true);
            Deque<Path> missing = walk.walk(target.getParent());
            if (!missing.isEmpty()) {
                throw new NoSuchFileException(walk.directory().resolve(missing.peekFirst()).toString());
            }
            FileEntry file = FileEntry.read(walk.directory().resolve(fileName), false);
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
            return new OutputPath(name, walk.directory(), fileName, walk.entry().key);
        } catch (Refused e) {
            throw new Failure(Failure.NOT_WRITTEN, "refusing to write " + shown + ": " + PrintableText.of(e.getMessage()));
        } catch (IOException e) {
            throw new Failure(Failure.NOT_WRITTEN, "cannot write " + shown + ": " + Failure.reason(e));
        }
    }
}
