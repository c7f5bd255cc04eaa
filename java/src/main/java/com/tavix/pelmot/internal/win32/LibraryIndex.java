// SPDX-License-Identifier: Apache-2.0
package com.tavix.pelmot.internal.win32;

import java.io.IOException;
import java.util.ArrayList;
import java.util.Collections;
import java.util.List;
import java.util.Map;
import java.util.TreeMap;

/**
 * The jar's index of its libraries ({@value #INDEX}: {@code version=<v>}, then {@code
 * <key>=<file> <size> <sha256> <crc32>} per platform, as the build writes it, and compiled into
 * the loader as {@link BuiltLibraries#INDEX}).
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

        /**
         * The entry of {@code key} from its value in the index, {@code <file> <size> <sha256>
         * <crc32>}; anything else is an {@link IOException}.
         */
        static Entry of(String key, String value) throws IOException {
            String[] fields = fields(value);
            if (fields.length != 4 || fields[2].length() != 64 || !hexDigits(fields[2]) || fields[3].length() != 8
                    || !hexDigits(fields[3]) || !digits(fields[1]) || fields[1].length() > 12 || !plain(fields[0], "._-")
                    || !plain(key, "_-") || key.indexOf('-') < 1) {
                throw new IOException(INDEX + ": bad line for '" + key + "'");
            }
            return new Entry(key, fields[0], Long.parseLong(fields[1]), fields[2], Long.parseLong(fields[3], 16));
        }

        /** The version from its value in the index; anything but letters, digits and {@code .+_-} is an {@link IOException}. */
        static String version(String value) throws IOException {
            if (!plain(value, ".+_-")) {
                throw new IOException(INDEX + ": no valid version");
            }
            return value;
        }

        /**
         * The value of the line {@code <name>=<value>} in the text of an index as the build writes
         * it, or null if it has no such line: a warm start's look-up of the one entry and the
         * version it needs, without parsing the whole index (which {@link LibraryIndex#parse} does,
         * with every rule, and where a line is written differently).
         */
        static String valueIn(String index, String name) {
            String line = name + "=";
            int at = index.startsWith(line) ? 0 : index.indexOf("\n" + line);
            if (at < 0) {
                return null;
            }
            int start = at == 0 ? line.length() : at + 1 + line.length();
            int end = index.indexOf('\n', start);
            return index.substring(start, end < 0 ? index.length() : end);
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
            bytes = ClassPathResources.read(loader, INDEX);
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
                if (version != null) {
                    throw new IOException(INDEX + ": no valid version");
                }
                version = Entry.version(value);
                continue;
            }
            if (entries.containsKey(key)) {
                throw new IOException(INDEX + ": bad line for '" + key + "'");
            }
            entries.put(key, Entry.of(key, value));
        }
        if (version == null) {
            throw new IOException(INDEX + ": no valid version");
        }
        return new LibraryIndex(version, Collections.unmodifiableMap(entries));
    }


}
