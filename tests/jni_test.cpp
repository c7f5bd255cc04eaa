// SPDX-License-Identifier: Apache-2.0
// The exported native method, loaded from the built library by its exact
// name and driven through the tests' own JNIEnv.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/expected_output.h"
#include "support/fake_jni.h"
#include "support/hex.h"
#include "support/native_library.h"
#include "support/stdout_capture.h"
#include "support/threads.h"

namespace {

const char* const kIeeeKey1 = kPhraseVectors[0].key;  // IEEE, password

PhraseToValue phraseToValue() {
    static std::string error;
    static const PhraseToValue function = loadPhraseToValue(&error);
    if (function == nullptr) {
        ADD_FAILURE() << error;
    }
    return function;
}

const std::string kGetSsid = "GetStringUTFChars(ssid)";
const std::string kGetPassphrase = "GetStringUTFChars(passphrase)";
const std::string kReleasePassphrase = "ReleaseStringUTFChars(passphrase)";
const std::string kReleaseSsid = "ReleaseStringUTFChars(ssid)";
std::string newString(const std::string& text) { return "NewStringUTF(\"" + text + "\")"; }

// Both strings requested, the result made while both are held, then both
// released, the pass-phrase first.
std::vector<std::string> fullCall(const std::string& result) {
    return {kGetSsid, kGetPassphrase, newString(result), kReleasePassphrase, kReleaseSsid};
}

enum class Failure { none, ssidBytes, passphraseBytes, newString };

struct JniCase {
    std::string name;
    const char* ssid;  // nullptr: a null jstring
    const char* passphrase;
    Failure failure;
    std::vector<std::string> calls;
    const char* result;  // nullptr: a null jstring comes back
    std::string printed;
};
void PrintTo(const JniCase& c, std::ostream* os) { *os << c.name; }

// The table every test of the export runs (support/phrase_vectors.h): both
// strings requested and released where neither is null, else none; the key or
// the empty string; the trace lines, the message or nothing. Then the calls
// where the VM fails the library.
std::vector<JniCase> cases() {
    std::vector<JniCase> all;
    for (const PhraseVector& v : kPhraseVectors) {
        const bool bothGiven = v.ssid != nullptr && v.passphrase != nullptr;
        all.push_back({v.name, v.ssid, v.passphrase, Failure::none,
                       bothGiven ? fullCall(v.key) : std::vector<std::string>{newString("")}, v.key,
                       v.refusal != nullptr ? v.refusal : bothGiven ? traceLines(v.ssid) : ""});
    }
    // The VM cannot hand out the bytes: release what was acquired, call
    // nothing else, return null so the pending error reaches Java.
    all.push_back({"ssid_bytes_fail", "IEEE", "password", Failure::ssidBytes, {kGetSsid}, nullptr, ""});
    all.push_back({"passphrase_bytes_fail", "IEEE", "password", Failure::passphraseBytes,
                   {kGetSsid, kGetPassphrase, kReleaseSsid}, nullptr, ""});
    // NewStringUTF fails: its null comes back after the usual releases.
    all.push_back({"new_string_fails", "IEEE", "password", Failure::newString, fullCall(kIeeeKey1), nullptr,
                   traceLines("IEEE")});
    return all;
}

struct CallResult {
    jstring result;
    std::string printed;
};

CallResult callWithFake(FakeJni* fake, FakeString* ssid, FakeString* passphrase) {
    CallResult r{};
    PhraseToValue function = phraseToValue();
    if (function == nullptr) return r;
    jclass receiver = reinterpret_cast<jclass>(fake);  // never used by the method
    r.printed = captureStdout([&] {
        r.result = function(&fake->env, receiver, ssid ? toJstring(ssid) : nullptr,
                            passphrase ? toJstring(passphrase) : nullptr);
    });
    return r;
}

class PhraseToValueCall : public testing::TestWithParam<JniCase> {};

TEST_P(PhraseToValueCall, CallsResultAndOutput) {
    const JniCase& c = GetParam();
    FakeJni fake;
    initFakeJni(&fake);
    FakeString ssid{"ssid", c.ssid ? c.ssid : ""};
    FakeString passphrase{"passphrase", c.passphrase ? c.passphrase : ""};
    fake.failBytesOf = c.failure == Failure::ssidBytes ? &ssid : c.failure == Failure::passphraseBytes ? &passphrase : nullptr;
    fake.failNewString = c.failure == Failure::newString;

    const CallResult r = callWithFake(&fake, c.ssid ? &ssid : nullptr, c.passphrase ? &passphrase : nullptr);

    EXPECT_EQ(fake.calls, c.calls);
    EXPECT_EQ(fakeJniProblems(fake), std::vector<std::string>{});
    if (c.result == nullptr) {
        EXPECT_EQ(r.result, nullptr);
    } else {
        ASSERT_NE(r.result, nullptr);
        EXPECT_EQ(fromJstring(r.result)->modifiedUtf8, c.result);
    }
    EXPECT_EQ(r.printed, c.printed);
}

INSTANTIATE_TEST_SUITE_P(Cases, PhraseToValueCall, testing::ValuesIn(cases()),
                         [](const auto& p) { return p.param.name; });

// A file or pipe sees each call's text when the method returns, not at exit:
// the method flushes the C library's buffer, which holds the text otherwise.
// The probe shows that the buffer holds it: its bytes stay in the stream
// until the library's flush takes them along.
struct FlushCase {
    const char* name;
    const char* ssid;
    const char* passphrase;
    std::string printed;
};
void PrintTo(const FlushCase& c, std::ostream* os) { *os << c.name; }
const FlushCase kFlushCases[] = {
    {"accepted", "IEEE", "password", traceLines("IEEE")},
    {"refused", "IEEE", "short", kTooShort},  // no line end that could flush it
};

class PhraseToValueFlush : public testing::TestWithParam<FlushCase> {};

TEST_P(PhraseToValueFlush, OutputHasLeftTheStreamOnReturn) {
    const FlushCase& c = GetParam();
    PhraseToValue function = phraseToValue();
    ASSERT_NE(function, nullptr);
    FakeJni fake;
    initFakeJni(&fake);
    FakeString ssid{"ssid", c.ssid};
    FakeString passphrase{"passphrase", c.passphrase};
    const std::string probe = "probe ";
    StdoutCapture capture;
    beginCapture(&capture);
    std::fputs(probe.c_str(), stdout);
    const long long beforeCall = bytesWrittenSoFar(&capture);
    function(&fake.env, nullptr, toJstring(&ssid), toJstring(&passphrase));
    const long long onReturn = bytesWrittenSoFar(&capture);
    const std::string printed = endCapture(&capture);
    if (beforeCall != 0) {
        GTEST_SKIP() << "stdout is not buffered here, so a flush cannot be told from none";
    }
    EXPECT_EQ(printed, probe + c.printed);
    EXPECT_EQ(onReturn, static_cast<long long>(printed.size()));
}

INSTANTIATE_TEST_SUITE_P(Cases, PhraseToValueFlush, testing::ValuesIn(kFlushCases),
                         [](const auto& p) { return std::string(p.param.name); });

// Overlapping calls from many threads, each with its own JNIEnv, each get
// their own key: the derivation's shared buffers are kept apart.
// The inputs: the first four rows of the table, all accepted.
constexpr int kThreadInputs = 4;
constexpr int kThreads = 8;
constexpr int kCallsPerThread = 2;
std::string threadResults[kThreads][kCallsPerThread];

void callFromThread(int index) {
    const PhraseVector& input = kPhraseVectors[index % kThreadInputs];
    PhraseToValue function = phraseToValue();
    for (int call = 0; call < kCallsPerThread; ++call) {
        FakeJni fake;
        initFakeJni(&fake);
        FakeString ssid{"ssid", input.ssid};
        FakeString passphrase{"passphrase", input.passphrase};
        jstring result = function(&fake.env, nullptr, toJstring(&ssid), toJstring(&passphrase));
        threadResults[index][call] = result ? fromJstring(result)->modifiedUtf8 : "<null>";
        if (!fakeJniProblems(fake).empty()) threadResults[index][call] += " (misuse)";
    }
}

TEST(PhraseToValueThreads, OverlappingCallsEachGetTheirOwnKey) {
    ASSERT_NE(phraseToValue(), nullptr);
    const std::string printed = captureStdout([] { runConcurrently(kThreads, callFromThread); });
    for (int i = 0; i < kThreads; ++i) {
        for (int call = 0; call < kCallsPerThread; ++call) {
            EXPECT_EQ(threadResults[i][call], kPhraseVectors[i % kThreadInputs].key)
                << "thread " << i << " call " << call;
        }
    }
    // One derivation at a time: each block-1 trace line is followed by the
    // same derivation's block-2 line.
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; (end = printed.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(printed.substr(start, end - start));
    }
    ASSERT_EQ(lines.size(), std::size_t{2 * kThreads * kCallsPerThread});
    for (std::size_t i = 0; i < lines.size(); i += 2) {
        std::string second = lines[i];
        second.back() = '2';
        EXPECT_EQ(lines[i].substr(lines[i].size() - 8), "00000001");
        EXPECT_EQ(lines[i + 1], second);
    }
}

}  // namespace
