// SPDX-License-Identifier: Apache-2.0
#include "fake_jni.h"

#include <cstring>

namespace {

// Plays the Java VM's part for three string calls. Each callback gets back from the JNIEnv pointer
// to the FakeJni around it, which works because env is its first member, then logs the call and
// notes any misuse. Bytes handed out stay on record until the test asks for the problems, so
// wrong, repeated and forgotten releases can be told apart.
FakeJni& fakeOf(JNIEnv* env) { return *reinterpret_cast<FakeJni*>(env); }

const char* JNICALL getStringUtfChars(JNIEnv* env, jstring string, jboolean* isCopy) {
    FakeJni& fake = fakeOf(env);
    const FakeString* s = fromJstring(string);
    fake.calls.push_back("GetStringUTFChars(" + (s ? s->name : std::string("null")) + ")");
    if (s == nullptr) {
        fake.problems.push_back("GetStringUTFChars on a null string");
        return nullptr;
    }
    // Nothing goes on record here, so no release is owed for the failed call.
    if (s == fake.failBytesOf) {
        return nullptr;
    }
    if (isCopy != nullptr) {
        *isCopy = JNI_TRUE;
    }
    // A list, because its nodes stay put: in a vector, growth could move a short string and leave
    // the library with a dangling pointer.
    fake.handedOut.push_back({s, s->modifiedUtf8, false});
    return fake.handedOut.back().copy.c_str();
}

void JNICALL releaseStringUtfChars(JNIEnv* env, jstring string, const char* bytes) {
    FakeJni& fake = fakeOf(env);
    const FakeString* s = fromJstring(string);
    fake.calls.push_back("ReleaseStringUTFChars(" + (s ? s->name : std::string("null")) + ")");
    // Entries are matched by address and kept after release, which is how a second release is
    // recognised.
    for (HandedOutBytes& h : fake.handedOut) {
        if (h.copy.c_str() == bytes) {
            if (h.string != s) {
                fake.problems.push_back("bytes of " + h.string->name + " released with another string");
            }
            if (h.released) {
                fake.problems.push_back("bytes of " + h.string->name + " released twice");
            }
            h.released = true;
            // A read after the release now sees other bytes.
            std::memset(&h.copy[0], 'X', h.copy.size());
            return;
        }
    }
    fake.problems.push_back("release of bytes never handed out");
}

jstring JNICALL newStringUtf(JNIEnv* env, const char* bytes) {
    FakeJni& fake = fakeOf(env);
    fake.calls.push_back(std::string("NewStringUTF(\"") + (bytes ? bytes : "<null>") + "\")");
    if (bytes == nullptr) {
        fake.problems.push_back("NewStringUTF with null bytes");
    }
    // Null is the answer a VM gives when it cannot make the string.
    if (fake.failNewString || bytes == nullptr) {
        return nullptr;
    }
    fake.made.push_back({"made", bytes});
    return toJstring(&fake.made.back());
}

}  // namespace

void initFakeJni(FakeJni* fake) {
    std::memset(&fake->functions, 0, sizeof fake->functions);
    fake->functions.GetStringUTFChars = getStringUtfChars;
    fake->functions.ReleaseStringUTFChars = releaseStringUtfChars;
    fake->functions.NewStringUTF = newStringUtf;
    // Points into the same object, so a FakeJni must not be copied or moved after this call: the
    // copy's env would still use the old table.
    fake->env.functions = &fake->functions;
}

std::vector<std::string> fakeJniProblems(const FakeJni& fake) {
    // Works on a copy, so asking twice does not list an unreleased string twice.
    std::vector<std::string> problems = fake.problems;
    for (const HandedOutBytes& h : fake.handedOut) {
        if (!h.released) {
            problems.push_back("bytes of " + h.string->name + " never released");
        }
    }
    return problems;
}

jstring toJstring(FakeString* string) { return reinterpret_cast<jstring>(string); }

const FakeString* fromJstring(jstring string) { return reinterpret_cast<const FakeString*>(string); }
