// SPDX-License-Identifier: Apache-2.0
package com.tavix.pelmot.internal.win32;

import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.net.URL;
import java.net.URLConnection;
import java.util.ArrayList;
import java.util.Collections;
import java.util.List;
import java.util.Map;
import java.util.TreeMap;

/**
 * The jar's index of its libraries ({@value #INDEX}: {@code version=<v>}, then {@code
 * <key>=<file> <size> <sha256> <crc32>} per platform, as the build writes it, and compiled into
 * the loader as {@link BuiltLibraries#INDEX}), and the reading of resources from the class path.
 */
final class LibraryIndex {

    /** Where the jar holds its libraries: {@code <key>/<file>} and the index. */
    static final String RESOURCE_FOLDER = "com/tavix/pelmot/wpapsk/native/";

    /** The index the build writes. */
    static final String INDEX = RESOURCE_FOLDER + "index.properties";

    /** One library of the index. */
    static final class Entry {
        final String key;
        final String file;
        final long size;
        final String sha256;
        /** The CRC-32 of the file: what a warm start checks its cached copy by. */
        final long crc32;

        Entry(String key, String file, long size, String sha256, long crc32) {
            this.key = key;
            this.file = file;
            this.size = size;
            this.sha256 = sha256;
            this.crc32 = crc32;
        }

        String resource() {
            return RESOURCE_FOLDER + key + "/" + file;
        }

        /** The cache's file name: version and content. */
        String cacheName(String version) {
            int dot = file.lastIndexOf('.');
            return "wpapsk-" + version + "-" + sha256.substring(0, 16) + (dot < 0 ? "" : file.substring(dot));
        }
    }

    final String version;
    final Map<String, Entry> entries;

    LibraryIndex(String version, Map<String, Entry> entries) {
        this.version = version;
        this.entries = entries;
    }

    /**
     * The index the loader was built with, if the jar carries it: every copy of {@value #INDEX}
     * that {@code loader} finds must be the text of {@link BuiltLibraries#INDEX}; none at all (a
     * jar stripped of its libraries) is an index of no libraries. Else an {@link IOException}:
     * two copies that differ, or one that is not this build's (another version of the jar,
     * found first).
     */
    static LibraryIndex read(ClassLoader loader) throws IOException {
        byte[] bytes;
        try {
            bytes = readResource(loader, INDEX);
        } catch (java.io.FileNotFoundException e) {
            return new LibraryIndex("", Collections.<String, Entry>emptyMap());
        }
        byte[] built = BuiltLibraries.INDEX.getBytes("ISO-8859-1");
        if (!java.util.Arrays.equals(bytes, built)) {
            throw new IOException(INDEX + " on the class path is not the one these classes were built with"
                    + " (another version of the jar before this one?)");
        }
        return parse(built);
    }

    /**
     * The index from its bytes: ASCII lines of {@code name=value}, blank lines and {@code #}
     * comments, as the build writes them; {@code version=<v>}, then {@code <key>=<file> <size>
     * <sha256> <crc32>}. Anything else (a backslash escape, a name given twice, a bad field) is an
     * {@link IOException}. Read by hand: {@code java.util.Properties} costs a fresh JVM a
     * millisecond or two.
     */
    static LibraryIndex parse(byte[] bytes) throws IOException {
        Map<String, Entry> entries = new TreeMap<String, Entry>();
        String version = null;
        int start = 0;
        while (start < bytes.length) {
            int end = start;
            while (end < bytes.length && bytes[end] != '\n') {
                end++;
            }
            String line = new String(bytes, start, end - start, "ISO-8859-1").trim();
            start = end + 1;
            if (line.isEmpty() || line.charAt(0) == '#') {
                continue;
            }
            int equals = line.indexOf('=');
            if (equals < 0 || line.indexOf('\\') >= 0) {
                throw new IOException(INDEX + ": bad line '" + line + "'");
            }
            String key = line.substring(0, equals).trim();
            String value = line.substring(equals + 1).trim();
            if (key.equals("version")) {
                if (version != null || !plain(value, ".+_-")) {
                    throw new IOException(INDEX + ": no valid version");
                }
                version = value;
                continue;
            }
            String[] fields = fields(value);
            if (fields.length != 4 || fields[2].length() != 64 || !hexDigits(fields[2]) || fields[3].length() != 8
                    || !hexDigits(fields[3]) || !digits(fields[1])
                    || fields[1].length() > 12 || !plain(fields[0], "._-") || !plain(key, "_-") || key.indexOf('-') < 1
                    || entries.containsKey(key)) {
                throw new IOException(INDEX + ": bad line for '" + key + "'");
            }
            entries.put(key, new Entry(key, fields[0], Long.parseLong(fields[1]), fields[2], Long.parseLong(fields[3], 16)));
        }
        if (version == null) {
            throw new IOException(INDEX + ": no valid version");
        }
        return new LibraryIndex(version, Collections.unmodifiableMap(entries));
    }

