// SPDX-License-Identifier: Apache-2.0
package com.tavix.pelmot.internal.trust;

import java.io.IOException;

/**
 * A path refused by the rules ({@link DirectoryRule}, {@link PathWalk}): someone else could change
 * where it leads. Its message names what failed and why, raw, in one line.
 */
public final class Refused extends IOException {
    private static final long serialVersionUID = 1L;

    public Refused(String message) {
        super(message);
    }
}
