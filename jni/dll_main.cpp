// SPDX-License-Identifier: Apache-2.0
// Module entry routine of the Windows DLL. The library sets up nothing at load
// and frees nothing at unload, so every notification simply succeeds.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE /*module*/, DWORD /*reason*/, LPVOID /*reserved*/) { return TRUE; }
