// SPDX-License-Identifier: Apache-2.0
// The library's one way of writing text, and the hex digits of its texts.
// Every message and trace line is made whole first and leaves in one call, so
// no other writer in the process, another copy of this library included, can
// split it. No formatted output: the same few C library calls on every target.
#ifndef WPAPSK_DIGEST_STDOUT_TEXT_H
#define WPAPSK_DIGEST_STDOUT_TEXT_H

#include <cstdint>
#include <cstdio>

// The letters of hex text: a-f in the trace line, A-F in the key.
enum class HexLetters : std::uint8_t { lower = 'a', upper = 'A' };

// Writes the 2 * `length` hex digits of `bytes` to `out`, high digit first;
// returns the position after the last digit. Writes no NUL. Each digit is
// computed, not looked up, so no table is indexed by a key byte and the
// compiler keeps the work in registers.
inline char* putHex(char* out, const std::uint8_t* bytes, std::uint32_t length, HexLetters letters) {
    const std::uint32_t letterOffset = static_cast<std::uint32_t>(letters) - '0' - 10;
    auto digit = [letterOffset](std::uint32_t nibble) {
        // 9 - nibble wraps to a large value exactly for the nibbles 10 to 15.
        return static_cast<char>('0' + nibble + (((9u - nibble) >> 8) & letterOffset));
    };
    for (std::uint32_t i = 0; i < length; ++i) {
        *out++ = digit(bytes[i] >> 4u);
        *out++ = digit(bytes[i] & 0x0Fu);
    }
    return out;
}

// The C library's stdout stream. With MinGW's headers for msvcrt.dll, `stdout`
// is a call of __acrt_iob_func, which msvcrt.dll lacks and MinGW's own static
// runtime supplies; the Windows on Arm64 DLL links no such runtime, so every
// MinGW build takes the stream from msvcrt.dll's own array instead.
inline std::FILE* stdoutStream() {
#if defined(__MINGW32__) && !defined(_UCRT)
    return &__iob_func()[1];
#else
    return stdout;
#endif
}

// Hands the NUL-terminated `text` unchanged to the C library's stdout in one
// unformatted call, holding the stream's own lock (which every copy of the
// library in the process shares, unlike the derivation lock) around it.
// Neither flushes nor reconfigures the stream.
//
// No test can tell this lock from its absence: glibc's, musl's and msvcrt's
// fputs each take the same lock for the whole call already, so a text that
// leaves in one call cannot be split either way. The lock is kept to make the
// promise this function's own, not the C library's: a text built in pieces
// (as the trace line once was) or a C library whose fputs writes in parts
// stays whole under it.
inline void writeStdout(const char* text) {
    std::FILE* stream = stdoutStream();
#if defined(_WIN32)
    _lock_file(stream);
    std::fputs(text, stream);
    _unlock_file(stream);
#else
    flockfile(stream);
    std::fputs(text, stream);
    funlockfile(stream);
#endif
}

// Hands what the stream holds to the file or pipe behind it.
inline void flushStdout() { std::fflush(stdoutStream()); }

#endif
