// SPDX-License-Identifier: Apache-2.0
package com.tavix.pelmot.internal.win32;

import com.tavix.pelmot.internal.trust.FileEntry;
import com.tavix.pelmot.internal.trust.PathWalk;
import com.tavix.pelmot.internal.trust.Refused;
import java.io.IOException;
import java.nio.file.FileSystems;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.Path;
import java.nio.file.attribute.AclFileAttributeView;
import java.nio.file.attribute.BasicFileAttributes;
import java.nio.file.attribute.FileAttribute;
import java.nio.file.attribute.PosixFileAttributeView;
import java.nio.file.attribute.PosixFileAttributes;
import java.nio.file.attribute.PosixFilePermission;
import java.nio.file.attribute.PosixFilePermissions;
import java.nio.file.attribute.UserPrincipal;
import java.util.HashSet;
import java.util.Set;

/**
 * Whether a directory may hold code this process loads: nobody but the user (and the system's
 * administrators, who could write anywhere anyway) may change what its path leads to, from the
 * directory itself up to the root.
 *
 * <p>POSIX: the path is walked as the kernel walks it ({@link PathWalk}), every directory on it
 * and every symbolic link on the way held to the one rule ({@link FileEntry#refusal(Path,
 * boolean)}); the directory itself is no symbolic link, is the user's and is not writable by
 * group or others. Windows, where the file system has ACLs: the same owner rule and {@link
 * WindowsAcl}'s rule for each directory. Missing directories are created with mode 0700, each
 * checked after its mkdir to be the one made, and nothing is ever repaired.
 */
final class TrustedDirectory {

    private TrustedDirectory() {}

    /**
     * Creates {@code directory} and any missing parent (mode 0700 on POSIX, whatever the umask)
     * and returns its real location, which the caller must use from then on; or throws an {@link
     * IOException} "not used: ..." that names the directory that failed and why.
     */
    static Path prepare(Path directory) throws IOException {
        Path absolute = directory.toAbsolutePath();
        if (!FileEntry.POSIX) {
            return prepareWithAcls(absolute.normalize());
        }
        PathWalk walk = new PathWalk(false);
        Path real;
        try {
            real = walk.receiving(absolute);
        } catch (IOException e) {
            throw e instanceof Refused ? new IOException("not used: " + e.getMessage(), e) : e;
        }
        if (real == null) {
            real = walk.directory();
            for (Path name : walk.missing()) {
                real = real.resolve(name);
            }
            create(walk.directory(), real);
        }
        return real;
    }

    /** {@link #prepare} where there are no POSIX modes: the JDK's real path, each directory's ACL. */
    private static Path prepareWithAcls(Path absolute) throws IOException {
        Path existing = absolute;
        while (existing.getParent() != null && !Files.exists(existing, LinkOption.NOFOLLOW_LINKS)) {
            existing = existing.getParent();
        }
        Path real;
        if (existing == absolute) {
            Path parent = absolute.getParent();
            real = parent == null ? absolute : parent.toRealPath().resolve(absolute.getFileName());
        } else {
            // Nothing is made where someone else could have a say in it.
            Path base = existing.toRealPath();
            check(base, false);
            real = base.resolve(existing.relativize(absolute));
            create(base, real);
        }
        check(real, true);
        return real;
    }

    /**
     * Creates the directories from below {@code base} down to {@code real}, each private to the
     * user. What stands at each name after its mkdir must be the directory made there (a
     * directory, no link, the user's, mode 0700), before the next is made in it; else "not used:
     * ...". A name that already exists is not an error by itself: another of the user's processes
     * may have made it at the same moment.
     */
    static void create(Path base, Path real) throws IOException {
        for (int i = base.getNameCount(); i < real.getNameCount(); i++) {
            Path next = real.getRoot().resolve(real.subpath(0, i + 1));
            try {
                if (FileEntry.POSIX) {
                    Files.createDirectory(next, privateDirectory());
                } else {
                    Files.createDirectory(next);
                }
            } catch (java.nio.file.FileAlreadyExistsException e) {
                // Checked below like the one made here.
            }
            String refusal = FileEntry.POSIX ? madeRefusal(FileEntry.read(next, false)) : windowsMadeRefusal(next);
            if (refusal != null) {
                throw new IOException("not used: " + next + " " + refusal + ", so it is not the directory the loader made");
            }
        }
    }

    /** Why an entry (POSIX) is not a directory the loader made, or null. */
    private static String madeRefusal(FileEntry made) throws IOException {
        if (made == null || !made.directory) {
            return "is not a directory (or a symbolic link)";
        }
        if (made.uid != FileEntry.user()) {
            return FileEntry.belongsTo(made.uid, null);
        }
        return made.mode == 0700 ? null : "has mode " + Integer.toOctalString(made.mode) + ", not 700";
    }

    /** The same where there are no POSIX modes: a directory, no link, of the user's. */
    private static String windowsMadeRefusal(Path path) throws IOException {
        BasicFileAttributes attributes = Files.readAttributes(path, BasicFileAttributes.class, LinkOption.NOFOLLOW_LINKS);
        if (!attributes.isDirectory() || attributes.isSymbolicLink()) {
            return "is not a directory (or a symbolic link)";
        }
        return ownedByUser(path) ? null : "is owned by another user (" + Files.getOwner(path, LinkOption.NOFOLLOW_LINKS).getName() + ")";
    }

