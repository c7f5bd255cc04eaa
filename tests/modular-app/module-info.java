// SPDX-License-Identifier: Apache-2.0
/** A user's modular application: it needs the wpapsk module and nothing else. */
module com.example.keys {
    requires com.tavix.pelmot.wpapsk;
}
