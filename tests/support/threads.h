// SPDX-License-Identifier: Apache-2.0
// Runs `count` calls of `body(index)` on as many threads at once and waits for
// all of them. Plain OS threads, since the MinGW runtime used for Windows has
// no std::thread.
#ifndef WPAPSK_TESTS_THREADS_H
#define WPAPSK_TESTS_THREADS_H

void runConcurrently(int count, void (*body)(int index));

#endif