    /**
     * rwx------ for a new directory: a plain set, not the {@link java.util.EnumSet} of {@link
     * PosixFilePermissions#fromString}, whose first use sets up reflection (milliseconds in a
     * fresh JDK 25).
     */
    static FileAttribute<Set<PosixFilePermission>> privateDirectory() {
        Set<PosixFilePermission> permissions = new HashSet<PosixFilePermission>();
        permissions.add(PosixFilePermission.OWNER_READ);
        permissions.add(PosixFilePermission.OWNER_WRITE);
        permissions.add(PosixFilePermission.OWNER_EXECUTE);
        return PosixFilePermissions.asFileAttribute(permissions);
    }

    /**
     * Throws "not used: ..." unless {@code real} (its parents' links resolved) passes every rule
     * where there are no POSIX modes: as the cache directory itself ({@code cache}), or as a
     * directory above it.
     */
    private static void check(Path real, boolean cache) throws IOException {
        Path top = cache ? real : null;
        BasicFileAttributes attributes = Files.readAttributes(real, BasicFileAttributes.class, LinkOption.NOFOLLOW_LINKS);
        if (attributes.isSymbolicLink() || !attributes.isDirectory()) {
            throw new IOException("not used: " + real + " is not a directory (or a symbolic link)");
        }
        if (cache && !ownedByUser(real)) {
            throw new IOException("not used: " + real + " is owned by another user ("
                    + Files.getOwner(real, LinkOption.NOFOLLOW_LINKS).getName() + ")");
        }
        WindowsAcl.Principals trusted = null;
        for (Path path = real; path != null; path = path.getParent()) {
            AclFileAttributeView acl = Files.getFileAttributeView(path, AclFileAttributeView.class, LinkOption.NOFOLLOW_LINKS);
            if (acl == null) {
                continue;
            }
            if (trusted == null) {
                trusted = WindowsAcl.Principals.lookUp(FileSystems.getDefault().getUserPrincipalLookupService());
            }
            UserPrincipal owner = acl.getOwner();
            String refusal = path != top && !trusted.trusts(owner) ? "is owned by " + owner.getName()
                    : WindowsAcl.refusal(acl.getAcl(), owner, trusted, path != top);
            if (refusal != null) {
                throw new IOException("not used: " + (path == top ? "" : "the directory above it ") + path + " " + refusal);
            }
        }
    }

    /** True if {@code path} (not a link's target) belongs to the user. */
    static boolean ownedByUser(Path path) throws IOException {
        if (posix(path)) {
            return FileEntry.user() == (Integer) Files.getAttribute(path, "unix:uid", LinkOption.NOFOLLOW_LINKS);
        }
        UserPrincipal owner = Files.getOwner(path, LinkOption.NOFOLLOW_LINKS);
        UserPrincipal user = FileSystems.getDefault().getUserPrincipalLookupService()
                .lookupPrincipalByName(System.getProperty("user.name"));
        if (owner.equals(user)) {
            return true;
        }
        // Windows gives an elevated administrator's new files to the Administrators group, not
        // to user.name: a file owned as this process's own new files are is as much the user's.
        // Only a process that may set that owner (an elevated one) can make such a file, and it
        // could write anywhere anyway.
        return owner.equals(ownerOfNewFiles(Files.isDirectory(path, LinkOption.NOFOLLOW_LINKS) ? path : path.getParent()));
    }

    /** What {@link #ownerOfNewFiles} found: the same for every directory of this process. */
    private static volatile UserPrincipal newFileOwner;

    /**
     * The owner this process gives a file it creates (found once, with a file created and deleted
     * in {@code directory}); null if it cannot create one there.
     */
    private static UserPrincipal ownerOfNewFiles(Path directory) {
        if (newFileOwner != null || directory == null) {
            return newFileOwner;
        }
        Path probe = null;
        try {
            probe = Files.createTempFile(directory, ".wpapsk-owner-", ".tmp");
            newFileOwner = Files.getOwner(probe, LinkOption.NOFOLLOW_LINKS);
            return newFileOwner;
        } catch (IOException e) {
            return null;
        } finally {
            if (probe != null) {
                try {
                    Files.deleteIfExists(probe);
                } catch (IOException e) {
                    // Left behind; nothing depends on it.
                }
            }
        }
    }

    static boolean posix(Path path) {
        return Files.getFileAttributeView(path, PosixFileAttributeView.class, LinkOption.NOFOLLOW_LINKS) != null;
    }

    /**
     * The permission bits (07777) of a file on a POSIX file system, not following a symbolic link:
     * the "unix" view's plain number where there is one. {@link PosixFileAttributes#permissions()}
     * builds an {@link java.util.EnumSet}, whose first use in a fresh JDK 25 sets up reflection
     * through method handles: over ten milliseconds.
     */
    static int posixMode(Path path) throws IOException {
        try {
            return ((Integer) Files.getAttribute(path, "unix:mode", LinkOption.NOFOLLOW_LINKS)) & 07777;
        } catch (UnsupportedOperationException e) {
            return permissionBits(Files.readAttributes(path, PosixFileAttributes.class, LinkOption.NOFOLLOW_LINKS).permissions());
        } catch (IllegalArgumentException e) {
            return permissionBits(Files.readAttributes(path, PosixFileAttributes.class, LinkOption.NOFOLLOW_LINKS).permissions());
        }
    }

    /** The rwxrwxrwx bits of a set of permissions: OWNER_READ is 0400, down to OTHERS_EXECUTE 01. */
    private static int permissionBits(Set<PosixFilePermission> permissions) {
        int bits = 0;
        for (PosixFilePermission permission : permissions) {
            bits |= 0400 >> permission.ordinal();
        }
        return bits;
    }
}
