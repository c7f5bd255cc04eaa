// SPDX-License-Identifier: Apache-2.0
package com.tavix.pelmot.internal.win32;

import static org.junit.jupiter.api.Assertions.assertEquals;

import java.nio.file.attribute.AclEntry;
import java.nio.file.attribute.AclEntryFlag;
import java.nio.file.attribute.AclEntryPermission;
import java.nio.file.attribute.AclEntryType;
import java.nio.file.attribute.UserPrincipal;
import java.util.ArrayList;
import java.util.EnumSet;
import java.util.HashSet;
import java.util.List;
import java.util.Set;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

/** The Windows ACL rule as a table of entries, since no Windows JVM runs here. */
class WindowsAclTest {

    /** A principal known by name only, as the rule sees it. */
    private static final class Principal implements UserPrincipal {
        private final String name;

        Principal(String name) {
            this.name = name;
        }

        @Override
        public String getName() {
            return name;
        }

        @Override
        public boolean equals(Object other) {
            return other instanceof Principal && ((Principal) other).name.equals(name);
        }

        @Override
        public int hashCode() {
            return name.hashCode();
        }
    }

    private static final Set<AclEntryPermission> FULL = EnumSet.allOf(AclEntryPermission.class);
    private static final Set<AclEntryPermission> READ = EnumSet.of(AclEntryPermission.READ_DATA,
            AclEntryPermission.READ_ATTRIBUTES, AclEntryPermission.READ_NAMED_ATTRS, AclEntryPermission.READ_ACL,
            AclEntryPermission.EXECUTE, AclEntryPermission.SYNCHRONIZE);

    /**
     * Entries "principal allow|deny rights [inherit-only]" (rights: full, read, or a permission
     * name), ';'-separated, owned by "me"; trusted: me, SYSTEM, Administrators. "ok" or the reason.
     */
    @ParameterizedTest(name = "{0} {1} -> {2}")
    @CsvSource(delimiter = '|', value = {
        // A user's %LOCALAPPDATA%\wpapsk.
        "cache  | SYSTEM allow full; Administrators allow full; me allow full                 | ok",
        "cache  | me allow full; Everyone allow read; Users allow read                           | ok",
        // Under C:\ProgramData: every user may add files and folders.
        "cache  | me allow full; Users allow WRITE_DATA                                          | grants WRITE_DATA to Users",
        "cache  | me allow full; Users allow APPEND_DATA                                         | grants APPEND_DATA to Users",
        "cache  | me allow full; Everyone allow DELETE_CHILD                                     | grants DELETE_CHILD to Everyone",
        "cache  | me allow full; Everyone allow WRITE_ACL                                        | grants WRITE_ACL to Everyone",
        "cache  | me allow full; Everyone allow full                                             | grants WRITE_DATA to Everyone",
        "cache  | me allow full; Users allow WRITE_DATA inherit-only                             | grants WRITE_DATA to Users",
        "cache  | me allow full; Everyone deny full; Everyone allow read                         | ok",
        "cache  | other allow full                                                               | grants WRITE_DATA to other",
        // C:\ as Windows sets it: signed-in users may add entries, not remove another's.
        "parent | SYSTEM allow full; Administrators allow full; Users allow APPEND_DATA; Users allow WRITE_DATA | ok",
        "parent | Users allow full inherit-only; Users allow read                                 | ok",
        "parent | Everyone allow DELETE_CHILD                                                    | grants DELETE_CHILD to Everyone",
        "parent | Everyone allow DELETE                                                          | grants DELETE to Everyone",
        "parent | Users allow WRITE_OWNER                                                        | grants WRITE_OWNER to Users",
        "parent | Users allow full                                                               | grants DELETE_CHILD to Users",
    })
    void refusal(String which, String entries, String expected) {
        Principal owner = new Principal("me");
        Set<UserPrincipal> trusted = new HashSet<>();
        for (String name : new String[] {"me", "SYSTEM", "Administrators"}) {
            trusted.add(new Principal(name));
        }
        List<AclEntry> acl = new ArrayList<>();
        for (String text : entries.split(";")) {
            String[] words = text.trim().split(" ");
            Set<AclEntryPermission> rights = words[2].equals("full") ? FULL : words[2].equals("read") ? READ
                    : EnumSet.of(AclEntryPermission.valueOf(words[2]));
            Set<AclEntryFlag> flags = EnumSet.of(AclEntryFlag.DIRECTORY_INHERIT, AclEntryFlag.FILE_INHERIT);
            if (words.length > 3 && words[3].equals("inherit-only")) {
                flags.add(AclEntryFlag.INHERIT_ONLY);
            }
            acl.add(AclEntry.newBuilder().setPrincipal(new Principal(words[0]))
                    .setType(words[1].equals("allow") ? AclEntryType.ALLOW : AclEntryType.DENY)
                    .setPermissions(rights).setFlags(flags).build());
        }
        String refusal = WindowsAcl.refusal(acl, owner, new WindowsAcl.Principals(trusted), which.equals("parent"));
        assertEquals(expected, refusal == null ? "ok" : refusal);
    }
}
