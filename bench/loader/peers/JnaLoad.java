// SPDX-License-Identifier: Apache-2.0
import com.sun.jna.Native;

/** JNA: Native.POINTER_SIZE, which its native dispatch library (loaded first) reports. See DeriveOneKey. */
public final class JnaLoad {
    public static void main(String[] args) {
        long start = System.nanoTime();
        int size = Native.POINTER_SIZE;
        long end = System.nanoTime();
        System.err.println("loader-bench " + (end - start) / 1e6 + " " + end + " " + size);
    }
}
