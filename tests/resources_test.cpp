// SPDX-License-Identifier: Apache-2.0
// What a call costs its host process besides time: no heap allocation on any
// path (counted by malloc and friends interposed in this program, which the
// loaded library resolves to as well), and a bounded, measured stack.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <malloc.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "digest/sha1.h"
#include "psk/psk.h"
#include "support/hex.h"
#include "support/native_library.h"

// --- Counting allocator. glibc's own entry points do the work.

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);
}

namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
void noteAllocation() {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

extern "C" void* malloc(std::size_t size) {
    noteAllocation();
    return __libc_malloc(size);
}
extern "C" void* calloc(std::size_t count, std::size_t size) {
    noteAllocation();
    return __libc_calloc(count, size);
}
extern "C" void* realloc(void* p, std::size_t size) {
    noteAllocation();
    return __libc_realloc(p, size);
}
extern "C" void* memalign(std::size_t alignment, std::size_t size) {
    noteAllocation();
    return __libc_memalign(alignment, size);
}
extern "C" void* aligned_alloc(std::size_t alignment, std::size_t size) {
    noteAllocation();
    return __libc_memalign(alignment, size);
}
extern "C" int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
    noteAllocation();
    *out = __libc_memalign(alignment, size);
    return *out ? 0 : ENOMEM;
}
extern "C" void free(void* p) { __libc_free(p); }

