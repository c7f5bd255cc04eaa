// SPDX-License-Identifier: Apache-2.0
package com.tavix.pelmot.internal.win32;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;

import java.io.IOException;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

/** The jar's index of libraries: its text as the build writes it, the lines it refuses, a warm start's look-up. */
class LibraryIndexTest {

    /** The index as the build writes it, and the lines it must refuse. */
    @ParameterizedTest(name = "{0}")
    @CsvSource(delimiter = '|', value = {
        "\\n# comment\\nversion=1.0.0\\nlinux-x86_64=libwpapsk.so 30536 SUM 0048e8d7\\n| 1.0.0 linux-x86_64=libwpapsk.so 30536 0048e8d7",
        "version=2.1-rc1\\r\\n\\r\\nwindows-x86 = wpapsk.dll  1  SUM  ffffffff\\r\\n| 2.1-rc1 windows-x86=wpapsk.dll 1 ffffffff",
        "version=1.0.0\\n| 1.0.0",
        "linux-x86_64=libwpapsk.so 30536 SUM 0048e8d7\\n| error",
        "version=1.0.0\\nversion=1.0.1\\n| error",
        "version=1 0\\n| error",
        "version=1.0.0\\nlinux-x86_64=libwpapsk.so 30536 SUM 0048e8d7\\nlinux-x86_64=libwpapsk.so 30536 SUM 0048e8d7\\n| error",
        "version=1.0.0\\nlinux-x86_64=libwpapsk.so 30536 SUM\\n| error",
        "version=1.0.0\\nlinux-x86_64=libwpapsk.so 30536 SUM 48e8d7\\n| error",
        "version=1.0.0\\nlinux-x86_64=libwpapsk.so 30536 SUM 0048E8D7\\n| error",
        "version=1.0.0\\nlinux-x86_64=libwpapsk.so 30536 SUM 0048e8d7 x\\n| error",
        "version=1.0.0\\nlinux-x86_64=../libwpapsk.so 30536 SUM 0048e8d7\\n| error",
        "version=1.0.0\\nlinux-x86_64=libwpapsk.so -1 SUM 0048e8d7\\n| error",
        "version=1.0.0\\nlinux\\u002dx86_64=libwpapsk.so 30536 SUM 0048e8d7\\n| error",
        "version=1.0.0\\nlinux=libwpapsk.so 30536 SUM 0048e8d7\\n| error",
        "version=1.0.0\\njust a line\\n| error",
    })
    void parseIndex(String text, String expected) throws Exception {
        String sum = "8f12b901d8e05deaaf1847752c54f7d625ee4c688816f63a7505a3532502ef56";
        byte[] bytes = text.replace("\\n", "\n").replace("\\r", "\r").replace("SUM", sum).getBytes("ISO-8859-1");
        if (expected.equals("error")) {
            assertThrows(IOException.class, () -> LibraryIndex.parse(bytes));
            return;
        }
        LibraryIndex index = LibraryIndex.parse(bytes);
        StringBuilder found = new StringBuilder(index.version);
        for (LibraryIndex.Entry entry : index.entries.values()) {
            assertEquals(sum, entry.sha256);
            found.append(' ').append(entry.key).append('=').append(entry.file).append(' ').append(entry.size)
                    .append(' ').append(String.format("%08x", entry.crc32));
        }
        assertEquals(expected, found.toString());
    }

    /**
     * A warm start's look-up of one line in the index's text: the value of the first line that
     * starts with the name, nothing for a name that is only part of another or in a comment.
     */
    @ParameterizedTest(name = "{0} in {1}")
    @CsvSource(delimiter = '|', value = {
        "version       | # c\\nversion=1.0.0\\nlinux-x86=a 1 S C\\n | 1.0.0",
        "linux-x86     | # c\\nversion=1.0.0\\nlinux-x86=a 1 S C\\n | a 1 S C",
        "linux-x86     | linux-x86=a 1 S C                         | a 1 S C",
        "linux-x86     | linux-x86_64=b 2 S C\\nlinux-x86=a 1 S C  | a 1 S C",
        "linux-x86_64  | linux-x86=a 1 S C\\n                      | (none)",
        "linux-x86     | # linux-x86=a 1 S C\\n                    | (none)",
        "version       | xversion=1\\n                             | (none)",
    })
    void valueOfALine(String name, String text, String expected) {
        String value = LibraryIndex.Entry.valueIn(text.replace("\\n", "\n"), name);
        assertEquals(expected, value == null ? "(none)" : value);
    }
}
