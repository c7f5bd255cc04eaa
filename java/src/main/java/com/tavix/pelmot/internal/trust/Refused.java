// SPDX-License-Identifier: Apache-2.0
package com.tavix.pelmot.internal.trust;

import java.io.IOException;

/**
 * A path refused by the rules ({@link FileEntry#refusal(java.nio.file.Path, boolean)}, {@link
 * PathWalk}): someone else could change where it leads. Its message names what failed and why,
 * raw, in one line.
 */
public final class Refused extends IOException {
    private static final long serialVersionUID = 1L;

    private Refused(String message) {
        super(message);
    }

    /**
     * A refusal, typed as the {@link IOException} it is: code that throws or tests one this way
     * (instanceof) does not load this class until a path is refused, which keeps it off the
     * loader's usual path.
     */
    public static IOException of(String message) {
        return new Refused(message);
    }
}
