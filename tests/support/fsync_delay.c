// SPDX-License-Identifier: Apache-2.0
// Preloaded into a JVM by the front end's tests: fsync first waits, which
// holds `-o FILE` with its temporary file in place for another process to act
// on it, or for a signal to arrive. It waits WPAPSK_FSYNC_DELAY seconds
// (default 3), or less once the file WPAPSK_FSYNC_UNTIL names exists. With
// WPAPSK_FSYNC_LOG set, each fsync ("fsync <path of the descriptor>") and
// each renameat ("rename <directory>/<new name>") also appends a line to that
// file, so a test sees what was forced to disk and in which order.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

// The path a descriptor stands for, or "?".
static void pathOf(int fd, char* path, size_t size) {
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, path, size - 1);
    if (n < 0) {
        snprintf(path, size, "?");
    } else {
        path[n] = '\0';
    }
}

static void logLine(const char* what, const char* path, const char* name) {
    const char* log = getenv("WPAPSK_FSYNC_LOG");
    if (log == NULL) {
        return;
    }
    char line[2 * PATH_MAX + 32];
    const int n = snprintf(line, sizeof line, "%s %s%s%s\n", what, path, name != NULL ? "/" : "", name != NULL ? name : "");
    const int fd = open(log, O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd >= 0) {
        if (write(fd, line, (size_t)n) < 0) {
            // Nothing to do: the test sees the line missing.
        }
        close(fd);
    }
}

int fsync(int fd) {
    const char* seconds = getenv("WPAPSK_FSYNC_DELAY");
    const char* until = getenv("WPAPSK_FSYNC_UNTIL");
    const int tenths = (seconds != NULL ? atoi(seconds) : 3) * 10;
    for (int i = 0; i < tenths && (until == NULL || access(until, F_OK) != 0); i++) {
        const struct timespec tenth = {0, 100000000};
        nanosleep(&tenth, NULL);
    }
    char path[PATH_MAX];
    pathOf(fd, path, sizeof path);
    const int result = (int)syscall(SYS_fsync, fd);
    logLine("fsync", path, NULL);
    return result;
}

int renameat(int oldDirectory, const char* oldName, int newDirectory, const char* newName) {
    int (*next)(int, const char*, int, const char*) = (int (*)(int, const char*, int, const char*))dlsym(RTLD_NEXT, "renameat");
    const int result = next(oldDirectory, oldName, newDirectory, newName);
    char path[PATH_MAX];
    pathOf(newDirectory, path, sizeof path);
    logLine("rename", path, newName);
    return result;
}
