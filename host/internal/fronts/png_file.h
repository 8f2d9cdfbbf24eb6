// PNG files of pictures: 8-bit indexed with the palette (snapshots, screenshots: the
// file holds exactly the page's bytes), 8-bit RGB (what a window showed), and reading
// both back (tests compare frames with them). A file is written under a temporary name
// beside its own and renamed into place when whole (frame_file.h); a final name that is
// not a regular file (a link, a FIFO) is refused.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace hvr {

// Writes width x height index bytes with `palette_size` (1..256) DAC colours of 6-bit
// components, each widened to 8 bits. False (and *error set) on failure.
bool write_indexed_png(const std::string& path, const uint8_t* pixels, int width, int height,
                       const uint8_t (*palette)[3], int palette_size, std::string* error);

// Writes width x height RGBA words (bytes R, G, B, A) as an RGB PNG.
bool write_rgb_png(const std::string& path, const uint32_t* rgba, int width, int height,
                   std::string* error);

// A PNG read back: indexes and palette for an indexed file (palette empty otherwise),
// and for every file the RGB of each pixel.
struct png_picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> indexes;                 // indexed files only
    std::vector<std::array<uint8_t, 3>> palette;  // 8-bit components
    std::vector<std::array<uint8_t, 3>> rgb;      // every pixel
};

bool read_png(const std::string& path, png_picture* image, std::string* error);

}  // namespace hvr
