// SPDX-License-Identifier: Apache-2.0
package com.tavix.pelmot.osgi;

import java.io.ByteArrayInputStream;
import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.lang.reflect.Method;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.Collections;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.ServiceLoader;
import java.util.Set;
import java.util.TreeSet;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.TimeUnit;
import java.util.jar.Attributes;
import java.util.jar.JarEntry;
import java.util.jar.JarOutputStream;
import java.util.jar.Manifest;
import org.osgi.framework.Bundle;
import org.osgi.framework.BundleException;
import org.osgi.framework.FrameworkEvent;
import org.osgi.framework.launch.Framework;
import org.osgi.framework.launch.FrameworkFactory;
import org.osgi.framework.wiring.BundleWiring;
import org.osgi.framework.wiring.FrameworkWiring;

/**
 * Starts the one OSGi framework on the class path by the standard launch API ({@link
 * FrameworkFactory} through {@link ServiceLoader}), installs the wpapsk jar as a bundle and a
 * user's bundle that imports its package and derives a key when it starts ({@code
 * com.example.keys.bundle.KeyActivator}), then updates and refreshes the wpapsk bundle, which
 * gives its classes a new class loader, and checks the key again. Each time the library this JVM
 * maps must be a file of the framework's storage (its copy for the bundle's {@code
 * Bundle-NativeCode}), and after the refresh a file it did not map before (Linux: {@code
 * /proc/self/maps}).
 *
 * <pre>java -cp &lt;framework jar&gt;:&lt;these classes&gt; com.tavix.pelmot.osgi.FrameworkLaunch &lt;wpapsk jar&gt; &lt;storage&gt;</pre>
 *
 * <p>Prints one line per check ({@code ok ...} or {@code FAIL ...}) and exits 1 if any failed.
 */
public final class FrameworkLaunch {
    static final String IEEE = "F42C6FC52DF0EBEF9EBB4B90B38A5F902E83FE1B135A70E23AED762E9710A12E";
    static final String SYMBOLIC_NAME = "com.tavix.pelmot.wpapsk";
    static final String ACTIVATOR = "com.example.keys.bundle.KeyActivator";

    private final List<String> failures = new ArrayList<>();
    /** Whether another class loader takes the framework's file first (the loader must do without it). */
    private boolean taken;

    private FrameworkLaunch() {}

    public static void main(String[] args) throws Exception {
        if (args.length < 2 || args.length > 3) {
            System.err.println("usage: FrameworkLaunch <wpapsk jar> <storage directory>");
            System.exit(2);
        }
        FrameworkLaunch launch = new FrameworkLaunch();
        launch.taken = args.length == 3 && args[2].equals("--taken");
        launch.run(Paths.get(args[0]).toAbsolutePath(), Paths.get(args[1]).toAbsolutePath());
        System.exit(launch.failures.isEmpty() ? 0 : 1);
    }

    private void check(boolean condition, String what) {
        System.out.println((condition ? "ok   " : "FAIL ") + what);
        System.out.flush();
        if (!condition) {
            failures.add(what);
        }
    }

    private void run(Path jar, Path storage) throws Exception {
        List<FrameworkFactory> factories = new ArrayList<>();
        ServiceLoader.load(FrameworkFactory.class).forEach(factories::add);
        if (factories.size() != 1) {
            check(false, "one FrameworkFactory on the class path, found " + factories.size());
            return;
        }
        Map<String, String> configuration = new HashMap<>();
        configuration.put("org.osgi.framework.storage", storage.toString());
        configuration.put("org.osgi.framework.storage.clean", "onFirstInit");
        Framework framework = factories.get(0).newFramework(configuration);
        framework.start();
        try {
            String name = framework.getSymbolicName() + " " + framework.getVersion();
            Bundle library = framework.getBundleContext().installBundle(jar.toUri().toString());
            check(SYMBOLIC_NAME.equals(library.getSymbolicName()) && library.getVersion().toString().matches("\\d+\\.\\d+\\.\\d+.*"),
                    name + ": installs the jar as bundle " + library.getSymbolicName() + " " + library.getVersion());
            Bundle user = framework.getBundleContext().installBundle("wpapsk-osgi-test:user-bundle", userBundle());
            if (taken) {
                takeTheFrameworksFile(name, library);
                return;
            }
            try {
                user.start();
            } catch (BundleException e) {
                check(false, name + ": the user's bundle starts: " + e);
                return;
            }
            ClassLoader first = library.adapt(BundleWiring.class).getClassLoader();
            checkKey(name + ": the user's bundle gets the key on start", user, first);
            Set<String> before = mappedLibraries();
            check(!before.isEmpty() && inStorage(before, storage),
                    name + ": the library comes from the framework's storage " + before);

            try (InputStream in = Files.newInputStream(jar)) {
                library.update(in);
            }
            CompletableFuture<FrameworkEvent> refreshed = new CompletableFuture<>();
            framework.adapt(FrameworkWiring.class).refreshBundles(Collections.singleton(library), refreshed::complete);
            FrameworkEvent event = refreshed.get(60, TimeUnit.SECONDS);
            ClassLoader second = library.adapt(BundleWiring.class).getClassLoader();
            check(event.getType() == FrameworkEvent.PACKAGES_REFRESHED && user.getState() == Bundle.ACTIVE
                    && second != null && second != first,
                    name + ": update and refresh give the wpapsk bundle a new class loader, the user's bundle restarted");
            checkKey(name + ": after the refresh, the user's bundle gets the key again", user, second);
            Set<String> after = mappedLibraries();
            check(inStorage(after, storage) && !before.containsAll(after),
                    name + ": after the refresh, a new file of the framework's storage " + after);
        } finally {
            framework.stop();
            framework.waitForStop(60_000);
        }
    }

