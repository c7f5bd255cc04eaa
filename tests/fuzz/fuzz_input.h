// SPDX-License-Identifier: Apache-2.0
// Reads a fuzzer's bytes as a sequence of small decisions, then raw bytes.
// Running out of input yields zeros and empty strings, never an error.
#ifndef WPAPSK_TESTS_FUZZ_INPUT_H
#define WPAPSK_TESTS_FUZZ_INPUT_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

struct FuzzInput {
    const std::uint8_t* data;
    std::size_t size;
};

inline std::uint8_t takeByte(FuzzInput* in) {
    if (in->size == 0) return 0;
    --in->size;
    return *in->data++;
}

inline std::uint32_t takeUint32(FuzzInput* in) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | takeByte(in);
    return v;
}

// Up to `count` bytes, fewer when the input runs out.
inline std::string takeBytes(FuzzInput* in, std::size_t count) {
    const std::size_t n = count < in->size ? count : in->size;
    std::string bytes(reinterpret_cast<const char*>(in->data), n);
    in->data += n;
    in->size -= n;
    return bytes;
}

inline std::string takeRest(FuzzInput* in) { return takeBytes(in, in->size); }

inline const std::uint8_t* bytePointer(const std::string& s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }

// The SHA-1 compression the current check runs through, for the report.
inline const char* fuzzCompression = "";

// A mismatch is a finding: report it and crash, so the fuzzer keeps the input
// and a replay fails.
inline void fuzzCheck(bool ok, const char* what, const std::string& ours, const std::string& theirs) {
    if (!ok) {
        std::fprintf(stderr, "MISMATCH in %s (%s compression)\n  ours:   %s\n  theirs: %s\n", what, fuzzCompression,
                     ours.c_str(), theirs.c_str());
        std::abort();
    }
}

#endif
