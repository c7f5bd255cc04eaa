// SPDX-License-Identifier: Apache-2.0
package com.tavix.pelmot.tools;

import com.tavix.pelmot.internal.trust.PrintableText;
import java.io.Closeable;
import java.io.IOException;
import java.nio.ByteBuffer;
import java.nio.channels.FileChannel;
import java.nio.channels.SeekableByteChannel;
import java.nio.file.DirectoryStream;
import java.nio.file.FileAlreadyExistsException;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.NoSuchFileException;
import java.nio.file.OpenOption;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.nio.file.SecureDirectoryStream;
import java.nio.file.StandardCopyOption;
import java.nio.file.StandardOpenOption;
import java.nio.file.attribute.BasicFileAttributeView;
import java.nio.file.attribute.BasicFileAttributes;
import java.nio.file.attribute.FileAttribute;
import java.nio.file.attribute.PosixFilePermissions;
import java.security.SecureRandom;
import java.util.Arrays;
import java.util.Collections;
import java.util.HashSet;
import java.util.Set;

/**
 * FILE holds a secret-equivalent: written owner-only into a temporary file beside it, forced to
 * disk and renamed over it, and the directory forced to disk after, so a reader sees the old file
 * or the whole new one, a failure leaves the old one as it was, and the new name outlives a crash
 * right after exit 0.
 *
 * <p>The key goes only through the channel that created the temporary file ({@code CREATE_NEW}
 * with mode 0600 in one call), never through a name opened again. On POSIX the directory that
 * {@link OutputPath} checked is opened once, its device and inode compared with the checked ones,
 * and the file is created, renamed and removed relative to it ({@link SecureDirectoryStream}:
 * openat, renameat, unlinkat), so the directory checked is the one written; a directory that
 * cannot be opened (mode 0300, say) is refused rather than written by name. The rename still goes
 * by names in that directory; they stay ours because nobody else can change its entries (the rules
 * of {@link OutputPath}). Only a missing FILE or a regular file is replaced, checked again through
 * the directory just before the rename. The temporary file is removed on every exit path the JVM
 * runs code on: failures here, and a shutdown hook for Ctrl-C and the other signals the JVM ends
 * with its hooks (SIGTERM, SIGHUP).
 */
final class OutputFile implements Closeable {
    private static final FileAttribute<?>[] OWNER_ONLY = WpaPsk.WINDOWS
            ? new FileAttribute<?>[0]
            : new FileAttribute<?>[] {PosixFilePermissions.asFileAttribute(PosixFilePermissions.fromString("rw-------"))};

    final OutputPath path;
    /** FILE's directory, held open; null on Windows, where the platform has no such handle: names then. */
    final SecureDirectoryStream<Path> opened;
    private final Thread hook = new Thread(this::removeTemporary, "wpa-psk: remove the temporary file");
    /** The temporary file's name while it exists, ours and not yet renamed. */
    private Path temporary;
    /** Set once the file is renamed, removed or the JVM shuts down: nothing may be created or renamed. */
    private boolean finished;

    private OutputFile(OutputPath path, SecureDirectoryStream<Path> opened) {
        this.path = path;
        this.opened = opened;
    }

    /** FILE's directory as {@link OutputPath#check} found it, held open; or the refusal, one line. */
    static OutputFile open(OutputPath path) throws Failure {
        if (WpaPsk.WINDOWS) {
            return new OutputFile(path, null);
        }
        String shown = PrintableText.of(path.name);
        String directory = PrintableText.of(path.directory.toString());
        DirectoryStream<Path> stream;
        try {
            stream = Files.newDirectoryStream(path.directory);
        } catch (IOException e) {
            throw new Failure(Failure.NOT_WRITTEN, "refusing to write " + shown + ": its directory " + directory
                    + " cannot be opened (" + Failure.reason(e) + "), and FILE is written only through its directory held open");
        }
        boolean kept = false;
        try {
            if (!(stream instanceof SecureDirectoryStream)) {
                throw new Failure(Failure.NOT_WRITTEN, "refusing to write " + shown + ": this JVM cannot hold its directory"
                        + " open (no SecureDirectoryStream), and FILE is written only through its directory held open");
            }
            @SuppressWarnings("unchecked")  // a stream of Files.newDirectoryStream(Path) yields paths
            SecureDirectoryStream<Path> secure = (SecureDirectoryStream<Path>) stream;
            Object key = secure.getFileAttributeView(BasicFileAttributeView.class).readAttributes().fileKey();
            if (key == null || !key.equals(path.directoryKey)) {
                throw new Failure(Failure.NOT_WRITTEN, "refusing to write " + shown + ": its directory " + directory
                        + " was replaced while it was checked");
            }
            kept = true;
            return new OutputFile(path, secure);
        } catch (IOException e) {
            throw new Failure(Failure.NOT_WRITTEN, "cannot write " + shown + ": " + Failure.reason(e));
        } finally {
            if (!kept) {
                close(stream);
            }
        }
    }

