# SPDX-License-Identifier: Apache-2.0
# 32-bit Arm Linux with hard float (Debian armhf, Raspberry Pi OS) on an x86-64
# Debian host: Debian's cross compiler (g++-arm-linux-gnueabihf), whose own
# default is ARMv7 Thumb-2, told to make ARMv6 Arm code with VFPv2 and the
# hard-float calling convention, as Raspberry Pi OS builds: the library then
# runs on every 32-bit Raspberry Pi from the Zero and Pi 1 (ARM1176) on.
# Against the armhf libraries of the multiarch tree (libssl-dev:armhf for the
# oracle tests). Test programs run under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabihf)

set(CMAKE_C_COMPILER arm-linux-gnueabihf-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)
set(CMAKE_C_FLAGS_INIT "-march=armv6+fp -mfloat-abi=hard -marm")
set(CMAKE_CXX_FLAGS_INIT "-march=armv6+fp -mfloat-abi=hard -marm")

# From /, as for 64-bit Arm: the multiarch libc6:armhf that the armhf JVM
# brings, at the program's own interpreter path.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm -L /)

set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/arm-linux-gnueabihf/pkgconfig:/usr/share/pkgconfig)
