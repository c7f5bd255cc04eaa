// SPDX-License-Identifier: Apache-2.0
// The one process-wide lock that keeps overlapping derivations apart: the
// derivation's working storage is shared by the whole process.
//
// Statically initialised (no set-up at load), allocates nothing, and uses only
// what the platform's C library or kernel32 already provide.
#ifndef WPAPSK_JNI_DERIVATION_LOCK_H
#define WPAPSK_JNI_DERIVATION_LOCK_H

// Blocks until this thread holds the lock. Not reentrant.
void lockDerivation();

// Releases the lock taken by `lockDerivation` on this thread.
void unlockDerivation();

#endif
