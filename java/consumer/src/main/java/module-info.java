// SPDX-License-Identifier: Apache-2.0
/** A user's module: it requires the wpapsk module and nothing else. */
module com.example.consumer {
    requires com.tavix.pelmot.wpapsk;
    exports com.example.consumer;
}
