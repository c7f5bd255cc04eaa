// SPDX-License-Identifier: Apache-2.0
package com.tavix.pelmot.internal.win32;

import com.tavix.pelmot.internal.trust.FileEntry;
import java.io.IOException;
import java.nio.ByteBuffer;
import java.nio.channels.FileChannel;
import java.nio.file.AtomicMoveNotSupportedException;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.nio.file.StandardOpenOption;
import java.nio.file.attribute.BasicFileAttributes;
import java.nio.file.attribute.DosFileAttributeView;
import java.util.Random;
import java.util.zip.CRC32;

/**
 * The jar's library as a file of a trusted directory: named after its content ({@code
 * wpapsk-<version>-<16 hex digits of its SHA-256>}), reused when a good copy is there, else
 * written under a fresh name created exclusively, forced to disk, made read-only and moved
 * atomically into place.
 */
final class CacheCopy {

    private CacheCopy() {}

    /** The jar's bytes of one library, read and checked against the index's SHA-256 on first use only. */
    static final class Library {
        final LibraryIndex.Entry entry;
        private final ClassLoader loader;
        private byte[] bytes;

        Library(LibraryIndex.Entry entry, ClassLoader loader, byte[] bytes) {
            this.entry = entry;
            this.loader = loader;
            this.bytes = bytes;
        }

        byte[] bytes() throws IOException {
            if (bytes == null) {
                byte[] read = ClassPathResources.read(loader, entry.resource());
                if (read.length != entry.size || !hex(Sha256.of(read)).equals(entry.sha256)) {
                    throw new IOException(entry.resource() + " does not match the jar's index");
                }
                bytes = read;
            }
            return bytes;
        }
    }

    /**
     * Puts the library into {@code directory} (made and checked by {@link TrustedDirectory}) under
     * its content name and returns that file: the existing one if it checks out, else a fresh copy
     * moved atomically over whatever was there. The copy's temporary name takes a number from
     * {@code names}, or when null from a {@link Random} of its own: unpredictable enough, as the
     * name is created exclusively ({@code CREATE_NEW}) in a directory only the user may write, so
     * nobody else can put anything at it, and a clash between two of the user's JVMs fails
     * safely (the caller then loads a private copy). {@code SecureRandom} would cost a fresh JVM
     * about 25 ms of security providers.
     */
    static Path extract(Path directory, String version, Library library, Random names) throws IOException {
        LibraryIndex.Entry entry = library.entry;
        Path real = TrustedDirectory.prepare(directory);
        Path target = real.resolve(entry.cacheName(version));
        if (matches(target, entry, entry.crc32)) {
            return target;
        }
        byte[] bytes = library.bytes();
        CRC32 crc = new CRC32();
        crc.update(bytes, 0, bytes.length);
        // CREATE_NEW: nothing at this name (a planted link least of all) is followed or reused.
        long number = (names == null ? new Random() : names).nextLong();
        Path temporary = real.resolve("." + target.getFileName() + "." + Long.toHexString(number) + ".tmp");
        boolean moved = false;
        try {
            try (FileChannel out = FileChannel.open(temporary, StandardOpenOption.CREATE_NEW, StandardOpenOption.WRITE)) {
                ByteBuffer buffer = ByteBuffer.wrap(bytes);
                while (buffer.hasRemaining()) {
                    out.write(buffer);
                }
                out.force(true);
            }
            readOnly(temporary);
            if (!TrustedDirectory.posix(real)) {
                // Windows will not replace a read-only file, and ours are made read-only: a wrong
                // one would stay, and every run fall back to a temporary copy left behind.
                writable(target);
            }
            try {
                Files.move(temporary, target, StandardCopyOption.ATOMIC_MOVE);
                moved = true;
            } catch (AtomicMoveNotSupportedException e) {
                throw e;
            } catch (IOException e) {
                // Windows cannot replace a file in use; another process's copy of the same
                // bytes is as good as ours.
                if (!matches(target, entry, crc.getValue())) {
                    throw e;
                }
            }
        } finally {
            if (!moved) {
                Files.deleteIfExists(temporary);
            }
        }
        if (!matches(target, entry, crc.getValue())) {
            throw new IOException(target + " changed while it was written");
        }
        return target;
    }

    /**
     * True if {@code file} is a good copy: a regular file (no link) of the user's, read-only, of
     * the entry's size, whose CRC-32 is {@code crc32}. In a directory that {@link TrustedDirectory}
     * passed, nobody else can have put the file there; the name, size and CRC-32 catch a copy
     * damaged by accident.
     */
    static boolean matches(Path file, LibraryIndex.Entry entry, long crc32) throws IOException {
        if (FileEntry.POSIX) {
            return WarmStart.posixCopy(file, entry.size, crc32);
        }
        BasicFileAttributes attributes;
        try {
            attributes = Files.readAttributes(file, BasicFileAttributes.class, LinkOption.NOFOLLOW_LINKS);
        } catch (java.nio.file.NoSuchFileException e) {
            return false;
        }
        DosFileAttributeView dos = Files.getFileAttributeView(file, DosFileAttributeView.class, LinkOption.NOFOLLOW_LINKS);
        return attributes.isRegularFile() && attributes.size() == entry.size && TrustedDirectory.ownedByUser(file)
                && (dos == null || dos.readAttributes().isReadOnly()) && WarmStart.crc32(file) == crc32;
    }

    /** Clears the DOS read-only attribute of {@code file} (not of a link's target) if it is there. */
    private static void writable(Path file) {
        DosFileAttributeView dos = Files.getFileAttributeView(file, DosFileAttributeView.class, LinkOption.NOFOLLOW_LINKS);
        if (dos == null || !Files.exists(file, LinkOption.NOFOLLOW_LINKS)) {
            return;
        }
        try {
            dos.setReadOnly(false);
        } catch (IOException e) {
            // The move below then fails and says why.
        }
    }

    /** r-x------ on POSIX (as a number: no permission set), the read-only attribute on Windows. */
    private static void readOnly(Path file) throws IOException {
        if (TrustedDirectory.posix(file)) {
            Files.setAttribute(file, "unix:mode", 0500, LinkOption.NOFOLLOW_LINKS);
        } else {
            DosFileAttributeView dos = Files.getFileAttributeView(file, DosFileAttributeView.class);
            if (dos != null) {
                dos.setReadOnly(true);
            }
        }
    }

    static String hex(byte[] bytes) {
        StringBuilder text = new StringBuilder(bytes.length * 2);
        for (byte b : bytes) {
            text.append(Character.forDigit((b >> 4) & 0xf, 16)).append(Character.forDigit(b & 0xf, 16));
        }
        return text.toString();
    }
}
