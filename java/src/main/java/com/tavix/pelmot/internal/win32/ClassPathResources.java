// SPDX-License-Identifier: Apache-2.0
package com.tavix.pelmot.internal.win32;

import java.io.IOException;
import java.net.URL;
import java.net.URLConnection;
import java.util.ArrayList;
import java.util.Collections;
import java.util.List;

/**
 * The copies of a resource that a class loader finds, read straight from the directories and jars
 * of {@code java.class.path} where the JDK's application class loader would search nothing else,
 * else through the class loader; every copy must hold the same bytes.
 */
final class ClassPathResources {

    private ClassPathResources() {}

    /**
     * The bytes of a resource, read with URL caching off (no shared, cached jar file): straight
     * from the directories and jars of {@code java.class.path} when the JDK's application class
     * loader would search nothing else, else through the class loader. Every copy of it on the
     * class path must hold the same bytes; two that differ are an {@link IOException} naming
     * where each was found.
     */
    static byte[] read(ClassLoader loader, String name) throws IOException {
        ClassLoader from = loader == null ? ClassLoader.getSystemClassLoader() : loader;
        List<byte[]> copies = null;
        List<String> where = new ArrayList<String>();
        if (plainClassPath(from)) {
            copies = readFromClassPath(System.getProperty("java.class.path"), name, where);
        }
        if (copies == null || copies.isEmpty()) {
            // Not found there (or not searchable there): the class loader knows where else to look.
            where.clear();
            copies = new ArrayList<byte[]>();
            for (URL url : Collections.list(from.getResources(name))) {
                copies.add(readUrl(url));
                where.add(url.toString());
            }
        }
        if (copies.isEmpty()) {
            throw new java.io.FileNotFoundException("resource " + name + " not found");
        }
        byte[] first = copies.get(0);
        for (int i = 1; i < copies.size(); i++) {
            if (!java.util.Arrays.equals(first, copies.get(i))) {
                throw new IOException("two different copies of " + name + " on the class path (two versions of the jar?),"
                        + " in " + String.join(" and ", where));
            }
        }
        return first;
    }

    /**
     * True for the JDK's own application class loader with nothing but {@code java.class.path}
     * to search beyond the runtime image: no module path, patched or upgraded modules, or
     * appended boot class path. Asking such a loader for every copy of a resource would first
     * search each of the runtime image's modules, which costs a fresh JVM several milliseconds
     * (more on newer JDKs); its class path can be searched directly instead.
     */
    private static boolean plainClassPath(ClassLoader loader) {
        return loader == ClassLoader.getSystemClassLoader()
                && loader.getClass().getName().equals("jdk.internal.loader.ClassLoaders$AppClassLoader")
                && System.getProperty("jdk.module.path") == null && System.getProperty("jdk.module.upgrade.path") == null
                && System.getProperty("jdk.module.patch.0") == null && System.getProperty("jdk.boot.class.path.append") == null
                && !WarmStart.noClassPath(System.getProperty("java.class.path"), System.getProperty("jdk.module.main"));
    }

    /** {@link #readFromClassPath(String, String, List)} without the locations. */
    static List<byte[]> readFromClassPath(String classPath, String name) throws IOException {
        return readFromClassPath(classPath, name, new ArrayList<String>());
    }

    /**
     * Every copy of resource {@code name} in the directories and jars of {@code classPath} (as
     * {@code java.class.path} gives it: an empty element is the current directory, an entry that
     * is missing or no jar is skipped), in class path order, each one's location added to {@code
     * where}; or null if a jar would make the JDK search more than the jar itself (a {@code
     * Class-Path} manifest attribute, a jar index), a multi-release jar holds a copy of the name
     * for a Java version this JVM would take instead, or a copy is no plain file, where the caller
     * asks the class loader.
     */
    static List<byte[]> readFromClassPath(String classPath, String name, List<String> where) throws IOException {
        List<byte[]> copies = new ArrayList<byte[]>();
        int start = 0;
        while (start <= classPath.length()) {
            int end = classPath.indexOf(java.io.File.pathSeparatorChar, start);
            if (end < 0) {
                end = classPath.length();
            }
            java.io.File element = new java.io.File(start == end ? "." : classPath.substring(start, end));
            start = end + 1;
            if (element.isDirectory()) {
                java.io.File file = new java.io.File(element, name.replace('/', java.io.File.separatorChar));
                if (file.isFile()) {
                    copies.add(WarmStart.readFully(new java.io.FileInputStream(file)));
                    where.add(element.getPath());
                } else if (file.exists()) {
                    return null;
                }
                continue;
            }
            java.util.zip.ZipFile jar;
            try {
                // A plain ZipFile, which shares the class loader's open file: JarFile would parse
                // the manifest (about 0.2 ms in a fresh JVM, more in JDK 25) for two attributes.
                jar = new java.util.zip.ZipFile(element);
            } catch (IOException e) {
                continue;
            }
            try {
                java.util.zip.ZipEntry manifest = jar.getEntry("META-INF/MANIFEST.MF");
                byte[] attributes = manifest == null ? new byte[0] : WarmStart.readFully(jar.getInputStream(manifest));
                if (hasAttribute(attributes, "Class-Path") || jar.getEntry("META-INF/INDEX.LIST") != null
                        || hasAttribute(attributes, "Multi-Release") && versioned(jar, name)) {
                    return null;
                }
                java.util.zip.ZipEntry entry = jar.getEntry(name);
                if (entry != null) {
                    if (entry.isDirectory()) {
                        return null;
                    }
                    copies.add(WarmStart.readFully(jar.getInputStream(entry)));
                    where.add(element.getPath());
                }
            } finally {
                jar.close();
            }
        }
        return copies;
    }

    /**
     * True if a multi-release jar has a copy of {@code name} for a Java version this JVM would
     * prefer to the base entry ({@code META-INF/versions/<9 to this feature version>/}).
     */
    private static boolean versioned(java.util.zip.ZipFile jar, String name) {
        // The class file version this JVM reads ("61.0" in Java 17): its feature version plus 44.
        String classVersion = System.getProperty("java.class.version", "");
        int dot = classVersion.indexOf('.');
        int feature;
        try {
            feature = Integer.parseInt(dot < 0 ? classVersion : classVersion.substring(0, dot)) - 44;
        } catch (NumberFormatException e) {
            return true;
        }
        for (int version = 9; version <= feature; version++) {
            if (jar.getEntry("META-INF/versions/" + version + "/" + name) != null) {
                return true;
            }
        }
        return false;
    }

    /**
     * Whether a manifest's bytes may name the attribute {@code name}: some line starts with it and
     * a colon, in any case. A line of another section, or a value continued on a line that happens
     * to start so, also counts: the caller then asks the class loader, which is never wrong.
     */
    static boolean hasAttribute(byte[] manifest, String name) {
        int length = name.length();
        for (int start = 0; start + length < manifest.length; start++) {
            if (start > 0 && manifest[start - 1] != '\n' && manifest[start - 1] != '\r') {
                continue;
            }
            boolean match = manifest[start + length] == ':';
            for (int i = 0; match && i < length; i++) {
                match = Character.toLowerCase((char) manifest[start + i]) == Character.toLowerCase(name.charAt(i));
            }
            if (match) {
                return true;
            }
        }
        return false;
    }

    private static byte[] readUrl(URL url) throws IOException {
        URLConnection connection = url.openConnection();
        connection.setUseCaches(false);
        return WarmStart.readFully(connection.getInputStream());
    }
}
