// SPDX-License-Identifier: Apache-2.0
/**
 * The command-line front end: {@link com.tavix.pelmot.tools.WpaPsk} prints the WPA pre-shared key
 * of an SSID and a pass-phrase, or a network block for {@code wpa_supplicant.conf}. It is the
 * jar's main class, so {@code java -jar wpapsk-<version>.jar <ssid> [<passphrase>]} runs it; on the
 * module path it is {@code java -p wpapsk-<version>.jar -m
 * com.tavix.pelmot.wpapsk/com.tavix.pelmot.tools.WpaPsk ...}. Without a pass-phrase argument it
 * reads the pass-phrase from standard input. It derives the key with {@link
 * com.tavix.pelmot.internal.win32.WpaToPskConverter}, so the library's trace lines come before the
 * key on standard output; the class describes its options and exit statuses.
 */
package com.tavix.pelmot.tools;
