// SPDX-License-Identifier: Apache-2.0
// Preloaded into a JVM by the front end's tests: fsync first sleeps
// WPAPSK_FSYNC_DELAY seconds (default 3), which holds `-o FILE` with its
// temporary file in place long enough for another process to act on it, or
// for a signal to arrive.
#define _GNU_SOURCE
#include <errno.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

int fsync(int fd) {
    const char* seconds = getenv("WPAPSK_FSYNC_DELAY");
    struct timespec delay = {seconds != NULL ? atoi(seconds) : 3, 0};
    while (nanosleep(&delay, &delay) != 0 && errno == EINTR) {
    }
    return (int)syscall(SYS_fsync, fd);
}