    /**
     * Loads the file the framework names for the wpapsk bundle into this class's class loader,
     * then starts the user's bundle: the bundle's class loader cannot have that file (the JVM
     * binds a library file to one class loader), and must get the key from another one.
     */
    private void takeTheFrameworksFile(String name, Bundle library) throws Exception {
        library.start();
        ClassLoader loader = library.adapt(BundleWiring.class).getClassLoader();
        Method findLibrary = null;
        for (Class<?> type = loader.getClass(); findLibrary == null; type = type.getSuperclass()) {
            try {
                findLibrary = type.getDeclaredMethod("findLibrary", String.class);
            } catch (NoSuchMethodException e) {
                // its superclass
            }
        }
        findLibrary.setAccessible(true);
        String file = (String) findLibrary.invoke(loader, "wpapsk");
        System.load(file);
        Bundle user = library.getBundleContext().getBundle("wpapsk-osgi-test:user-bundle");
        user.start();
        checkKey(name + ": with the framework's file " + file + " taken by another class loader, the key", user, loader);
        Set<String> mapped = mappedLibraries();
        mapped.remove(Paths.get(file).toRealPath().toString());
        check(mapped.size() == 1, name + ": from another file " + mapped);
    }

    /**
     * The files of the wpapsk library that this JVM has mapped: the framework's copies (named as
     * in the jar) and the loader's own ({@code wpapsk-<version>-<digest>.so}).
     */
    private static Set<String> mappedLibraries() throws IOException {
        Set<String> files = new TreeSet<>();
        String name = System.mapLibraryName("wpapsk");
        for (String line : Files.readAllLines(Paths.get("/proc/self/maps"))) {
            int path = line.indexOf('/');
            String file = line.substring(line.lastIndexOf('/') + 1);
            if (path >= 0 && (file.equals(name) || file.startsWith("wpapsk-") && file.endsWith(".so"))) {
                files.add(line.substring(path));
            }
        }
        return files;
    }

    private static boolean inStorage(Set<String> files, Path storage) throws IOException {
        String folder = storage.toRealPath() + "/";
        return files.stream().allMatch(file -> file.startsWith(folder));
    }

    /** The key the user's bundle got, from the converter of {@code loader}. */
    private void checkKey(String what, Bundle user, ClassLoader loader) throws Exception {
        Class<?> activator = user.loadClass(ACTIVATOR);
        Object key = activator.getField("key").get(null);
        Object converterLoader = activator.getField("converterLoader").get(null);
        check(IEEE.equals(key) && converterLoader == loader, what + " (" + key + ")");
    }

    /** The user's bundle: the activator's class and a manifest that imports the package. */
    private static InputStream userBundle() throws IOException {
        Manifest manifest = new Manifest();
        Attributes main = manifest.getMainAttributes();
        main.put(Attributes.Name.MANIFEST_VERSION, "1.0");
        main.putValue("Bundle-ManifestVersion", "2");
        main.putValue("Bundle-SymbolicName", "com.example.keys.bundle");
        main.putValue("Bundle-Version", "1.0.0");
        main.putValue("Bundle-Activator", ACTIVATOR);
        main.putValue("Import-Package", "com.tavix.pelmot.internal.win32;version=\"[1.0,2)\",org.osgi.framework;version=\"[1.8,2)\"");
        String entry = ACTIVATOR.replace('.', '/') + ".class";
        ByteArrayOutputStream bytes = new ByteArrayOutputStream();
        try (JarOutputStream out = new JarOutputStream(bytes, manifest);
                InputStream in = FrameworkLaunch.class.getClassLoader().getResourceAsStream(entry)) {
            if (in == null) {
                throw new IOException("no " + entry + " on the class path");
            }
            out.putNextEntry(new JarEntry(entry));
            in.transferTo(out);
            out.closeEntry();
        }
        return new ByteArrayInputStream(bytes.toByteArray());
    }
}