    // Plain checks instead of regular expressions, which cost a fresh JVM milliseconds to set up.

    private static String[] fields(String value) {
        List<String> fields = new ArrayList<String>();
        for (String field : value.trim().split(" ")) {
            if (!field.isEmpty()) {
                fields.add(field);
            }
        }
        return fields.toArray(new String[0]);
    }

    private static boolean plain(String text, String punctuation) {
        for (int i = 0; i < text.length(); i++) {
            char c = text.charAt(i);
            if (!(c >= '0' && c <= '9' || c >= 'a' && c <= 'z' || c >= 'A' && c <= 'Z' || punctuation.indexOf(c) >= 0)) {
                return false;
            }
        }
        return !text.isEmpty();
    }

    private static boolean digits(String text) {
        for (int i = 0; i < text.length(); i++) {
            if (text.charAt(i) < '0' || text.charAt(i) > '9') {
                return false;
            }
        }
        return !text.isEmpty();
    }

    private static boolean hexDigits(String text) {
        for (int i = 0; i < text.length(); i++) {
            char c = text.charAt(i);
            if (!(c >= '0' && c <= '9' || c >= 'a' && c <= 'f')) {
                return false;
            }
        }
        return true;
    }

    /**
     * The bytes of a resource, read with URL caching off (no shared, cached jar file): straight
     * from the directories and jars of {@code java.class.path} when the JDK's application class
     * loader would search nothing else, else through the class loader. Every copy of it on the
     * class path must hold the same bytes; two that differ are an {@link IOException} naming
     * where each was found.
     */
    static byte[] readResource(ClassLoader loader, String name) throws IOException {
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
                copies.add(read(url));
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
                && !noClassPath(System.getProperty("java.class.path"), System.getProperty("jdk.module.main"));
    }

    /**
     * Whether the JDK gives this JVM no class path at all: none is set, or an empty one with a
     * main module (a jlink image's launcher, {@code java -m}), where the JDK reads no class path
     * rather than the working directory, and so must the loader.
     */
    static boolean noClassPath(String classPath, String mainModule) {
        return classPath == null || classPath.isEmpty() && mainModule != null;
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
                    copies.add(readFully(new java.io.FileInputStream(file)));
                    where.add(element.getPath());
                } else if (file.exists()) {
                    return null;
                }
                continue;
            }
            java.util.jar.JarFile jar;
            try {
                jar = new java.util.jar.JarFile(element, false);
            } catch (IOException e) {
                continue;
            }
            try {
                java.util.jar.Manifest manifest = jar.getManifest();
                java.util.jar.Attributes attributes = manifest == null ? null : manifest.getMainAttributes();
                boolean multiRelease = attributes != null && "true".equalsIgnoreCase(attributes.getValue("Multi-Release"));
                if (attributes != null && attributes.getValue("Class-Path") != null || jar.getEntry("META-INF/INDEX.LIST") != null
                        || multiRelease && versioned(jar, name)) {
                    return null;
                }
                java.util.zip.ZipEntry entry = jar.getEntry(name);
                if (entry != null) {
                    if (entry.isDirectory()) {
                        return null;
                    }
                    copies.add(readFully(jar.getInputStream(entry)));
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
    private static boolean versioned(java.util.jar.JarFile jar, String name) {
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

    private static byte[] read(URL url) throws IOException {
        URLConnection connection = url.openConnection();
        connection.setUseCaches(false);
        return readFully(connection.getInputStream());
    }

    /** Reads {@code in} to its end and closes it. */
    static byte[] readFully(InputStream in) throws IOException {
        try {
            ByteArrayOutputStream out = new ByteArrayOutputStream();
            byte[] buffer = new byte[16384];
            for (int n; (n = in.read(buffer)) > 0; ) {
                out.write(buffer, 0, n);
            }
            return out.toByteArray();
        } finally {
            in.close();
        }
    }
}
