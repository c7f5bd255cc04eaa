// SPDX-License-Identifier: Apache-2.0
// A library that is not ours, for the loader's race test: loading it at all
// runs its constructor, which leaves the file named by WPAPSK_FOREIGN_MARK.
#include <cstdio>
#include <cstdlib>

namespace {

__attribute__((constructor)) void markLoaded() {
    if (const char* mark = std::getenv("WPAPSK_FOREIGN_MARK")) {
        if (std::FILE* file = std::fopen(mark, "w")) {
            std::fputs("a foreign library ran in this JVM\n", file);
            std::fclose(file);
        }
    }
}

}  // namespace
