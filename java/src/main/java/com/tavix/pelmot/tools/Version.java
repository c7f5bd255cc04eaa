// SPDX-License-Identifier: Apache-2.0
package com.tavix.pelmot.tools;

import java.lang.reflect.Method;
import java.util.Optional;

/** What {@code --version} prints after the program's name. */
final class Version {

    private Version() {}

    /**
     * The version the jar was built as: its module descriptor's on the module path (and in a
     * jlink image), where the JDK gives a named module's package no manifest attributes; else
     * the manifest's {@code Implementation-Version}, whatever the jar is called.
     */
    static String of(Class<?> type) {
        String v = moduleVersion(type);
        if (v == null) {
            Package p = type.getPackage();
            v = p == null ? null : p.getImplementationVersion();
        }
        return v == null ? "(version unknown: not run from wpapsk.jar)" : v;
    }

    /**
     * {@code type.getModule().getDescriptor().rawVersion()}, by name: these classes are Java 8
     * bytecode. Null before Java 9, in the unnamed module (the class path) or without a version.
     */
    static String moduleVersion(Class<?> type) {
        try {
            Object module = Class.class.getMethod("getModule").invoke(type);
            Object descriptor = module.getClass().getMethod("getDescriptor").invoke(module);
            if (descriptor == null) {
                return null;
            }
            Method rawVersion = descriptor.getClass().getMethod("rawVersion");
            Optional<?> version = (Optional<?>) rawVersion.invoke(descriptor);
            return version.isPresent() ? version.get().toString() : null;
        } catch (ReflectiveOperationException | RuntimeException e) {
            return null;
        }
    }
}
