#include "compressions.h"

std::vector<Sha1Compression> availableCompressions() {
    std::vector<Sha1Compression> compressions{Sha1Compression::portable};
#if defined(WPAPSK_SHA1_X86)
    if (sha1ExtensionsSupported()) compressions.push_back(Sha1Compression::shaExtensions);
#endif
    return compressions;
}

const char* compressionName(Sha1Compression compression) {
    return compression == Sha1Compression::shaExtensions ? "sha-extensions" : "portable";
}
