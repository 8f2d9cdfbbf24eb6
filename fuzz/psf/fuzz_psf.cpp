// Fuzz target: arbitrary bytes as a PSF font. They are parsed in memory, then read from a
// file in a private scratch folder: as they stand when they look like a gzip stream (to
// try the decompression on broken streams), else gzip-compressed, when the file must give
// exactly what the bytes gave. A failed read leaves the glyphs untouched.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "fuzz/common/scratch_dir.h"
#include "host/internal/psf_font.h"

using namespace hvr;

namespace {

// More than this is refused by the file reader before it is parsed.
constexpr size_t max_compared_bytes = 4 << 20;

void fill_before(uint8_t glyphs[font_8x8_bytes]) {
    for (size_t i = 0; i < font_8x8_bytes; ++i) {
        glyphs[i] = static_cast<uint8_t>(i * 7 + 3);
    }
}

bool untouched(const uint8_t glyphs[font_8x8_bytes]) {
    uint8_t before[font_8x8_bytes];
    fill_before(before);
    return std::memcmp(glyphs, before, font_8x8_bytes) == 0;
}

void write_gzip(const std::string& path, const uint8_t* data, size_t size) {
    gzFile out = gzopen(path.c_str(), "wb");
    if (out == nullptr) {
        __builtin_trap();
    }
    if (size > 0 && gzwrite(out, data, static_cast<unsigned>(size)) != static_cast<int>(size)) {
        __builtin_trap();
    }
    gzclose(out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint8_t parsed[font_8x8_bytes];
    fill_before(parsed);
    std::string error;
    const bool parsed_ok = parse_psf_font(data, size, parsed, &error);
    if (!parsed_ok && (error.empty() || !untouched(parsed))) {
        __builtin_trap();
    }

    const bool gzip_stream = size >= 2 && data[0] == 0x1F && data[1] == 0x8B;
    const std::string path = fuzz_scratch::file("font.psf.gz");
    if (gzip_stream) {
        fuzz_scratch::write("font.psf.gz", data, size);
    } else {
        write_gzip(path, data, size);
    }
    uint8_t loaded[font_8x8_bytes];
    fill_before(loaded);
    std::string load_error;
    const bool loaded_ok = load_psf_font(path, loaded, &load_error);
    std::remove(path.c_str());
    if (!loaded_ok && (load_error.empty() || !untouched(loaded))) {
        __builtin_trap();
    }
    if (!gzip_stream && size <= max_compared_bytes &&
        (loaded_ok != parsed_ok || std::memcmp(loaded, parsed, font_8x8_bytes) != 0)) {
        __builtin_trap();  // the file gave something other than the bytes in it
    }
    return 0;
}
