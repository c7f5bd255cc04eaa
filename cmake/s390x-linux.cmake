# SPDX-License-Identifier: Apache-2.0
# IBM Z Linux (Debian s390x, big-endian) on an x86-64 Debian host: Debian's
# cross compiler (g++-s390x-linux-gnu). The multiarch libc6:s390x can be
# installed only while its version equals the host's, so test programs run
# under qemu-user with the cross compiler's own libc tree, unless the
# multiarch one is there (it then comes with the s390x JVM, whose libraries
# need it). The oracle tests need libssl-dev:s390x, which needs the same.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(CMAKE_LIBRARY_ARCHITECTURE s390x-linux-gnu)

set(CMAKE_C_COMPILER s390x-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER s390x-linux-gnu-g++)

if(EXISTS /lib/s390x-linux-gnu/libc.so.6)
    set(CMAKE_CROSSCOMPILING_EMULATOR qemu-s390x -L /)
else()
    set(CMAKE_CROSSCOMPILING_EMULATOR qemu-s390x -L /usr/s390x-linux-gnu)
endif()

set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/s390x-linux-gnu/pkgconfig:/usr/share/pkgconfig)