namespace {

// --- A JNIEnv that allocates nothing: a jstring points at its bytes.

struct StaticString {
    const char* bytes;
};
char madeText[65];
StaticString madeString{madeText};
const StaticString* failingString = nullptr;

const char* JNICALL getChars(JNIEnv*, jstring s, jboolean*) {
    auto* string = reinterpret_cast<const StaticString*>(s);
    return string == failingString ? nullptr : string->bytes;
}
void JNICALL releaseChars(JNIEnv*, jstring, const char*) {}
jstring JNICALL newString(JNIEnv*, const char* text) {
    std::strncpy(madeText, text, sizeof madeText - 1);
    return reinterpret_cast<jstring>(&madeString);
}

JNINativeInterface_ staticFunctions() {
    JNINativeInterface_ functions;
    std::memset(&functions, 0, sizeof functions);
    functions.GetStringUTFChars = getChars;
    functions.ReleaseStringUTFChars = releaseChars;
    functions.NewStringUTF = newString;
    return functions;
}
JNINativeInterface_ functions = staticFunctions();
JNIEnv env{&functions};

jstring jstr(StaticString* s) { return reinterpret_cast<jstring>(s); }

// Every kind of call the library serves: accepted derivations of every SSID
// length, each refusal, nulls and a failing VM; the digests on their own,
// long keys included.
void exerciseEverything(PhraseToValue phraseToValue, int rounds) {
    static char ssids[33][33];
    static StaticString ssidStrings[33];
    static StaticString passphrase{"pass-phrase for the allocation count"};
    static StaticString tooShort{"short"};
    static StaticString tooLong{"0123456789012345678901234567890123456789012345678901234567890123456789"};
    static StaticString longSsid{"an SSID that is longer than thirty-two bytes"};
    for (int n = 0; n <= 32; ++n) {
        std::memset(ssids[n], 'a' + n % 26, static_cast<std::size_t>(n));
        ssidStrings[n].bytes = ssids[n];
    }
    for (int round = 0; round < rounds; ++round) {
        phraseToValue(&env, nullptr, jstr(&ssidStrings[round % 33]), jstr(&passphrase));
        phraseToValue(&env, nullptr, jstr(&ssidStrings[4]), jstr(&tooShort));
        phraseToValue(&env, nullptr, jstr(&ssidStrings[4]), jstr(&tooLong));
        phraseToValue(&env, nullptr, jstr(&longSsid), jstr(&passphrase));
        phraseToValue(&env, nullptr, nullptr, jstr(&passphrase));
        phraseToValue(&env, nullptr, jstr(&ssidStrings[4]), nullptr);
        failingString = &passphrase;
        phraseToValue(&env, nullptr, jstr(&ssidStrings[4]), jstr(&passphrase));
        failingString = nullptr;

        std::uint8_t pskOut[kPskResultSize];
        passphraseToPsk("another pass-phrase", ssids[32], 32, pskOut);
        std::uint8_t key[200] = {};
        std::uint8_t out[kSha1DigestSize];
        matrixHmacSha1(key, 200, key, 150, out);
        matrixHmacSha1(key, 0, nullptr, 0, nullptr);
        Sha1Context ctx;
        matrixSha1Init(&ctx);
        matrixSha1Update(&ctx, key, 200);
        matrixSha1Final(&ctx, nullptr);
        matrixSha1Final(&ctx, out);
    }
}

PhraseToValue loadedExport() {
    std::string error;
    PhraseToValue function = loadPhraseToValue(&error);
    if (function == nullptr) ADD_FAILURE() << error;
    return function;
}

// Runs `body` with stdout sent to /dev/null (the library writes its messages
// and trace lines there), without allocating to do so.
template <typename Body>
void withStdoutDiscarded(Body body) {
    std::fflush(stdout);
    const int saved = dup(1);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    body();
    std::fflush(stdout);
    dup2(saved, 1);
    close(null);
    close(saved);
}

TEST(Resources, TheCounterSeesAllocationsInsideTheCLibrary) {
    allocations = 0;
    counting = true;
    char* copy = strdup("counted");  // glibc allocates through the interposed malloc
    counting = false;
    std::free(copy);
    EXPECT_EQ(allocations, 1);
}

TEST(Resources, NoCallAllocates) {
    PhraseToValue phraseToValue = loadedExport();
    ASSERT_NE(phraseToValue, nullptr);
    long counted = -1;
    withStdoutDiscarded([&] {
        exerciseEverything(phraseToValue, 1);  // the C library sets up its stream buffer here
        allocations = 0;
        counting = true;
        exerciseEverything(phraseToValue, 40);
        counting = false;
        counted = allocations;
    });
    EXPECT_EQ(counted, 0) << "allocations during 40 rounds of every kind of call";
}

// --- Stack: run the native method on a thread whose stack is painted, and
// see how deep the paint was disturbed, against a thread that does nothing.

constexpr std::size_t kStackSize = 256 * 1024;
constexpr unsigned char kPaint = 0xA5;
PhraseToValue stackExport;

void* callExport(void*) {
    static StaticString ssid{"IEEE"};
    static StaticString passphrase{"password"};
    stackExport(&env, nullptr, jstr(&ssid), jstr(&passphrase));
    return nullptr;
}
void* doNothing(void*) { return nullptr; }

// Runs `body` on a thread whose stack is painted; returns how many bytes it
// disturbed, and leaves the stack's contents in `contents` if given.
std::size_t stackTouched(void* (*body)(void*), std::string* contents = nullptr) {
    void* stack = nullptr;
    if (posix_memalign(&stack, 4096, kStackSize) != 0) return 0;
    std::memset(stack, kPaint, kStackSize);
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstack(&attr, stack, kStackSize);
    pthread_t thread;
    if (pthread_create(&thread, &attr, body, nullptr) == 0) pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    const auto* bytes = static_cast<const unsigned char*>(stack);
    std::size_t untouched = 0;
    while (untouched < kStackSize && bytes[untouched] == kPaint) ++untouched;
    if (contents != nullptr) contents->assign(reinterpret_cast<const char*>(bytes), kStackSize);
    std::free(stack);
    return kStackSize - untouched;
}

TEST(Resources, StackUseOfTheNativeMethod) {
    stackExport = loadedExport();
    ASSERT_NE(stackExport, nullptr);
    std::size_t used = 0;
    withStdoutDiscarded([&] { used = stackTouched(callExport) - stackTouched(doNothing); });
    std::fprintf(stderr, "native method stack use, C library's fputs and fflush included: %zu bytes (%zu-bit)\n", used,
                 8 * sizeof(void*));
    RecordProperty("stack_bytes", static_cast<int>(used));
    EXPECT_GT(used, 0u);
    EXPECT_LT(used, 16u * 1024u);  // far below any JVM thread's stack
}

// After a call, the stack it used holds no run of the key: not 8 of its bytes
// in a row, nor 16 of its hex digits in either case.
TEST(Resources, NoKeyIsLeftOnTheStackAfterACall) {
    stackExport = loadedExport();
    ASSERT_NE(stackExport, nullptr);
    const std::string keyText = "F42C6FC52DF0EBEF9EBB4B90B38A5F902E83FE1B135A70E23AED762E9710A12E";
    const std::vector<std::uint8_t> keyBytes = fromHex(keyText);
    const std::string key(keyBytes.begin(), keyBytes.end());
    std::string lowerText = keyText;
    for (char& c : lowerText) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));

    // The C library binds its own first call of free (which this program
    // interposes) when a thread ends, and the lazy-binding trampoline saves the
    // vector registers, key text from the call among them, on that thread's
    // stack. A thread that does nothing takes that binding first, as one has
    // long before in any JVM. (The library and this program bind everything at
    // load: -z now.)
    stackTouched(doNothing);
    std::string stack;
    withStdoutDiscarded([&] { stackTouched(callExport, &stack); });
    ASSERT_EQ(std::string(madeText), keyText) << "the call on the painted stack derived no key";
    for (std::size_t i = 0; i + 8 <= key.size(); ++i) {
        EXPECT_EQ(stack.find(key.substr(i, 8)), std::string::npos) << "key bytes " << i << ".." << i + 7;
    }
    for (std::size_t i = 0; i + 16 <= keyText.size(); ++i) {
        EXPECT_EQ(stack.find(keyText.substr(i, 16)), std::string::npos) << "key text at " << i;
        EXPECT_EQ(stack.find(lowerText.substr(i, 16)), std::string::npos) << "lowercase key text at " << i;
    }
}

