// SPDX-License-Identifier: Apache-2.0
package com.tavix.pelmot.internal.win32;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

/** The platform key from os.name and os.arch as JVMs report them, and a 32-bit Arm JVM's float ABI. */
class PlatformKeyTest {

    /**
     * os.name and os.arch as JVMs report them, and a 32-bit Arm JVM's float ABI; "error" where no
     * library may be chosen.
     */
    @ParameterizedTest(name = "{0} / {1} / {2} -> {3}")
    @CsvSource({
        "Windows 10,          x86,      '',    windows-x86",
        "Windows 10,          amd64,    '',    windows-x86_64",
        "Windows 11,          amd64,    '',    windows-x86_64",
        "Windows 11,          aarch64,  '',    windows-aarch64",
        "Windows Server 2019, x86,      '',    windows-x86",
        "Windows Server 2022, amd64,    '',    windows-x86_64",
        "Linux,               amd64,    '',    linux-x86_64",
        "Linux,               x86_64,   '',    linux-x86_64",
        "Linux,               x64,      '',    linux-x86_64",
        "Linux,               x86,      '',    linux-x86",
        "Linux,               i386,     '',    linux-x86",
        "Linux,               i486,     '',    linux-x86",
        "Linux,               i586,     '',    linux-x86",
        "Linux,               i686,     '',    linux-x86",
        "Linux,               aarch64,  '',    linux-aarch64",
        "Linux,               arm64,    '',    linux-aarch64",
        "Linux,               i786,     '',    error",
        "Linux,               '',       '',    error",
        "SunOS,               sparcv9,  '',    error",
        "Mac OS X,            aarch64,  '',    error",
        "FreeBSD,             amd64,    '',    error",
        "Linux,               ppc64le,  '',    linux-ppc64le",
        "Linux,               s390x,    '',    linux-s390x",
        "Linux,               riscv64,  '',    linux-riscv64",
        "Linux,               ppc64,    '',    error",
        "Linux,               sparcv9,  '',    error",
        "Windows 11,          ppc64le,  '',    error",
        "Windows 11,          riscv64,  '',    error",
        "Linux,               arm,      hard,  linux-arm",
        "Linux,               arm,      soft,  error",
        "Linux,               arm,      '',    error",
        "Windows 11,          arm,      hard,  error",
    })
    void platformKey(String osName, String osArch, String armFloat, String expected) {
        if (expected.equals("error")) {
            IllegalArgumentException e = assertThrows(IllegalArgumentException.class,
                    () -> PlatformKey.of(osName, osArch, armFloat.isEmpty() ? null : armFloat));
            assertTrue(e.getMessage().contains("'"), e.getMessage());
        } else {
            assertEquals(expected, PlatformKey.of(osName, osArch, armFloat));
        }
    }

    /** A 32-bit Arm JVM's float ABI: sun.arch.abi where set, else its ELF header's flags. */
    @ParameterizedTest(name = "{0} / {1} -> {2}")
    @CsvSource({
        "gnueabihf, -1,         hard",
        "gnueabi,   0x05000400, soft",
        "'',        0x05000400, hard",
        "'',        0x05000200, soft",
        "'',        0x05000000, none",
        "'',        -1,         none",
    })
    void armFloat(String abi, String flags, String expected) {
        String found = PlatformKey.armFloat(abi, Long.decode(flags));
        assertEquals(expected, found == null ? "none" : found);
    }
}
