// SPDX-License-Identifier: Apache-2.0
package com.tavix.pelmot.internal.trust;

import java.io.IOException;
import java.nio.file.FileSystems;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.NoSuchFileException;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.nio.file.attribute.BasicFileAttributes;
import java.nio.file.attribute.UserPrincipal;
import java.util.Map;

/**
 * One name on a path as a single {@code lstat} found it, not following a symbolic link: its type,
 * owner and mode, and when asked for its owner's name and identity, together, so that a decision
 * and the message that explains it rest on the same facts whatever happens to the name meanwhile;
 * and the one rule for a directory that a trusted path goes through ({@link #refusal(Path,
 * boolean)}).
 *
 * <p><b>The rule</b> (POSIX): nobody but the user and root may change what the directory holds.
 * It is root's or the user's, and writable by neither its group nor others, unless it is a sticky
 * directory of root's (like {@code /tmp}, where nobody may rename or delete another's entries). A
 * group write bit counts whatever the group is called: a user private group (Fedora's {@code
 * umask 002}) may have other members, and a POSIX ACL that lets a named user or group write shows
 * only there, as the ACL mask. The directory that itself receives the file (the loader's cache)
 * must moreover be the user's own and writable by nobody else, sticky or not. Every refusal says
 * how to fix it, in one line; the texts are raw, and whoever shows them escapes them ({@link
 * PrintableText}).
 *
 * <p>Where the file system has no POSIX owners and modes (Windows) there is no uid and no mode; a
 * symbolic link's owner is then compared with the user's principal ({@code user.name}), and
 * everything else counts as trusted here (the loader reads a directory's ACL itself).
 */
public final class FileEntry {

    /** The system property that replaces the JDK's default file system provider. */
    private static final String DEFAULT_PROVIDER = "java.nio.file.spi.DefaultFileSystemProvider";

    /**
     * Whether the default file system has POSIX owners and modes (its "unix" view); Windows' has
     * not. The JDK's own default file system has that view on every system whose separator is
     * {@code /} and on no other, so only a default provider named by {@value #DEFAULT_PROVIDER} is
     * asked: asking costs a fresh JVM a set of all its views (about 0.1 ms).
     */
    public static final boolean POSIX = System.getProperty(DEFAULT_PROVIDER) == null ? java.io.File.separatorChar == '/'
            : FileSystems.getDefault().supportedFileAttributeViews().contains("unix");

    /**
     * What one read asks for: the owner and {@code st_mode}, whose file type bits ({@code S_IFMT})
     * give the type; the owner's name and the identity only when asked for ({@link #read}). Each
     * attribute named costs the JDK a set entry, a map entry and a boxed value, so this is what
     * the rules need and no more.
     */
    private static final String ATTRIBUTES = "unix:mode,uid";

    /** The file type bits of {@code st_mode} and three of their values, as POSIX systems define them. */
    private static final int S_IFMT = 0170000;
    private static final int S_IFDIR = 0040000;
    private static final int S_IFREG = 0100000;
    private static final int S_IFLNK = 0120000;

    public final boolean link;
    public final boolean directory;
    public final boolean regularFile;
    /** The owner's uid, or -1 where there is none (Windows). */
    public final int uid;
    /** The owner's name when it was asked for, of the same stat as {@link #uid}; else null. */
    public final String owner;
    /** The permission bits (07777), or -1 where there are none (Windows). */
    public final int mode;
    /** Root's or the user's; on Windows, see the class. */
    public final boolean trustedOwner;
    /** Device and inode, or the platform's equivalent, when asked for; else (or where there is none) null. */
    public final Object key;

    FileEntry(boolean link, boolean directory, boolean regularFile, int uid, String owner, int mode, boolean trustedOwner,
            Object key) {
        this.link = link;
        this.directory = directory;
        this.regularFile = regularFile;
        this.uid = uid;
        this.owner = owner;
        this.mode = mode;
        this.trustedOwner = trustedOwner;
        this.key = key;
    }

    /**
     * The entry at {@code path}, or null when there is none. {@code details}: also the owner's
     * name (a passwd lookup), for messages, and the identity ({@link #key}), to find the entry
     * again; the loader's walk needs neither ({@code -o} needs both).
     */
    public static FileEntry read(Path path, boolean details) throws IOException {
        if (!POSIX) {
            return readWithoutPosix(path, details);
        }
        Map<String, Object> unix;
        try {
            unix = Files.readAttributes(path, details ? ATTRIBUTES + ",owner,fileKey" : ATTRIBUTES, LinkOption.NOFOLLOW_LINKS);
        } catch (NoSuchFileException e) {
            return null;
        }
        int mode = (Integer) unix.get("mode");
        int uid = (Integer) unix.get("uid");
        int type = mode & S_IFMT;
        return new FileEntry(type == S_IFLNK, type == S_IFDIR, type == S_IFREG, uid,
                details ? ((UserPrincipal) unix.get("owner")).getName() : null, mode & 07777, uid == 0 || uid == user(),
                details ? unix.get("fileKey") : null);
    }

