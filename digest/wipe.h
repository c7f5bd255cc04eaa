// SPDX-License-Identifier: Apache-2.0
// Clearing key material out of buffers that are about to go out of scope.
#ifndef WPAPSK_DIGEST_WIPE_H
#define WPAPSK_DIGEST_WIPE_H

#include <cstddef>

// Sets `length` bytes at `bytes` to zero with volatile stores, which the
// compiler must make even though nothing reads the buffer afterwards (a plain
// memset before a buffer dies is dropped as dead). The same on every target,
// with no C library or system call behind it.
inline void wipeBytes(void* bytes, std::size_t length) {
    volatile unsigned char* p = static_cast<volatile unsigned char*>(bytes);
    for (std::size_t i = 0; i < length; ++i) {
        p[i] = 0;
    }
}

#endif
