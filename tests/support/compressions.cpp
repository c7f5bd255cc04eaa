// SPDX-License-Identifier: Apache-2.0
#include "compressions.h"

std::vector<Sha1Compression> availableCompressions() {
    std::vector<Sha1Compression> compressions{Sha1Compression::portable};
#if defined(WPAPSK_SHA1_X86)
    if (sha1Ssse3Supported()) compressions.push_back(Sha1Compression::ssse3);
    if (sha1Avx2Supported()) compressions.push_back(Sha1Compression::avx2);
    if (sha1ExtensionsSupported()) compressions.push_back(Sha1Compression::shaExtensions);
#endif
#if defined(WPAPSK_SHA1_ARMV8)
    if (sha1Armv8Supported()) compressions.push_back(Sha1Compression::armv8);
#endif
    return compressions;
}

const char* compressionName(Sha1Compression compression) {
    switch (compression) {
        case Sha1Compression::shaExtensions:
            return "sha-extensions";
        case Sha1Compression::armv8:
            return "armv8";
        case Sha1Compression::ssse3:
            return "ssse3";
        case Sha1Compression::avx2:
            return "avx2";
        case Sha1Compression::portable:
            break;
    }
    return "portable";
}
