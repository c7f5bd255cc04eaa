// SPDX-License-Identifier: Apache-2.0
// The Windows DLL as the loader and a user see it: it loads (its DllMain
// returns TRUE), survives threads coming and going and unloads; its version
// resource carries the project's version.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "support/native_library.h"

namespace {

DWORD WINAPI idle(LPVOID) { return 0; }

TEST(Dll, LoadsSeesThreadsAndUnloads) {
    // LoadLibrary fails if DllMain returns FALSE for the process attach.
    HMODULE module = LoadLibraryA(WPAPSK_LIBRARY_FILE);
    ASSERT_NE(module, nullptr) << "LoadLibrary failed, error " << GetLastError();
    HANDLE thread = CreateThread(nullptr, 0, idle, nullptr, 0, nullptr);  // thread attach, then detach
    ASSERT_NE(thread, nullptr);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    EXPECT_NE(GetProcAddress(module, kPhraseToValueExport), nullptr);
    EXPECT_TRUE(FreeLibrary(module));
}

std::string versionString(const std::string& info, const char* name) {
    char* value = nullptr;
    UINT length = 0;
    const std::string path = std::string("\\StringFileInfo\\040904B0\\") + name;
    if (!VerQueryValueA(info.data(), path.c_str(), reinterpret_cast<void**>(&value), &length) || length == 0) {
        return "(missing)";
    }
    return std::string(value);
}

TEST(Dll, VersionResourceCarriesTheProjectVersion) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(WPAPSK_LIBRARY_FILE, &ignored);
    ASSERT_GT(size, 0u) << "no version resource, error " << GetLastError();
    std::string info(size, '\0');
    ASSERT_TRUE(GetFileVersionInfoA(WPAPSK_LIBRARY_FILE, 0, size, &info[0]));

    EXPECT_EQ(versionString(info, "FileVersion"), WPAPSK_VERSION);
    EXPECT_EQ(versionString(info, "ProductVersion"), WPAPSK_VERSION);
    EXPECT_EQ(versionString(info, "OriginalFilename"), "wpapsk.dll");
    EXPECT_EQ(versionString(info, "ProductName"), "wpapsk");
    EXPECT_NE(versionString(info, "FileDescription").find(sizeof(void*) == 8 ? "(x64)" : "(x86)"), std::string::npos)
        << versionString(info, "FileDescription");

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, (WPAPSK_VERSION_MAJOR << 16u) | WPAPSK_VERSION_MINOR);
    EXPECT_EQ(fixed->dwFileVersionLS, WPAPSK_VERSION_PATCH << 16u);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));
}

}  // namespace