    void write(byte[] content) throws Failure {
        String shown = PrintableText.of(path.name);
        try {
            Runtime.getRuntime().addShutdownHook(hook);
        } catch (IllegalStateException e) {
            throw new Failure(Failure.NOT_WRITTEN, "cannot write " + shown + ": the JVM is shutting down");
        }
        try {
            try (SeekableByteChannel channel = createTemporary()) {
                ByteBuffer bytes = ByteBuffer.wrap(content);
                while (bytes.hasRemaining()) {
                    channel.write(bytes);
                }
                if (!(channel instanceof FileChannel)) {
                    throw new IOException("the file cannot be forced to disk");
                }
                ((FileChannel) channel).force(true);
            }
            synchronized (this) {
                if (finished) {
                    throw new IOException("stopped before it was renamed into place");
                }
                refuseIfNotRegular();
                if (opened != null) {
                    opened.move(temporary, opened, path.fileName);
                } else {
                    Files.move(path.directory.resolve(temporary), path.directory.resolve(path.fileName),
                            StandardCopyOption.ATOMIC_MOVE);
                }
                temporary = null;
                finished = true;
            }
        } catch (IOException e) {
            throw new Failure(Failure.NOT_WRITTEN, "cannot write " + shown + ": " + Failure.reason(e));
        } finally {
            removeTemporary();
            try {
                Runtime.getRuntime().removeShutdownHook(hook);
            } catch (IllegalStateException e) {
                // shutting down already: the hook has run or runs, and finds nothing left to do
            }
        }
        try {
            syncDirectory();
        } catch (IOException e) {
            throw new Failure(Failure.NOT_WRITTEN, "cannot write " + shown + ": it was replaced, but its directory could"
                    + " not be forced to disk, so the new name may not outlive a crash: " + Failure.reason(e));
        }
    }

    /** FILE as it is now, not following a link: it must be missing or a regular file. */
    private void refuseIfNotRegular() throws IOException, Failure {
        BasicFileAttributes now;
        try {
            now = opened != null
                    ? opened.getFileAttributeView(path.fileName, BasicFileAttributeView.class, LinkOption.NOFOLLOW_LINKS)
                            .readAttributes()
                    : Files.readAttributes(path.directory.resolve(path.fileName), BasicFileAttributes.class,
                            LinkOption.NOFOLLOW_LINKS);
        } catch (NoSuchFileException e) {
            return;
        }
        if (!now.isRegularFile()) {
            throw new Failure(Failure.NOT_WRITTEN, "refusing to write " + PrintableText.of(path.name)
                    + ": it became something other than a regular file while it was written, and only a regular file"
                    + " is replaced");
        }
    }

    /**
     * fsync of the directory itself, opened relative to the handle, so that the rename is on disk
     * too. Windows has no handle here and Java no way to flush a directory there.
     */
    private void syncDirectory() throws IOException {
        if (opened == null) {
            return;
        }
        Set<OpenOption> read = Collections.<OpenOption>singleton(StandardOpenOption.READ);
        try (SeekableByteChannel self = opened.newByteChannel(Paths.get("."), read)) {
            if (!(self instanceof FileChannel)) {
                throw new IOException("the directory cannot be forced to disk");
            }
            ((FileChannel) self).force(true);
        }
    }

    /**
     * A new file of ours beside FILE, {@code .wpa-psk-<16 hex digits>.tmp}, open for writing: 29
     * bytes whatever FILE is called, so every name the file system holds for FILE can be written.
     */
    private SeekableByteChannel createTemporary() throws IOException {
        Set<OpenOption> options = new HashSet<>(Arrays.asList(StandardOpenOption.CREATE_NEW, StandardOpenOption.WRITE));
        SecureRandom random = new SecureRandom();
        for (int attempt = 1; ; attempt++) {
            String digits = Long.toHexString(random.nextLong());
            Path candidate = Paths.get(".wpa-psk-" + "0000000000000000".substring(digits.length()) + digits + ".tmp");
            synchronized (this) {
                if (finished) {
                    throw new IOException("stopped before it was written");
                }
                try {
                    SeekableByteChannel channel = opened != null
                            ? opened.newByteChannel(candidate, options, OWNER_ONLY)
                            : Files.newByteChannel(path.directory.resolve(candidate), options, OWNER_ONLY);
                    temporary = candidate;
                    return channel;
                } catch (FileAlreadyExistsException e) {
                    if (attempt == 100) {
                        throw e;
                    }
                }
            }
        }
    }

    /** Removes the temporary file if it is still there; the shutdown hook's work too. */
    synchronized void removeTemporary() {
        finished = true;
        if (temporary != null) {
            try {
                if (opened != null) {
                    opened.deleteFile(temporary);
                } else {
                    Files.deleteIfExists(path.directory.resolve(temporary));
                }
            } catch (IOException | RuntimeException e) {
                // the failure already reported is the one that counts
            }
            temporary = null;
        }
    }

    @Override
    public synchronized void close() {
        removeTemporary();
        close(opened);
    }

    private static void close(DirectoryStream<Path> stream) {
        if (stream != null) {
            try {
                stream.close();
            } catch (IOException e) {
                // a directory opened for reading only: nothing was lost
            }
        }
    }
}
