// SPDX-License-Identifier: Apache-2.0
// The library's own texts on standard output, as tests expect them.
#ifndef WPAPSK_TESTS_EXPECTED_OUTPUT_H
#define WPAPSK_TESTS_EXPECTED_OUTPUT_H

#include <string>

#include "hex.h"

constexpr const char kTracePrefix[] = "PBKDF2: calling matrixHmacSha1 with digest: ";
constexpr const char kTooLong[] = "Pass-Phrase is too long!  Valid length is 8 to 63 characters.";
constexpr const char kTooShort[] = "Pass-Phrase is too short!  Valid length is 8 to 63 characters.";
constexpr const char kSsidTooLong[] = "ESSID is too long!  Length must be 32 characters or less.";

// The two trace lines of an accepted derivation over `ssid`.
inline std::string traceLines(const std::string& ssid) {
    const std::string salt = toHex(reinterpret_cast<const std::uint8_t*>(ssid.data()), ssid.size());
    return std::string(kTracePrefix) + salt + "00000001\r\n" + kTracePrefix + salt + "00000002\r\n";
}

#endif
