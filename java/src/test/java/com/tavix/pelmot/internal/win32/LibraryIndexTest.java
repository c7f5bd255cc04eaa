// SPDX-License-Identifier: Apache-2.0
package com.tavix.pelmot.internal.win32;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.IOException;
import java.net.URL;
import java.net.URLClassLoader;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.stream.Collectors;
import java.util.zip.ZipEntry;
import java.util.zip.ZipOutputStream;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

/** The jar's index of libraries and the copies of a resource on the class path, on fixture jars and directories. */
class LibraryIndexTest {

    @Test
    void twoDifferentCopiesOfAResourceAreAnError(@TempDir Path temp) throws Exception {
        Path a = temp.resolve("a");
        Path b = temp.resolve("b");
        for (Path root : new Path[] {a, b}) {
            Files.createDirectories(root.resolve(LibraryIndex.RESOURCE_FOLDER));
        }
        String name = LibraryIndex.RESOURCE_FOLDER + "x";
        Files.write(a.resolve(name), new byte[] {1});
        Files.write(b.resolve(name), new byte[] {1});
        try (URLClassLoader same = new URLClassLoader(new URL[] {a.toUri().toURL(), b.toUri().toURL()}, null)) {
            assertArrayEquals(new byte[] {1}, LibraryIndex.readResource(same, name));
        }
        Files.write(b.resolve(name), new byte[] {2});
        try (URLClassLoader different = new URLClassLoader(new URL[] {a.toUri().toURL(), b.toUri().toURL()}, null)) {
            IOException e = assertThrows(IOException.class, () -> LibraryIndex.readResource(different, name));
            assertTrue(e.getMessage().contains("two different copies"), e.getMessage());
            // Where each was found, and nothing said of what the jar carries.
            assertTrue(e.getMessage().contains(a + "/") && e.getMessage().contains(b + "/"), e.getMessage());
            UnsatisfiedLinkError error = NativeLibraryLoader.failure("Linux", "amd64", "linux-x86_64",
                    "unknown (its index could not be read)", false, List.of(e));
            assertFalse(error.getMessage().contains("no libraries") || error.getMessage().contains("has no library for"),
                    error.getMessage());
        }
    }

    /**
     * The class path searched without the class loader: directories and jars in order, missing
     * entries skipped; a jar that would make the JDK look elsewhere (Class-Path, a jar index, a
     * multi-release jar with a versioned copy of the name) hands the search back to the class
     * loader (null); a multi-release jar without one is read like any other.
     */
    @ParameterizedTest(name = "{0} -> {1}")
    @CsvSource({
        "dir1:dir2,           1 2",
        "dir1:missing:plain,  1 3",
        "plain:dir1:plain,    3 1 3",
        "empty:dir2,          2",
        "notajar:dir1,        1",
        "dir1:classpath,      null",
        "multirelease:dir1,   5 1",
        "versioned:dir1,      null",
        "jarindex,            null",
    })
    void classPathCopies(String path, String expected, @TempDir Path temp) throws Exception {
        String name = LibraryIndex.RESOURCE_FOLDER + "x";
        for (int i = 1; i <= 2; i++) {
            Path file = temp.resolve("dir" + i).resolve(name);
            Files.createDirectories(file.getParent());
            Files.write(file, new byte[] {(byte) i});
        }
        Files.createDirectories(temp.resolve("empty"));
        Files.write(temp.resolve("notajar"), new byte[] {'n', 'o'});
        writeJar(temp.resolve("plain"), null, name, new byte[] {3});
        writeJar(temp.resolve("classpath"), "Class-Path: dir2/\r\n", name, new byte[] {4});
        writeJar(temp.resolve("multirelease"), "Multi-Release: true\r\n", name, new byte[] {5});
        writeJar(temp.resolve("versioned"), "Multi-Release: true\r\n", "META-INF/versions/9/" + name, new byte[] {7});
        writeJar(temp.resolve("jarindex"), null, "META-INF/INDEX.LIST", new byte[] {6});
        StringBuilder classPath = new StringBuilder();
        for (String element : path.split(":")) {
            classPath.append(classPath.length() == 0 ? "" : java.io.File.pathSeparator).append(temp.resolve(element));
        }
        List<byte[]> copies = LibraryIndex.readFromClassPath(classPath.toString(), name);
        String found = copies == null ? "null"
                : copies.stream().map(b -> b.length == 1 ? String.valueOf(b[0]) : "?").collect(Collectors.joining(" "));
        assertEquals(expected, found);
    }

    private static void writeJar(Path jar, String attributes, String name, byte[] bytes) throws IOException {
        try (ZipOutputStream out = new ZipOutputStream(Files.newOutputStream(jar))) {
            out.putNextEntry(new ZipEntry("META-INF/MANIFEST.MF"));
            out.write(("Manifest-Version: 1.0\r\n" + (attributes == null ? "" : attributes) + "\r\n").getBytes("UTF-8"));
            out.putNextEntry(new ZipEntry(name));
            out.write(bytes);
        }
    }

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
}
