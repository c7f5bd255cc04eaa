# SPDX-License-Identifier: Apache-2.0
# Cross build for 32-bit Windows (x86) with Debian's g++-mingw-w64-i686; test
# programs run under Wine.
set(CMAKE_SYSTEM_PROCESSOR x86)
set(WPAPSK_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)

find_program(WINE_EXECUTABLE wine REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run ${WINE_EXECUTABLE})