// Nor any run of the pass-phrase's HMAC pads (the pass-phrase XOR 0x36 or
// 0x5c): 8 bytes in a row holding at least 4 of the pass-phrase's, as a
// spilled register would leave them: in the block's byte order, as the SHA
// extensions' vector registers hold the block's words (each 16 bytes
// reversed), or as integer and the vector schedule's registers hold them (each
// word a little-endian integer: each 4 bytes reversed).
TEST(Resources, NoHmacPadOfThePassPhraseIsLeftOnTheStackAfterACall) {
    stackExport = loadedExport();
    ASSERT_NE(stackExport, nullptr);
    const std::string passphrase = "password";  // callExport's
    std::string stack;
    withStdoutDiscarded([&] { stackTouched(callExport, &stack); });
    ASSERT_EQ(std::string(madeText).size(), 64u) << "the call on the painted stack derived no key";
    for (const unsigned char filler : {static_cast<unsigned char>(0x36), static_cast<unsigned char>(0x5c)}) {
        std::string pad(16, static_cast<char>(filler));
        for (std::size_t i = 0; i < passphrase.size(); ++i) {
            pad[i] = static_cast<char>(static_cast<unsigned char>(passphrase[i]) ^ filler);
        }
        const std::string reversed(pad.rbegin(), pad.rend());
        std::string words = pad;  // each 4 bytes reversed
        for (auto word = words.begin(); word != words.end(); word += 4) {
            std::reverse(word, word + 4);
        }
        for (std::size_t start = 0; start + 4 <= passphrase.size(); start += 4) {
            EXPECT_EQ(stack.find(words.substr(start, 8)), std::string::npos)
                << "pad 0x" << std::hex << int{filler} << std::dec << " words " << start / 4 << ".." << start / 4 + 1
                << ", each a little-endian integer";
        }
        for (std::size_t start = 0; start + 4 <= passphrase.size(); ++start) {
            EXPECT_EQ(stack.find(pad.substr(start, 8)), std::string::npos)
                << "pad 0x" << std::hex << int{filler} << std::dec << " bytes " << start << ".." << start + 7;
            const std::size_t end = 16 - start;  // the same bytes, reversed
            EXPECT_EQ(stack.find(reversed.substr(end - 8, 8)), std::string::npos)
                << "pad 0x" << std::hex << int{filler} << std::dec << " bytes " << start << ".." << start + 7
                << ", reversed as in a vector register";
        }
    }
}

}  // namespace
