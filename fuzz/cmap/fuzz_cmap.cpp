// Fuzz target: arbitrary bytes as a colour-map file.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "files/files.h"

using namespace hvr;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    FILE* in = fmemopen(const_cast<uint8_t*>(data), size, "r");
    if (in == nullptr) {
        return 0;
    }
    // Exactly as many entries as the reader may fill, so that the sanitizer sees any
    // write beyond them.
    uint16_t* map = new uint16_t[COLORMAP_MAX];
    const int n = read_colormap(in, map, COLORMAP_MAX);
    if (n < 0 || n > COLORMAP_MAX) {
        __builtin_trap();
    }
    delete[] map;
    std::fclose(in);
    return 0;
}
