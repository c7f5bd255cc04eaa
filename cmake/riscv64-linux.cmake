# SPDX-License-Identifier: Apache-2.0
# 64-bit RISC-V Linux (riscv64, RV64GC) on an x86-64 Debian host: Debian's
# cross compiler (g++-riscv64-linux-gnu). Debian 12 has no riscv64 packages
# (no multiarch libc, OpenSSL or JVM), so test programs run under qemu-user
# with the cross compiler's own libc tree.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(CMAKE_LIBRARY_ARCHITECTURE riscv64-linux-gnu)

set(CMAKE_C_COMPILER riscv64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER riscv64-linux-gnu-g++)

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-riscv64 -L /usr/riscv64-linux-gnu)

set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/riscv64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
