// SPDX-License-Identifier: Apache-2.0
// Preloaded into a JVM by the front end's tests: fsync first waits, which
// holds `-o FILE` with its temporary file in place for another process to act
// on it, or for a signal to arrive. It waits WPAPSK_FSYNC_DELAY seconds
// (default 3), or less once the file WPAPSK_FSYNC_UNTIL names exists.
#define _GNU_SOURCE
#include <stdlib.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

int fsync(int fd) {
    const char* seconds = getenv("WPAPSK_FSYNC_DELAY");
    const char* until = getenv("WPAPSK_FSYNC_UNTIL");
    const int tenths = (seconds != NULL ? atoi(seconds) : 3) * 10;
    for (int i = 0; i < tenths && (until == NULL || access(until, F_OK) != 0); i++) {
        const struct timespec tenth = {0, 100000000};
        nanosleep(&tenth, NULL);
    }
    return (int)syscall(SYS_fsync, fd);
}
