// SPDX-License-Identifier: Apache-2.0
// The native method of com.tavix.pelmot.internal.win32.WpaToPskConverter. It
// only converts between Java strings and bytes; the derivation is psk/.
#include <com_tavix_pelmot_internal_win32_WpaToPskConverter.h>

#include <cstdint>
#include <cstring>

#include "digest/stdout_text.h"
#include "digest/wipe.h"
#include "jni/derivation_lock.h"
#include "psk/psk.h"

namespace {

constexpr std::uint32_t kKeyTextLength = 2 * kPskKeySize;

// Writes the 32 key bytes of `psk` as 64 uppercase hex digits and a NUL.
void encodeKey(const std::uint8_t psk[kPskResultSize], char text[kKeyTextLength + 1]) {
    *putHex(text, psk, kPskKeySize, HexLetters::upper) = '\0';
}

// Byte count of a VM string. A count beyond 32 bits (never handed out by a VM
// in practice) is kept too long rather than wrapped into an accepted length.
std::uint32_t byteCount(const char* modifiedUtf8) {
    const std::size_t length = std::strlen(modifiedUtf8);
    return length > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(length);
}

}  // namespace

extern "C" JNIEXPORT jstring JNICALL Java_com_tavix_pelmot_internal_win32_WpaToPskConverter_phraseToValue(
    JNIEnv* env, jclass /*receiver: the class, or the object of an instance declaration*/, jstring ssid,
    jstring passphrase) {
    // GetStringUTFChars on a null reference would bring the VM down.
    if (ssid == nullptr || passphrase == nullptr) {
        return env->NewStringUTF("");
    }

    jboolean isCopy = JNI_FALSE;
    const char* ssidBytes = env->GetStringUTFChars(ssid, &isCopy);
    if (ssidBytes == nullptr) {
        return nullptr;  // the VM's pending error reaches the caller
    }
    const char* passphraseBytes = env->GetStringUTFChars(passphrase, &isCopy);
    if (passphraseBytes == nullptr) {
        env->ReleaseStringUTFChars(ssid, ssidBytes);
        return nullptr;
    }

    const std::uint32_t ssidLength = byteCount(ssidBytes);
    std::uint8_t psk[kPskResultSize];
    char text[kKeyTextLength + 1] = "";

    lockDerivation();
    const bool derived = passphraseToPsk(passphraseBytes, ssidBytes, ssidLength, psk);
    // A file or pipe would otherwise get the trace lines or the refusal only
    // at exit, after everything the Java side printed in the meantime. Under
    // the lock, so each call's text leaves whole and in call order.
    flushStdout();
    unlockDerivation();
    if (derived) {
        encodeKey(psk, text);
    }

    jstring result = env->NewStringUTF(text);
    // The key leaves only in the new string: not in this frame's stack.
    wipeBytes(psk, sizeof psk);
    wipeBytes(text, sizeof text);
    env->ReleaseStringUTFChars(passphrase, passphraseBytes);
    env->ReleaseStringUTFChars(ssid, ssidBytes);
    return result;
}
