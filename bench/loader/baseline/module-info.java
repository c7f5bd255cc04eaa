// SPDX-License-Identifier: Apache-2.0
/**
 * The plain load as the module the jar under test is, so that the same application runs
 * against either on the module path.
 */
module com.tavix.pelmot.wpapsk {
    exports com.tavix.pelmot.internal.win32;
}
