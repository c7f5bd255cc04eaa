// SPDX-License-Identifier: Apache-2.0
package com.example.keys.bundle;

import com.tavix.pelmot.internal.win32.WpaToPskConverter;
import org.osgi.framework.BundleActivator;
import org.osgi.framework.BundleContext;

/**
 * A user's bundle: it imports the converter's package and derives the IEEE key when it starts.
 * What it got is left in static fields, which the launcher reads through the bundle's own class.
 */
public final class KeyActivator implements BundleActivator {
    /** The key of IEEE/password, from the last start of this bundle revision. */
    public static volatile String key;

    /** The class loader of the converter class this revision was wired to. */
    public static volatile ClassLoader converterLoader;

    @Override
    public void start(BundleContext context) {
        key = WpaToPskConverter.phraseToValue("IEEE", "password");
        converterLoader = WpaToPskConverter.class.getClassLoader();
    }

    @Override
    public void stop(BundleContext context) {}
}
