// SPDX-License-Identifier: Apache-2.0
/**
 * The trust rules that the loader ({@code com.tavix.pelmot.internal.win32}) and the front end's
 * {@code -o} ({@code com.tavix.pelmot.tools}) share, once: one read of a directory entry and the
 * one rule for a directory ({@link com.tavix.pelmot.internal.trust.FileEntry}), one walk of a
 * path as the kernel walks it ({@link com.tavix.pelmot.internal.trust.PathWalk}), and the
 * escaping of what a message repeats ({@link com.tavix.pelmot.internal.trust.PrintableText}). Not
 * API: neither the module descriptor nor the bundle's headers export this package.
 */
package com.tavix.pelmot.internal.trust;
