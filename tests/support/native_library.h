// SPDX-License-Identifier: Apache-2.0
// Finds the native method in the built library the way a VM does: load the
// module, look the export up by its exact JNI name.
#ifndef WPAPSK_TESTS_NATIVE_LIBRARY_H
#define WPAPSK_TESTS_NATIVE_LIBRARY_H

#include <jni.h>

#include <string>

using PhraseToValue = jstring(JNICALL*)(JNIEnv*, jclass, jstring, jstring);

constexpr const char kPhraseToValueExport[] = "Java_com_tavix_pelmot_internal_win32_WpaToPskConverter_phraseToValue";

// The export, or null with the reason in `error`. The library stays loaded.
PhraseToValue loadPhraseToValue(std::string* error);

#endif
