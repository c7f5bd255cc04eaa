// SPDX-License-Identifier: Apache-2.0
#include "native_library.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

PhraseToValue loadPhraseToValue(std::string* error) {
#if defined(_WIN32)
    // The DLL lies next to the test program, where LoadLibrary looks first.
    HMODULE module = LoadLibraryA(WPAPSK_LIBRARY_FILE);
    if (module == nullptr) {
        *error = "LoadLibrary(" WPAPSK_LIBRARY_FILE ") failed, error " + std::to_string(GetLastError());
        return nullptr;
    }
    FARPROC symbol = GetProcAddress(module, kPhraseToValueExport);
    if (symbol == nullptr) {
        *error = std::string("GetProcAddress(") + kPhraseToValueExport + ") failed";
        return nullptr;
    }
    return reinterpret_cast<PhraseToValue>(reinterpret_cast<void*>(symbol));
#else
    // RTLD_LAZY as HotSpot loads a JNI library: whatever the library itself
    // asks to bind at load (-z now) is all that is bound before its first call.
    void* module = dlopen(WPAPSK_LIBRARY_PATH, RTLD_LAZY | RTLD_LOCAL);
    if (module == nullptr) {
        *error = dlerror();
        return nullptr;
    }
    void* symbol = dlsym(module, kPhraseToValueExport);
    if (symbol == nullptr) {
        *error = dlerror();
        return nullptr;
    }
    return reinterpret_cast<PhraseToValue>(symbol);
#endif
}
