// SPDX-License-Identifier: Apache-2.0
/** The loader benchmark's program as a named module, for the module-path rows. */
module bench.derive {
    requires com.tavix.pelmot.wpapsk;
}
