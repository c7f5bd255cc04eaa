// SPDX-License-Identifier: Apache-2.0
#include "jni/derivation_lock.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <pthread.h>
#endif

namespace {
#if defined(_WIN32)
// A slim reader/writer lock needs no initialisation call and no DLL besides
// kernel32, unlike a critical section.
SRWLOCK derivationLock = SRWLOCK_INIT;
#else
pthread_mutex_t derivationLock = PTHREAD_MUTEX_INITIALIZER;
#endif
}  // namespace

void lockDerivation() {
#if defined(_WIN32)
    AcquireSRWLockExclusive(&derivationLock);
#else
    pthread_mutex_lock(&derivationLock);
#endif
}

void unlockDerivation() {
#if defined(_WIN32)
    ReleaseSRWLockExclusive(&derivationLock);
#else
    pthread_mutex_unlock(&derivationLock);
#endif
}
