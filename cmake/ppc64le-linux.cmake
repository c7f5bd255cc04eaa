# SPDX-License-Identifier: Apache-2.0
# 64-bit little-endian POWER Linux (Debian ppc64el) on an x86-64 Debian host:
# Debian's cross compiler (g++-powerpc64le-linux-gnu) against the ppc64el
# libraries of the multiarch tree (libssl-dev:ppc64el for the oracle tests).
# Test programs run under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
set(CMAKE_LIBRARY_ARCHITECTURE powerpc64le-linux-gnu)

set(CMAKE_C_COMPILER powerpc64le-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER powerpc64le-linux-gnu-g++)

# From / and not from /usr/powerpc64le-linux-gnu: Debian 12's qemu 7.2 aborts
# every dynamically linked program of the cross tree's libc at exit ("stack
# smashing detected"), while with the multiarch libc6:ppc64el (which the
# ppc64el JVM brings) they run and exit cleanly.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-ppc64le -L /)

set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/powerpc64le-linux-gnu/pkgconfig:/usr/share/pkgconfig)
