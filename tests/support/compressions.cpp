// SPDX-License-Identifier: Apache-2.0
#include "compressions.h"

bool processorHas(Sha1Compression compression) {
    return sha1ProcessorHas(sha1ReadProcessorFacts(), compression);
}

std::vector<Sha1Compression> availableCompressions() {
    std::vector<Sha1Compression> compressions;
    for (Sha1Compression compression : {Sha1Compression::portable, Sha1Compression::ssse3, Sha1Compression::avx2,
                                        Sha1Compression::shaExtensions, Sha1Compression::armv8}) {
        if (processorHas(compression)) compressions.push_back(compression);
    }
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
