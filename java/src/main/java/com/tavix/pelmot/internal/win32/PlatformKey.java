// SPDX-License-Identifier: Apache-2.0
package com.tavix.pelmot.internal.win32;

import java.io.IOException;
import java.io.InputStream;
import java.util.Locale;

/** The platform key, {@code <os>-<arch>}, under which the jar holds a JVM's library. */
final class PlatformKey {

    private PlatformKey() {}

    /**
     * The key of what a JVM reports as {@code os.name} and {@code os.arch}: {@code windows-x86},
     * {@code windows-x86_64}, {@code windows-aarch64}; {@code linux-} followed by {@code x86},
     * {@code x86_64}, {@code aarch64}, {@code arm} (hard-float only: {@code armFloat} "hard"),
     * {@code ppc64le}, {@code s390x} or {@code riscv64}. Anything else, big-endian {@code ppc64}
     * and soft-float (or unknown) Arm among it, is an {@link IllegalArgumentException}: an unknown
     * processor is never taken for another.
     */
    static String of(String osName, String osArch, String armFloat) {
        String os = osName == null ? "" : osName.toLowerCase(Locale.ROOT).trim();
        String arch = osArch == null ? "" : osArch.toLowerCase(Locale.ROOT).trim();
        boolean linux = os.startsWith("linux");
        if (!linux && !os.startsWith("windows")) {
            throw new IllegalArgumentException("no platform key for os.name '" + osName + "'");
        }
        String archKey;
        if (arch.equals("amd64") || arch.equals("x86_64") || arch.equals("x64")) {
            archKey = "x86_64";
        } else if (arch.equals("x86") || arch.length() == 4 && arch.charAt(0) == 'i' && arch.charAt(1) >= '3'
                && arch.charAt(1) <= '6' && arch.endsWith("86")) {
            archKey = "x86";
        } else if (arch.equals("aarch64") || arch.equals("arm64")) {
            archKey = "aarch64";
        } else if (linux && arch.equals("arm")) {
            if (!"hard".equals(armFloat)) {
                throw new IllegalArgumentException("no platform key for os.arch 'arm' with "
                        + (armFloat == null ? "an unknown" : armFloat + "-float") + " ABI: the jar's linux-arm library is hard-float");
            }
            archKey = "arm";
        } else if (linux && (arch.equals("ppc64le") || arch.equals("s390x") || arch.equals("riscv64"))) {
            archKey = arch;
        } else {
            throw new IllegalArgumentException("no platform key for os.arch '" + osArch + "' on " + (linux ? "Linux" : "Windows"));
        }
        return (linux ? "linux-" : "windows-") + archKey;
    }

    /** This JVM's key; {@link IllegalArgumentException} as {@link #of}. */
    static String current() {
        String osName = System.getProperty("os.name");
        String osArch = System.getProperty("os.arch");
        boolean arm = osArch != null && osArch.trim().equalsIgnoreCase("arm");
        return of(osName, osArch, arm ? armFloat(System.getProperty("sun.arch.abi"), launcherElfFlags()) : null);
    }

    /**
     * The float ABI of a 32-bit Arm JVM: "hard" or "soft" from {@code sun.arch.abi} where the JVM
     * sets it ({@code gnueabihf}, {@code gnueabi}), else from the flags of the JVM's own ELF
     * header ({@code EF_ARM_ABI_FLOAT_HARD} 0x400, {@code EF_ARM_ABI_FLOAT_SOFT} 0x200); null if
     * neither tells.
     */
    static String armFloat(String abiProperty, long elfFlags) {
        if (abiProperty != null && !abiProperty.isEmpty()) {
            String abi = abiProperty.toLowerCase(Locale.ROOT);
            return abi.endsWith("hf") ? "hard" : abi.startsWith("gnueabi") ? "soft" : null;
        }
        if (elfFlags < 0) {
            return null;
        }
        return (elfFlags & 0x400) != 0 ? "hard" : (elfFlags & 0x200) != 0 ? "soft" : null;
    }

    /** {@code e_flags} of this process's 32-bit ELF executable (Linux), or -1 if unreadable. */
    private static long launcherElfFlags() {
        byte[] header = new byte[40];
        try (InputStream in = new java.io.FileInputStream("/proc/self/exe")) {
            int n = 0;
            for (int r; n < header.length && (r = in.read(header, n, header.length - n)) > 0; ) {
                n += r;
            }
            // ELF magic, ELFCLASS32, little-endian.
            if (n < 40 || header[0] != 0x7f || header[1] != 'E' || header[2] != 'L' || header[3] != 'F' || header[4] != 1
                    || header[5] != 1) {
                return -1;
            }
            return (header[36] & 0xffL) | (header[37] & 0xffL) << 8 | (header[38] & 0xffL) << 16 | (header[39] & 0xffL) << 24;
        } catch (IOException e) {
            return -1;
        }
    }
}
