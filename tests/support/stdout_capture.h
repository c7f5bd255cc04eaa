// SPDX-License-Identifier: Apache-2.0
// Captures what the process writes to the C library's standard output, byte
// for byte (no line-end translation on Windows), so tests can compare the
// library's exact text.
#ifndef WPAPSK_TESTS_STDOUT_CAPTURE_H
#define WPAPSK_TESTS_STDOUT_CAPTURE_H

#include <cstdio>
#include <string>

struct StdoutCapture {
    int savedDescriptor = -1;
    std::FILE* file = nullptr;
};

// Flushes stdout and points its descriptor at a temporary file.
void beginCapture(StdoutCapture* capture);

// Flushes stdout, restores its descriptor and returns everything written since
// `beginCapture`.
std::string endCapture(StdoutCapture* capture);

// How many bytes have reached the descriptor so far, without flushing stdout:
// what a reader of the file or pipe could already see.
long long bytesWrittenSoFar(const StdoutCapture* capture);

// Runs `body` with stdout captured and returns the text.
template <typename Body>
std::string captureStdout(Body body) {
    StdoutCapture capture;
    beginCapture(&capture);
    body();
    return endCapture(&capture);
}

#endif
