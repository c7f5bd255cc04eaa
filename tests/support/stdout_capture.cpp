#include "stdout_capture.h"

#include <cstdlib>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#define dup _dup
#define dup2 _dup2
#define close _close
#define fileno _fileno
#else
#include <unistd.h>
#endif

namespace {
void check(bool ok, const char* what) {
    if (!ok) {
        std::perror(what);
        std::abort();
    }
}
}  // namespace

void beginCapture(StdoutCapture* capture) {
    std::fflush(stdout);
    capture->file = std::tmpfile();
    check(capture->file != nullptr, "tmpfile");
    capture->savedDescriptor = dup(fileno(stdout));
    check(capture->savedDescriptor >= 0, "dup");
    check(dup2(fileno(capture->file), fileno(stdout)) >= 0, "dup2");
#if defined(_WIN32)
    _setmode(fileno(stdout), _O_BINARY);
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
