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

constexpr const char kIeeeKey1[] = "F42C6FC52DF0EBEF9EBB4B90B38A5F902E83FE1B135A70E23AED762E9710A12E";
constexpr const char kIeeeKey2[] = "0DC0D6EB90555ED6419756B9A15EC3E3209B63DF707DD508D14581F8982721AF";
constexpr const char kIeeeKey3[] = "BECB93866BB8C3832CB777C2F559807C8C59AFCB6EAE734885001300A981CC62";
constexpr const char kFortyBytes[] = "forty bytes of pass-phrase for the order";
constexpr const char kOrderKey[] = "371A87ABEA7E276C12DD02C4467EA21F9EB35332604D921D39A2B0B636465B6D";
const std::string kThirtyTwoA(32, 'a');
const std::string kThirtyTwoZ(32, 'Z');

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
    const char* name;
    const char* ssid;  // nullptr: a null jstring
    const char* passphrase;
    Failure failure;
    std::vector<std::string> calls;
    const char* result;  // nullptr: a null jstring comes back
    std::string printed;
};
void PrintTo(const JniCase& c, std::ostream* os) { *os << c.name; }

const JniCase kCases[] = {
    // IEEE 802.11i vectors.
    {"ieee_1", "IEEE", "password", Failure::none, fullCall(kIeeeKey1), kIeeeKey1, traceLines("IEEE")},
    {"ieee_2", "ThisIsASSID", "ThisIsAPassword", Failure::none, fullCall(kIeeeKey2), kIeeeKey2,
     traceLines("ThisIsASSID")},
    {"ieee_3", kThirtyTwoZ.c_str(), kThirtyTwoA.c_str(), Failure::none, fullCall(kIeeeKey3), kIeeeKey3,
     traceLines(kThirtyTwoZ)},
    {"empty_ssid", "", "password", Failure::none,
     fullCall("546878F250C3BAF85D44FBF77435A03828811DFB84CB1D129AE3567795158ECF"),
     "546878F250C3BAF85D44FBF77435A03828811DFB84CB1D129AE3567795158ECF", traceLines("")},
    // The first argument is the SSID: swapped, the 40-byte pass-phrase is a
    // too long SSID.
    {"order_ssid_first", "home-net", kFortyBytes, Failure::none, fullCall(kOrderKey), kOrderKey,
     traceLines("home-net")},
    {"order_swapped", kFortyBytes, "home-net", Failure::none, fullCall(""), "", kSsidTooLong},
    // Refusals still make a string, the empty one, and release both.
    {"passphrase_too_short", "IEEE", "passwor", Failure::none, fullCall(""), "", kTooShort},
    {"passphrase_too_long", "IEEE", "0123456789012345678901234567890123456789012345678901234567890123",
     Failure::none, fullCall(""), "", kTooLong},
    // Null arguments: no bytes requested, no derivation, no message.
    {"null_ssid", nullptr, "password", Failure::none, {newString("")}, "", ""},
    {"null_passphrase", "IEEE", nullptr, Failure::none, {newString("")}, "", ""},
    {"both_null", nullptr, nullptr, Failure::none, {newString("")}, "", ""},
    // The VM cannot hand out the bytes: release what was acquired, call
    // nothing else, return null so the pending error reaches Java.
    {"ssid_bytes_fail", "IEEE", "password", Failure::ssidBytes, {kGetSsid}, nullptr, ""},
    {"passphrase_bytes_fail", "IEEE", "password", Failure::passphraseBytes, {kGetSsid, kGetPassphrase, kReleaseSsid},
     nullptr, ""},
    // NewStringUTF fails: its null comes back after the usual releases.
    {"new_string_fails", "IEEE", "password", Failure::newString, fullCall(kIeeeKey1), nullptr, traceLines("IEEE")},
};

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

INSTANTIATE_TEST_SUITE_P(Cases, PhraseToValueCall, testing::ValuesIn(kCases),
                         [](const auto& p) { return std::string(p.param.name); });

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
struct ThreadInput {
    const char* ssid;
    const char* passphrase;
    const char* key;
};
const ThreadInput kThreadInputs[] = {
    {"IEEE", "password", kIeeeKey1},
    {"ThisIsASSID", "ThisIsAPassword", kIeeeKey2},
    {"ZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZ", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", kIeeeKey3},
    {"home-net", kFortyBytes, kOrderKey},
};
constexpr int kThreads = 8;
constexpr int kCallsPerThread = 2;
std::string threadResults[kThreads][kCallsPerThread];

void callFromThread(int index) {
    const ThreadInput& input = kThreadInputs[index % 4];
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
            EXPECT_EQ(threadResults[i][call], kThreadInputs[i % 4].key) << "thread " << i << " call " << call;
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
