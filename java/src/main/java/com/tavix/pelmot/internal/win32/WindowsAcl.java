// SPDX-License-Identifier: Apache-2.0
package com.tavix.pelmot.internal.win32;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Paths;
import java.nio.file.attribute.AclFileAttributeView;
import java.nio.file.attribute.AclEntry;
import java.nio.file.attribute.AclEntryFlag;
import java.nio.file.attribute.AclEntryPermission;
import java.nio.file.attribute.AclEntryType;
import java.nio.file.attribute.UserPrincipal;
import java.nio.file.attribute.UserPrincipalLookupService;
import java.util.HashSet;
import java.util.List;
import java.util.Set;

/**
 * Whether a directory's ACL (Windows, {@code AclFileAttributeView}) lets anyone but the trusted
 * principals change what a path through it leads to. Trusted: the directory's owner and {@link
 * Principals} (the user, SYSTEM, Administrators, TrustedInstaller, CREATOR OWNER, which stands
 * for whoever creates a child). The rule is a pure function of the entries, so that it can be
 * tested where no Windows runs.
 */
final class WindowsAcl {

    private WindowsAcl() {}

    /** The principals whose rights are harmless: they are the user, or could write anywhere anyway. */
    static final class Principals {
        private final Set<UserPrincipal> trusted;

        Principals(Set<UserPrincipal> trusted) {
            this.trusted = trusted;
        }

        boolean trusts(UserPrincipal principal) {
            return trusted.contains(principal);
        }

        /**
         * The user ({@code user.name}); whoever may already write the user's profile directory
         * ({@code user.home}: by Windows' default SYSTEM, Administrators and the user, under
         * whatever names this Windows gives them), or owns it, or owns the Windows directory
         * ({@code %SystemRoot%}: TrustedInstaller), since they could change the user's files
         * anyway; and the well-known principals by their English names, where those resolve. A
         * principal found none of these ways counts as anyone else.
         */
        static Principals lookUp(UserPrincipalLookupService lookup) {
            Set<UserPrincipal> trusted = new HashSet<UserPrincipal>();
            String[] names = {System.getProperty("user.name"), "NT AUTHORITY\\SYSTEM", "BUILTIN\\Administrators",
                "NT SERVICE\\TrustedInstaller", "CREATOR OWNER"};
            for (String name : names) {
                try {
                    trusted.add(lookup.lookupPrincipalByName(name));
                } catch (IOException e) {
                    // Not on this Windows, or by another name: found below or not trusted.
                } catch (RuntimeException e) {
                    // The same.
                }
            }
            String home = System.getProperty("user.home");
            if (home != null && Paths.get(home).isAbsolute()) {
                AclFileAttributeView acl = Files.getFileAttributeView(Paths.get(home), AclFileAttributeView.class);
                try {
                    if (acl != null) {
                        trusted.add(acl.getOwner());
                        for (AclEntry entry : acl.getAcl()) {
                            if (entry.type() == AclEntryType.ALLOW && !entry.flags().contains(AclEntryFlag.INHERIT_ONLY)
                                    && entry.permissions().contains(AclEntryPermission.WRITE_DATA)) {
                                trusted.add(entry.principal());
                            }
                        }
                    }
                } catch (IOException e) {
                    // No help from the profile.
                }
            }
            String windows = System.getenv("SystemRoot");
            if (windows != null && Paths.get(windows).isAbsolute()) {
                try {
                    trusted.add(Files.getOwner(Paths.get(windows)));
                } catch (IOException e) {
                    // No help from it.
                } catch (UnsupportedOperationException e) {
                    // The same.
                }
            }
            return new Principals(trusted);
        }
    }

    /** Rights on a directory that let their holder change it or its entries. */
    private static final AclEntryPermission[] CHANGE_ENTRIES = {
        AclEntryPermission.WRITE_DATA, AclEntryPermission.APPEND_DATA, AclEntryPermission.DELETE_CHILD,
        AclEntryPermission.WRITE_ACL, AclEntryPermission.WRITE_OWNER, AclEntryPermission.DELETE,
    };

    /**
     * Rights on a directory above the cache that let their holder replace what a path through it
     * leads to. Adding entries (WRITE_DATA, APPEND_DATA: create files and folders, as every
     * signed-in user may in {@code C:\}) is not among them: it cannot remove or rename an existing
     * entry, much as a sticky {@code /tmp}.
     */
    private static final AclEntryPermission[] REPLACE_ENTRIES = {
        AclEntryPermission.DELETE_CHILD, AclEntryPermission.WRITE_ACL, AclEntryPermission.WRITE_OWNER,
        AclEntryPermission.DELETE,
    };

    /**
     * Why a directory of this owner and ACL is refused, or null. The directory itself ({@code
     * above} false) is refused if an allow entry gives anyone untrusted a right to change it or its
     * entries, inherit-only entries included (they pass to the files made in it); a directory
     * above it ({@code above} true) if an entry that applies to it gives one of the rights to
     * replace its entries. Deny entries are not counted: order decides what they take away, and
     * refusing is the safe side.
     */
    static String refusal(List<AclEntry> acl, UserPrincipal owner, Principals trusted, boolean above) {
        for (AclEntry entry : acl) {
            if (entry.type() != AclEntryType.ALLOW || entry.principal().equals(owner) || trusted.trusts(entry.principal())) {
                continue;
            }
            if (above && entry.flags().contains(AclEntryFlag.INHERIT_ONLY)) {
                continue;
            }
            for (AclEntryPermission permission : above ? REPLACE_ENTRIES : CHANGE_ENTRIES) {
                if (entry.permissions().contains(permission)) {
                    return "grants " + permission + " to " + entry.principal().getName();
                }
            }
        }
        return null;
    }
}
