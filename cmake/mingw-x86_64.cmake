# SPDX-License-Identifier: Apache-2.0
# Cross build for 64-bit Windows (x64) with Debian's g++-mingw-w64-x86-64: the
# DLL that a current JDK on Windows loads (JDK 24 has no 32-bit Windows port).
# Test programs run under 64-bit Wine (a WINEARCH=win64 prefix; see the
# x64-windows test preset).
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(WPAPSK_MINGW_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)

find_program(WINE_EXECUTABLE NAMES wine64 wine REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run ${WINE_EXECUTABLE})
