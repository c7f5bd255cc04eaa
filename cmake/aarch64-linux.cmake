# SPDX-License-Identifier: Apache-2.0
# 64-bit Arm Linux on an x86-64 Debian host: Debian's cross compiler
# (g++-aarch64-linux-gnu) against the arm64 libraries of the multiarch tree
# (libssl-dev:arm64 for the oracle tests). Test programs run under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# -L / and not -L /usr/aarch64-linux-gnu: with libc6:arm64 installed, the
# cross tree's ld.so would run beside the multiarch libc, and pthread_create
# then never returns. From / the program's own interpreter path pairs
# /lib/ld-linux-aarch64.so.1 with its libc.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /)

# pkg-config (used by FindOpenSSL) must see the arm64 .pc files, not the host's.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
