// SPDX-License-Identifier: Apache-2.0
package com.tavix.pelmot.internal.trust;

import static org.junit.jupiter.api.Assertions.assertEquals;

import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

/**
 * The one directory rule, for the loader's cache and every directory on a trusted path (the
 * cache's and {@code -o}'s alike), as a table: owner, mode, the user; "ok" or the whole reason.
 */
class DirectoryRuleTest {

    private static final String FIXES = ", so they could replace what the path leads to; chmod ";

    @ParameterizedTest(name = "{0}: uid {1} mode {2} for uid {3}")
    @CsvSource(delimiter = '|', quoteCharacter = '"', value = {
        // on the way: root's or the user's, writable by nobody else unless a sticky directory of root's
        "way | 0    | 0755 | 1000 | ok",
        "way | 1000 | 0700 | 1000 | ok",
        "way | 1000 | 0755 | 1000 | ok",
        "way | 0    | 1777 | 1000 | ok",
        "way | 0    | 1775 | 0    | ok",
        // umask 002 with a user private group: its group may have other members, an ACL mask shows here
        "way | 1000 | 0775 | 1000 | is writable by its group (mode 0775) and is not a sticky directory of root's" + FIXES + "g-w /d fixes that",
        "way | 1000 | 0757 | 1000 | is writable by others (mode 0757) and is not a sticky directory of root's" + FIXES + "o-w /d fixes that",
        "way | 0    | 0777 | 1000 | is writable by its group and others (mode 0777) and is not a sticky directory of root's" + FIXES + "go-w /d fixes that",
        "way | 0    | 0777 | 0    | is writable by its group and others (mode 0777) and is not a sticky directory of root's" + FIXES + "go-w /d fixes that",
        // sticky, but not root's: its owner may rename anything in it
        "way | 1000 | 1777 | 1000 | is writable by its group and others (mode 1777) and is not a sticky directory of root's" + FIXES + "go-w /d fixes that",
        "way | 1000 | 1775 | 1000 | is writable by its group (mode 1775) and is not a sticky directory of root's" + FIXES + "g-w /d fixes that",
        "way | 2000 | 1777 | 1000 | belongs to another user (uid 2000), who could replace what the path leads to",
        "way | 2000 | 0755 | 1000 | belongs to another user (uid 2000), who could replace what the path leads to",
        "way | 1000 | 0755 | 0    | belongs to another user (uid 1000), who could replace what the path leads to",
        // the directory that receives the file: the user's, writable by nobody else, sticky or not
        "own | 1000 | 0700 | 1000 | ok",
        "own | 1000 | 0755 | 1000 | ok",
        "own | 0    | 0700 | 0    | ok",
        "own | 1000 | 0770 | 1000 | is writable by its group (mode 0770)" + FIXES + "g-w /d fixes that",
        "own | 1000 | 0702 | 1000 | is writable by others (mode 0702)" + FIXES + "o-w /d fixes that",
        "own | 0    | 1777 | 0    | is writable by its group and others (mode 1777)" + FIXES + "go-w /d fixes that",
        "own | 0    | 0700 | 1000 | belongs to another user (uid 0), who could replace what the path leads to",
        "own | 1000 | 0700 | 0    | belongs to another user (uid 1000), who could replace what the path leads to",
    })
    void rule(String which, int uid, String mode, int user, String expected) {
        String refusal = FileEntry.refusal(uid, null, Integer.parseInt(mode, 8), user, which.equals("own"), "/d");
        assertEquals(expected, refusal == null ? "ok" : refusal);
    }

    /** The way to fix it names the directory as a shell word, the owner as the entry gave it. */
    @ParameterizedTest(name = "{0}")
    @CsvSource(delimiter = '|', quoteCharacter = '"', value = {
        "/home/u/.cache          | chmod g-w /home/u/.cache fixes that",
        "/tmp/a dir              | chmod g-w '/tmp/a dir' fixes that",
        "/tmp/it's               | chmod g-w '/tmp/it'\\''s' fixes that",
        "/tmp/$(x)               | chmod g-w '/tmp/$(x)' fixes that",
    })
    void fixNamesTheDirectoryAsAShellWord(String path, String fix) {
        String refusal = FileEntry.refusal(1000, "alice", 0775, 1000, false, path);
        assertEquals(fix, refusal.substring(refusal.indexOf("chmod")));
        assertEquals("belongs to nobody (uid 65534), who could replace what the path leads to",
                FileEntry.refusal(65534, "nobody", 0755, 1000, false, path));
    }
}
