// PNG files: indexed frames and RGB window pictures written and read back exactly, and
// the failures of both directions.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "host/internal/fronts/picture.h"
#include "host/internal/fronts/png_file.h"

using namespace hvr;

namespace {

// Writes small pictures to PNG files in the test directory, reads them back with read_png and
// compares every pixel. Indexed frames go in with a 6-bit palette and come back as indexes, a
// widened palette and RGB pixels; RGB pictures come back with no indexes. The failure tests check
// that a refused write leaves no file and a refused read leaves the caller's picture alone, each
// with an error text. Paths are fixed names, reused from case to case.
std::string temp_path(const char* name) {
    return testing::TempDir() + name;
}

TEST(HostPng, IndexedFramesRoundTripWithTheirPalette) {
    const struct {
        int width, height, palette_size;
    } cases[] = {{320, 200, 256}, {640, 480, 16}, {1, 1, 1}, {3, 5, 2}};
    for (const auto& c : cases) {
        std::vector<uint8_t> pixels(static_cast<size_t>(c.width) * c.height);
        for (size_t i = 0; i < pixels.size(); ++i) {
            // The remainder keeps each index inside the palette, down to the single colour of the
            // 1 x 1 case.
            pixels[i] = static_cast<uint8_t>((i * 31 + i / 7) % c.palette_size);
        }
        uint8_t palette[256][3] = {};
        for (int i = 0; i < c.palette_size; ++i) {
            palette[i][0] = static_cast<uint8_t>(i % 64);
            palette[i][1] = static_cast<uint8_t>((i * 5) % 64);
            palette[i][2] = static_cast<uint8_t>(63 - i % 64);
        }
        const std::string path = temp_path("host_png_indexed.png");
        std::string error;
        ASSERT_TRUE(write_indexed_png(path, pixels.data(), c.width, c.height, palette,
                                      c.palette_size, &error))
            << error;
        png_picture image;
        ASSERT_TRUE(read_png(path, &image, &error)) << error;
        EXPECT_EQ(image.width, c.width);
        EXPECT_EQ(image.height, c.height);
        EXPECT_EQ(image.indexes, pixels);
        // The file must bring back as many colours as were written, not a palette padded to a
        // larger size.
        ASSERT_EQ(image.palette.size(), static_cast<size_t>(c.palette_size));
        for (int i = 0; i < c.palette_size; ++i) {
            // The palette goes in as 6-bit values but is read back widened, so a 63 written is a
            // 255 read.
            const std::array<uint8_t, 3> want = {
                dac_6_to_8(palette[i][0]), dac_6_to_8(palette[i][1]), dac_6_to_8(palette[i][2])};
            EXPECT_EQ(image.palette[static_cast<size_t>(i)], want) << i;
        }
        ASSERT_EQ(image.rgb.size(), pixels.size());
        // The rgb pixels must agree with the indexes. In the 3 x 5 case the last pixel, number 14,
        // has index (434 + 2) % 2 = 0, whose colour 0, 0, 63 reads back as 0, 0, 255.
        EXPECT_EQ(image.rgb.back(), image.palette[pixels.back()]);
        std::remove(path.c_str());
    }
}

TEST(HostPng, RgbPicturesRoundTrip) {
    const int w = 7;
    const int h = 3;
    std::vector<uint32_t> rgba(w * h);
    for (size_t i = 0; i < rgba.size(); ++i) {
        // The three channels differ, so swapped ones are noticed: pixel 20 is 20, 180, 235.
        // Copying the bytes fixes their order in memory on any machine.
        const uint8_t b[4] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i * 9),
                              static_cast<uint8_t>(255 - i), 255};
        std::memcpy(&rgba[i], b, 4);
    }
    const std::string path = temp_path("host_png_rgb.png");
    std::string error;
    ASSERT_TRUE(write_rgb_png(path, rgba.data(), w, h, &error)) << error;
    png_picture image;
    ASSERT_TRUE(read_png(path, &image, &error)) << error;
    EXPECT_EQ(image.width, w);
    EXPECT_EQ(image.height, h);
    EXPECT_TRUE(image.indexes.empty());
    ASSERT_EQ(image.rgb.size(), rgba.size());
    for (size_t i = 0; i < rgba.size(); ++i) {
        const std::array<uint8_t, 3> want = {static_cast<uint8_t>(i), static_cast<uint8_t>(i * 9),
                                             static_cast<uint8_t>(255 - i)};
        EXPECT_EQ(image.rgb[i], want) << i;
    }
    std::remove(path.c_str());
}

TEST(HostPng, WriteFailuresAreReported) {
    // One pixel's worth of data and one colour are enough only because the sizes are refused
    // before anything is read; a width of 20000 or 257 colours would run past both arrays.
    const uint8_t pixel[4] = {};
    const uint8_t palette[1][3] = {};
    const struct {
        std::string path;
        int width, height, palette_size;
    } cases[] = {
        {"/nonexistent-dir/x.png", 1, 1, 1},       {temp_path("host_png_bad.png"), 0, 1, 1},
        {temp_path("host_png_bad.png"), 1, -1, 1}, {temp_path("host_png_bad.png"), 20000, 1, 1},
        {temp_path("host_png_bad.png"), 1, 1, 0},  {temp_path("host_png_bad.png"), 1, 1, 257},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(
            write_indexed_png(c.path, pixel, c.width, c.height, palette, c.palette_size, &error))
            << c.path;
        EXPECT_FALSE(error.empty());
        // Opening the path for reading shows whether a file exists there. A refused write must not
        // leave an empty or partial one behind.
        std::ifstream in(c.path);
        EXPECT_FALSE(in.good()) << "left a file at " << c.path;
    }
}

TEST(HostPng, BrokenFilesAreRefused) {
    uint8_t palette[2][3] = {{1, 2, 3}, {4, 5, 6}};
    const uint8_t pixels[64] = {1, 0, 1};
    const std::string good = temp_path("host_png_good.png");
    std::string error;
    ASSERT_TRUE(write_indexed_png(good, pixels, 8, 8, palette, 2, &error)) << error;
    std::ifstream in(good, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string broken = temp_path("host_png_broken.png");
    // The cuts go ever deeper: no bytes, wrong bytes, the 8-byte signature alone, a stop 7 bytes
    // into the chunk after the header, and a file that lacks its last 20 bytes. The last case
    // keeps the full length, since one byte is replaced and the 29 after it are kept.
    const std::vector<std::string> contents = {
        "", "not a png at all", bytes.substr(0, 8), bytes.substr(0, 40),
        bytes.substr(0, bytes.size() - 20),
        // A corrupted image-data byte: the checksum no longer matches.
        bytes.substr(0, bytes.size() - 30) + "\x55" + bytes.substr(bytes.size() - 29)};
    for (size_t i = 0; i < contents.size(); ++i) {
        {
            // The inner block closes the stream, so the bytes are on disk before read_png opens
            // the file.
            std::ofstream out(broken, std::ios::binary);
            out << contents[i];
        }
        png_picture image;
        // A marker: a failed read may not change the picture it was given, even when the header
        // with the real width of 8 was intact.
        image.width = 99;
        error.clear();
        EXPECT_FALSE(read_png(broken, &image, &error)) << "case " << i;
        EXPECT_FALSE(error.empty()) << "case " << i;
        EXPECT_EQ(image.width, 99) << "case " << i;
    }
    png_picture image;
    EXPECT_FALSE(read_png(temp_path("host_png_missing.png"), &image, &error));
    std::remove(good.c_str());
    std::remove(broken.c_str());
}

}  // namespace
