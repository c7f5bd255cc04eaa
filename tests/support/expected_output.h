// SPDX-License-Identifier: Apache-2.0
// The library's own texts on standard output, as tests expect them.
#ifndef WPAPSK_TESTS_EXPECTED_OUTPUT_H
#define WPAPSK_TESTS_EXPECTED_OUTPUT_H

#include <string>

#include "hex.h"
#include "phrase_vectors.h"

constexpr const char kTracePrefix[] = WPAPSK_TRACE_PREFIX;
constexpr const char kTooLong[] = WPAPSK_TOO_LONG;
constexpr const char kTooShort[] = WPAPSK_TOO_SHORT;
constexpr const char kSsidTooLong[] = WPAPSK_SSID_TOO_LONG;

// The two trace lines of an accepted derivation over `ssid`.
inline std::string traceLines(const std::string& ssid) {
    const std::string salt = toHex(reinterpret_cast<const std::uint8_t*>(ssid.data()), ssid.size());
    return std::string(kTracePrefix) + salt + "00000001\r\n" + kTracePrefix + salt + "00000002\r\n";
}

#endif
