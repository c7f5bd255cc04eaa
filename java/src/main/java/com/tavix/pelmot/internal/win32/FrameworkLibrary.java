// SPDX-License-Identifier: Apache-2.0
package com.tavix.pelmot.internal.win32;

import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.util.List;

/**
 * The library an OSGi framework supplies for this bundle: the file its class loader's {@code
 * findLibrary} names, which the framework extracts into its own storage from the clause of the
 * bundle's {@code Bundle-NativeCode} header (or a fragment's) that fits the platform.
 *
 * <p>{@code System.loadLibrary} would ask the same method, but when it names nothing it goes on to
 * {@code java.library.path}, which inside a framework is not the bundle's to use: so the method is
 * asked here, and the loader loads only a file it names. Outside a framework nothing here runs.
 */
final class FrameworkLibrary {

    private FrameworkLibrary() {}

    /**
     * True for a framework's bundle class loader: one that implements {@code
     * org.osgi.framework.BundleReference}, as OSGi Core requires of them (looked up by name: the
     * bundle imports nothing of OSGi's).
     */
    static boolean isBundleClassLoader(ClassLoader loader) {
        if (loader == null || loader == ClassLoader.getSystemClassLoader()) {
            return false;
        }
        for (Class<?> type = loader.getClass(); type != null; type = type.getSuperclass()) {
            for (Class<?> face : type.getInterfaces()) {
                if (face.getName().equals("org.osgi.framework.BundleReference")) {
                    return true;
                }
            }
        }
        return false;
    }

    /**
     * The file the bundle class loader names for {@code name}, which the caller loads; or null,
     * with the reason added to {@code attempts}, if it names none or cannot be asked (a framework
     * that is a named module, a security manager).
     */
    static String find(ClassLoader loader, String name, List<Throwable> attempts) {
        String file;
        try {
            file = findLibrary(loader, name);
        } catch (ReflectiveOperationException | RuntimeException e) {
            Throwable cause = e instanceof InvocationTargetException ? e.getCause() : e;
            UnsatisfiedLinkError attempt = new UnsatisfiedLinkError("the OSGi framework's " + loader.getClass().getName()
                    + ".findLibrary(\"" + name + "\") could not be asked: " + cause);
            attempt.initCause(cause);
            attempts.add(attempt);
            return null;
        }
        if (file == null) {
            attempts.add(new UnsatisfiedLinkError("the OSGi framework supplies no library for this platform"
                    + " (no Bundle-NativeCode clause of the bundle or its fragments fits)"));
        }
        return file;
    }

    /** What the loader's own (or inherited) {@code findLibrary} returns: an absolute path, or null. */
    private static String findLibrary(ClassLoader loader, String name) throws ReflectiveOperationException {
        for (Class<?> type = loader.getClass(); type != ClassLoader.class; type = type.getSuperclass()) {
            Method method;
            try {
                method = type.getDeclaredMethod("findLibrary", String.class);
            } catch (NoSuchMethodException e) {
                continue;
            }
            method.setAccessible(true);
            return (String) method.invoke(loader, name);
        }
        return null;
    }
}
