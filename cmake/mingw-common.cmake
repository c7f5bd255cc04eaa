# SPDX-License-Identifier: Apache-2.0
# What both MinGW-w64 toolchain files share; they set WPAPSK_MINGW_TRIPLE
# (i686-w64-mingw32, x86_64-w64-mingw32) and CMAKE_SYSTEM_PROCESSOR first.
# The posix thread model gives GoogleTest its std::mutex; every program and the
# DLL link their runtimes statically, so none needs a DLL beyond the system's
# own. Test programs run under Wine.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${WPAPSK_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${WPAPSK_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${WPAPSK_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${WPAPSK_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
