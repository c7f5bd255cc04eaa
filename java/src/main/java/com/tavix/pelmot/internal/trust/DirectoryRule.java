// SPDX-License-Identifier: Apache-2.0
package com.tavix.pelmot.internal.trust;

import java.io.IOException;
import java.nio.file.Path;

/**
 * The one rule for a directory that a trusted path goes through (POSIX): nobody but the user and
 * root may change what it holds. Root's or the user's, and writable by neither its group nor
 * others, unless it is a sticky directory of root's (like {@code /tmp}, where nobody may rename
 * or delete another's entries). A group write bit counts whatever the group is called: a user
 * private group (Fedora's {@code umask 002}) may have other members, and a POSIX ACL that lets a
 * named user or group write shows only there, as the ACL mask. The directory that itself receives
 * the file (the loader's cache) must moreover be the user's own and writable by nobody else,
 * sticky or not.
 *
 * <p>Every refusal says how to fix it, in one line. The texts are raw: whoever shows them escapes
 * them ({@link PrintableText}).
 */
public final class DirectoryRule {

    private DirectoryRule() {}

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

    /** The same for a directory entry read once; where there are no modes (Windows), only a link's owner counts. */
    public static String refusal(Path path, FileEntry entry, boolean own) throws IOException {
        if (entry.mode < 0) {
            return entry.trustedOwner ? null : belongsTo(entry.uid, entry.owner) + ", who could replace what the path leads to";
        }
        return refusal(entry.uid, entry.owner, entry.mode, FileEntry.user(), own, path.toString());
    }

    /** "belongs to nobody (uid 65534)", as far as the entry tells: a name, a uid, or both. */
    public static String belongsTo(int uid, String name) {
        return "belongs to " + (name != null ? name : "another user") + (uid >= 0 ? " (uid " + uid + ")" : "");
    }

    /** Four octal digits, as {@code stat -c %04a} shows them. */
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
}
