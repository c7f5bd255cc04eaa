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
import java.util.List;
import java.util.stream.Collectors;
import java.util.zip.ZipEntry;
import java.util.zip.ZipOutputStream;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

/** The copies of a resource on the class path, on fixture jars and directories. */
class ClassPathResourcesTest {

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
            assertArrayEquals(new byte[] {1}, ClassPathResources.read(same, name));
        }
        Files.write(b.resolve(name), new byte[] {2});
        try (URLClassLoader different = new URLClassLoader(new URL[] {a.toUri().toURL(), b.toUri().toURL()}, null)) {
            IOException e = assertThrows(IOException.class, () -> ClassPathResources.read(different, name));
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
        "lowercase:dir1,      null",
        "entrysection:dir1,   null",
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
        writeJar(temp.resolve("lowercase"), "class-path: dir2/\r\n", name, new byte[] {8});
        writeJar(temp.resolve("entrysection"), "\r\nName: x\r\nClass-Path: dir2/\r\n", name, new byte[] {9});
        StringBuilder classPath = new StringBuilder();
        for (String element : path.split(":")) {
            classPath.append(classPath.length() == 0 ? "" : java.io.File.pathSeparator).append(temp.resolve(element));
        }
        List<byte[]> copies = ClassPathResources.readFromClassPath(classPath.toString(), name);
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

    /**
     * A manifest's attribute told from its bytes, as the search of the class path needs it: a line
     * that starts with the name and a colon, in any case, after any line ending.
     */
    @ParameterizedTest(name = "[{index}] {1}")
    @CsvSource(delimiter = '|', value = {
        "Manifest-Version: 1.0\\r\\nClass-Path: a.jar\\r\\n | true",
        "Class-Path: a.jar\\n                                 | true",
        "Manifest-Version: 1.0\\rCLASS-PATH: a.jar\\r          | true",
        "Manifest-Version: 1.0\\nclass-path: a.jar\\n          | true",
        "Manifest-Version: 1.0\\r\\nClass-Paths: a.jar\\r\\n | false",
        "Manifest-Version: 1.0\\r\\nX-Class-Path: a.jar\\r\\n | false",
        "Manifest-Version: 1.0\\r\\nClass-Path\\r\\n         | false",
        "Manifest-Version: 1.0\\r\\n Class-Path: a.jar\\r\\n | false",
        "''                                                      | false",
    })
    void manifestAttribute(String manifest, boolean expected) throws Exception {
        byte[] bytes = manifest.replace("\\r", "\r").replace("\\n", "\n").getBytes("UTF-8");
        assertEquals(expected, ClassPathResources.hasAttribute(bytes, "Class-Path"));
    }
}
