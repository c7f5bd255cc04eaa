// SPDX-License-Identifier: Apache-2.0
#include "stdout_capture.h"

#include <cstdlib>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#define dup _dup
#define dup2 _dup2
#define close _close
#define fileno _fileno
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
void check(bool ok, const char* what) {
    if (!ok) {
        std::perror(what);
        std::abort();
    }
}

// msvcrt's tmpfile names its files from a counter of its own, so test
// programs running side by side can open the same one: a name that
// GetTempFileName has just made unique instead, deleted when closed.
std::FILE* captureFile() {
#if defined(_WIN32)
    char directory[MAX_PATH];
    char name[MAX_PATH];
    if (GetTempPathA(sizeof directory, directory) == 0 || GetTempFileNameA(directory, "wpk", 0, name) == 0) {
        return nullptr;
    }
    return std::fopen(name, "w+bD");
#else
    return std::tmpfile();
#endif
}
}  // namespace

void beginCapture(StdoutCapture* capture) {
    std::fflush(stdout);
    capture->file = captureFile();
    check(capture->file != nullptr, "temporary file");
    capture->savedDescriptor = dup(fileno(stdout));
    check(capture->savedDescriptor >= 0, "dup");
    check(dup2(fileno(capture->file), fileno(stdout)) >= 0, "dup2");
#if defined(_WIN32)
    _setmode(fileno(stdout), _O_BINARY);
#endif
}

long long bytesWrittenSoFar(const StdoutCapture* capture) {
#if defined(_WIN32)
    return _filelengthi64(_fileno(capture->file));
#else
    struct stat status {};
    check(fstat(fileno(capture->file), &status) == 0, "fstat");
    return static_cast<long long>(status.st_size);
#endif
}

std::string endCapture(StdoutCapture* capture) {
    std::fflush(stdout);
    check(dup2(capture->savedDescriptor, fileno(stdout)) >= 0, "dup2");
    close(capture->savedDescriptor);
    std::rewind(capture->file);
    std::string text;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, capture->file)) > 0) {
        text.append(buffer, n);
    }
    std::fclose(capture->file);
    capture->file = nullptr;
    return text;
}