    /** Whether {@code stMode}, the "unix" view's {@code mode} with its file type bits, is a regular file's. */
    public static boolean regularFile(int stMode) {
        return (stMode & S_IFMT) == S_IFREG;
    }

    private static FileEntry readWithoutPosix(Path path, boolean details) throws IOException {
        BasicFileAttributes basic = Files.readAttributes(path, BasicFileAttributes.class, LinkOption.NOFOLLOW_LINKS);
        String owner = null;
        boolean trusted = true;
        if (basic.isSymbolicLink()) {
            UserPrincipal principal = Files.getOwner(path, LinkOption.NOFOLLOW_LINKS);
            owner = principal.getName();
            trusted = principal.equals(path.getFileSystem().getUserPrincipalLookupService()
                    .lookupPrincipalByName(System.getProperty("user.name")));
        }
        return new FileEntry(basic.isSymbolicLink(), basic.isDirectory(), basic.isRegularFile(), -1, owner, -1, trusted,
                details ? basic.fileKey() : null);
    }

    /**
     * Why a directory of owner {@code uid} (named {@code name}, or null) and permission bits
     * {@code mode} may not be on a path trusted by {@code user}, or null if it may. {@code own}:
     * it is the directory that receives the file itself, which must be the user's; else it is one
     * on the way (any of them for {@code -o}). {@code path}: the directory, for the way to fix it.
     */
    public static String refusal(int uid, String name, int mode, int user, boolean own, String path) {
        if (uid != user && (own || uid != 0)) {
            return belongsTo(uid, name) + ", who could replace what the path leads to";
        }
        int written = mode & 022;
        if (written == 0 || !own && uid == 0 && (mode & 01000) != 0) {
            return null;
        }
        String who = written == 020 ? "its group" : written == 002 ? "others" : "its group and others";
        String bits = written == 020 ? "g-w" : written == 002 ? "o-w" : "go-w";
        return "is writable by " + who + " (mode " + octal(mode) + ")" + (own ? "" : " and is not a sticky directory of root's")
                + ", so they could replace what the path leads to; chmod " + bits + " " + quoted(path) + " fixes that";
    }

    /**
     * Why this entry, a directory at {@code path}, may not be on a trusted path ({@code own}: as
     * the directory that receives the file), or null if it may; where there are no modes
     * (Windows), only a link's owner counts.
     */
    public String refusal(Path path, boolean own) throws IOException {
        if (mode < 0) {
            return trustedOwner ? null : belongsTo(uid, owner) + ", who could replace what the path leads to";
        }
        return refusal(uid, owner, mode, user(), own, path.toString());
    }

    /** "belongs to nobody (uid 65534)", as far as the entry tells: a name, a uid, or both. */
    public static String belongsTo(int uid, String name) {
        return "belongs to " + (name != null ? name : "another user") + (uid >= 0 ? " (uid " + uid + ")" : "");
    }

    /** The permission bits as four octal digits: 0775, 1777. */
    static String octal(int mode) {
        String digits = Integer.toOctalString(mode & 07777);
        return "0000".substring(digits.length()) + digits;
    }

    /** {@code path} as a shell word: as it is when it needs no quoting, else in single quotes. */
    static String quoted(String path) {
        boolean plain = !path.isEmpty();
        for (int i = 0; i < path.length() && plain; i++) {
            char c = path.charAt(i);
            plain = c >= 'a' && c <= 'z' || c >= 'A' && c <= 'Z' || c >= '0' && c <= '9' || "/._-+,:@%=".indexOf(c) >= 0;
        }
        if (plain) {
            return path;
        }
        StringBuilder word = new StringBuilder(path.length() + 2).append('\'');
        for (int i = 0; i < path.length(); i++) {
            if (path.charAt(i) == '\'') {
                word.append("'\\''");
            } else {
                word.append(path.charAt(i));
            }
        }
        return word.append('\'').toString();
    }

    private static volatile Integer user;

    /**
     * The uid this process's files get (POSIX): the owner of Linux's {@code /proc/self}, no name
     * lookup that a container's user may lack; else JAAS's {@code UnixSystem} (by name: a module
     * path without {@code jdk.security.auth} lacks it); else the owner of a file made and removed
     * in {@code java.io.tmpdir}.
     */
    public static int user() throws IOException {
        Integer known = user;
        if (known == null) {
            try {
                known = (Integer) Files.getAttribute(Paths.get("/proc/self"), "unix:uid");
            } catch (IOException e) {
                // No /proc (not Linux).
                known = jaasUser();
            }
            if (known == null) {
                Path probe = Files.createTempFile(".wpapsk-owner-", ".tmp");
                try {
                    known = (Integer) Files.getAttribute(probe, "unix:uid");
                } finally {
                    Files.deleteIfExists(probe);
                }
            }
            user = known;
        }
        return known;
    }

    private static Integer jaasUser() {
        try {
            Class<?> unix = Class.forName("com.sun.security.auth.module.UnixSystem");
            Object system = unix.getConstructor().newInstance();
            return ((Long) unix.getMethod("getUid").invoke(system)).intValue();
        } catch (ReflectiveOperationException | LinkageError | RuntimeException e) {
            return null;
        }
    }
}
