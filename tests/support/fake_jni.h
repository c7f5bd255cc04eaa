// SPDX-License-Identifier: Apache-2.0
// A JNIEnv of the tests' own: it serves GetStringUTFChars, NewStringUTF and
// ReleaseStringUTFChars, logs every call in order and records every misuse
// (a release of bytes it never handed out, a second release, a string never
// released). Every other slot of the function table is null, so any other JNI
// call crashes the test. The callbacks use the platform's JNI calling
// convention, so the same fake drives the DLL on 32-bit Windows.
#ifndef WPAPSK_TESTS_FAKE_JNI_H
#define WPAPSK_TESTS_FAKE_JNI_H

#include <jni.h>

#include <list>
#include <string>
#include <vector>

// A Java string as the fake VM knows it: a name for the call log and its
// modified UTF-8 bytes.
struct FakeString {
    std::string name;
    std::string modifiedUtf8;
};

struct HandedOutBytes {
    const FakeString* string;
    std::string copy;  // what the library reads; overwritten on release
    bool released;
};

struct FakeJni {
    JNIEnv env;  // first member: the callbacks find the fake from the JNIEnv*
    JNINativeInterface_ functions;

    // Behaviour: GetStringUTFChars answers null for this string; NewStringUTF
    // answers null.
    const FakeString* failBytesOf = nullptr;
    bool failNewString = false;

    std::vector<std::string> calls;     // e.g. "GetStringUTFChars(ssid)"
    std::vector<std::string> problems;  // misuse seen by the fake
    std::list<HandedOutBytes> handedOut;
    std::list<FakeString> made;  // strings made by NewStringUTF
};

void initFakeJni(FakeJni* fake);

// The problems so far, plus every string still not released.
std::vector<std::string> fakeJniProblems(const FakeJni& fake);

jstring toJstring(FakeString* string);
const FakeString* fromJstring(jstring string);

#endif
