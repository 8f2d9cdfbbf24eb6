// PCX images of a page: the exact file of a one-colour page, the run-length code with its
// break at each row's end, the round trip, files in the older one-stream form, an
// independent reader, and loading files that are short, empty or not PCX files at all.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "display/pcx.h"
#include "video_fixture.h"

using namespace hvr;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes save_page(int page) {
    FILE* f = std::tmpfile();
    EXPECT_NE(f, nullptr);
    EXPECT_EQ(save_pcx(f, page), 0);
    long size = std::ftell(f);
    Bytes bytes(static_cast<size_t>(size));
    std::rewind(f);
    EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fclose(f);
    return bytes;
}

void load_page(const Bytes& bytes, int page) {
    FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    if (!bytes.empty()) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
    }
    std::rewind(f);
    EXPECT_EQ(load_pcx(f, page), 0);
    std::fclose(f);
}

Bytes header_bytes() {
    Bytes h(128, 0);
    h[0] = 0x0A;
    h[1] = 5;
    h[2] = 1;
    h[3] = 8;
    h[8] = 319 & 0xFF;
    h[9] = 319 >> 8;
    h[10] = 199;
    h[12] = 75;
    h[14] = 75;
    h[64] = 0x13;
    h[65] = 1;
    h[66] = 320 & 0xFF;
    h[67] = 320 >> 8;
    return h;
}

Bytes palette_bytes() {
    Bytes p;
    for (int i = 0; i < 256; i++) {
        uint8_t r = 0;
        uint8_t g = 0;
        uint8_t b = 0;
        bios_get_dac(static_cast<uint8_t>(i), &r, &g, &b);
        p.push_back(static_cast<uint8_t>(r * 4));
        p.push_back(static_cast<uint8_t>(g * 4));
        p.push_back(static_cast<uint8_t>(b * 4));
    }
    return p;
}

// Runs of random length (1 to 140, so many reach across row ends) and random values on
// both sides of 0xC0.
void fill_runs(int page, uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> value(0, 255);
    std::uniform_int_distribution<int> length(1, 140);
    int x = 0;
    int y = 0;
    while (y < 200) {
        int n = length(rng);
        uint8_t v = static_cast<uint8_t>(value(rng));
        for (int i = 0; i < n && y < 200; i++) {
            put_pixel(page, x, y, v);
            if (++x == 320) {
                x = 0;
                y++;
            }
        }
    }
}

// The pixel counts of the runs in a file's picture, up to the 64000th pixel; `end` gets
// the offset just after the last run.
std::vector<int> run_lengths(const Bytes& file, size_t* end) {
    std::vector<int> runs;
    size_t at = 128;
    int pixels = 0;
    while (pixels < 64000 && at < file.size()) {
        int n = 1;
        if ((file[at] & 0xC0) == 0xC0) {
            n = file[at] & 0x3F;
            at++;
        }
        at++;
        runs.push_back(n);
        pixels += n;
    }
    *end = at;
    return runs;
}

// A Python with Pillow, if this machine has one (empty if not).
std::string python_with_pillow() {
    for (const char* python : {"python3", "/usr/bin/python3"}) {
        const std::string probe = std::string(python) + " -c 'import PIL.Image' > /dev/null 2>&1";
        if (std::system(probe.c_str()) == 0) {
            return python;
        }
    }
    return "";
}

}  // namespace

TEST_F(VideoTest, OneColourPageFile) {
    bios_set_dac(200, 63, 1, 32);
    for (int c : {0, 5, 0xBF, 0xC0, 0xFF}) {
        clr_page(2, c);
        Bytes file = save_page(2);
        EXPECT_TRUE(normal_state());
        Bytes expected = header_bytes();
        for (int row = 0; row < 200; row++) {  // 320 = 5 x 63 + 5, a row at a time
            for (int i = 0; i < 5; i++) {
                expected.push_back(0xFF);
                expected.push_back(static_cast<uint8_t>(c));
            }
            expected.push_back(0xC5);
            expected.push_back(static_cast<uint8_t>(c));
        }
        expected.push_back(0x0C);
        Bytes palette = palette_bytes();
        expected.insert(expected.end(), palette.begin(), palette.end());
        EXPECT_EQ(file.size(), 3297u) << "colour " << c;
        EXPECT_EQ(file, expected) << "colour " << c;
    }
    Bytes palette = palette_bytes();
    EXPECT_EQ(palette[600], 252);
    EXPECT_EQ(palette[601], 4);
    EXPECT_EQ(palette[602], 128);
}

TEST_F(VideoTest, PcxSinglePixelsAndRuns) {
    // Pixels 0..4: 0x10, 0xC5, 0x40, 0x40, 0x41, then zeros.
    put_pixel(0, 0, 0, 0x10);
    put_pixel(0, 1, 0, 0xC5);
    put_pixel(0, 2, 0, 0x40);
    put_pixel(0, 3, 0, 0x40);
    put_pixel(0, 4, 0, 0x41);
    Bytes file = save_page(0);
    const Bytes start = {0x10, 0xC1, 0xC5, 0xC2, 0x40, 0x41, 0xFF, 0x00};
    ASSERT_GT(file.size(), 128 + start.size());
    EXPECT_EQ(Bytes(file.begin() + 128, file.begin() + 128 + static_cast<long>(start.size())),
              start);
}

TEST_F(VideoTest, PutbyteWritesRuns) {
    struct Case {
        uint8_t value;
        int count;
        Bytes bytes;
    };
    const Case cases[] = {
        {0x40, 1, {0x40}},
        {0xC5, 1, {0xC1, 0xC5}},
        {0xBF, 1, {0xBF}},
        {0x00, 0, {}},
        {0xC0, 0, {}},
        {0x12, 2, {0xC2, 0x12}},
        {0x12, 63, {0xFF, 0x12}},
        {0xFF, 1, {0xC1, 0xFF}},
    };
    for (const Case& c : cases) {
        FILE* f = std::tmpfile();
        ASSERT_NE(f, nullptr);
        putbyte(c.value, c.count, f);
        Bytes got(static_cast<size_t>(std::ftell(f)));
        std::rewind(f);
        EXPECT_EQ(std::fread(got.data(), 1, got.size(), f), got.size());
        std::fclose(f);
        EXPECT_EQ(got, c.bytes) << "value " << int(c.value) << " count " << c.count;
    }
}

TEST_F(VideoTest, GetbyteReadsRuns) {
    struct Case {
        Bytes bytes;
        int result;
        uint8_t value;
        int count;
    };
    const Case cases[] = {
        {{0x40}, 0, 0x40, 1},
        {{0xC5, 0x07}, 0, 0x07, 5},
        {{0xC0, 0x33}, 0, 0x33, 0},
        {{0xFF, 0xC9}, 0, 0xC9, 63},
        {{}, -1, 0, 0},
        {{0xC3}, -1, 0, 0},
        {{0xBF}, 0, 0xBF, 1},
    };
    for (const Case& c : cases) {
        FILE* f = std::tmpfile();
        ASSERT_NE(f, nullptr);
        if (!c.bytes.empty()) {
            std::fwrite(c.bytes.data(), 1, c.bytes.size(), f);
        }
        std::rewind(f);
        uint8_t value = 0;
        int count = 0;
        EXPECT_EQ(getbyte(&value, &count, f), c.result);
        if (c.result == 0) {
            EXPECT_EQ(value, c.value);
            EXPECT_EQ(count, c.count);
        }
        std::fclose(f);
    }
}

TEST_F(VideoTest, GetPixelReadsThroughReadMapSelect) {
    fill_pattern(3, 8);
    for (int y : {0, 1, 99, 199}) {
        for (int x : {0, 1, 2, 3, 4, 161, 319}) {
            EXPECT_EQ(get_pixel(static_cast<uint16_t>(y * 320 + x), 3), pixel(3, x, y));
        }
    }
}

TEST_F(VideoTest, PcxRoundTripReproducesThePage) {
    // Runs of every length, values on both sides of 0xC0, and runs across row ends.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> value(0, 255);
    std::uniform_int_distribution<int> length(1, 140);
    int x = 0;
    int y = 0;
    while (y < 200) {
        int n = length(rng);
        uint8_t v = static_cast<uint8_t>(value(rng));
        for (int i = 0; i < n && y < 200; i++) {
            put_pixel(1, x, y, v);
            if (++x == 320) {
                x = 0;
                y++;
            }
        }
    }
    fill_pattern(2, 77);
    auto page1 = page_image(1);
    auto others = std::vector<std::vector<uint8_t>>{page_image(0), page_image(3)};
    Bytes palette = palette_bytes();
    Bytes file = save_page(1);
    load_page(file, 2);
    EXPECT_TRUE(normal_state());
    EXPECT_EQ(page_image(2), page1);
    EXPECT_EQ(page_image(1), page1);
    EXPECT_EQ(page_image(0), others[0]);
    EXPECT_EQ(page_image(3), others[1]);
    EXPECT_EQ(palette_bytes(), palette);
    EXPECT_EQ(plane_word(0xFF00 + 0x42), 0x42424242u);  // colour table untouched
}

// A file shorter than the picture leaves the rows it does not reach; a run cut off after
// its count byte is not stored, and the incomplete row is not written.
TEST_F(VideoTest, PcxTruncatedFileWritesOnlyWholeRows) {
    fill_pattern(0, 4);
    auto before = page_image(0);
    Bytes file = header_bytes();
    for (int i = 0; i < 5; i++) {  // 320 pixels of 9: row 0
        file.push_back(0xC0 | 63);
        file.push_back(9);
    }
    file.push_back(0xC5);
    file.push_back(9);
    for (int i = 0; i < 100; i++) {  // 100 pixels of row 1
        file.push_back(0x11);
    }
    file.push_back(0xC8);  // count byte without its value
    load_page(file, 0);
    auto after = page_image(0);
    for (int x = 0; x < 320; x++) {
        EXPECT_EQ(after[static_cast<size_t>(x)], 9);
    }
    EXPECT_EQ(std::vector<uint8_t>(after.begin() + 320, after.end()),
              std::vector<uint8_t>(before.begin() + 320, before.end()));
}

// Whatever the file holds, loading writes only into the page it is given.
TEST_F(VideoTest, PcxLoadOfAnyFileStaysInsideThePage) {
    std::mt19937 rng(2024);
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<Bytes> files;
    files.push_back({});                // empty
    files.push_back(Bytes(50, 0xAA));   // shorter than the header
    files.push_back(Bytes(128, 0x0A));  // only a header
    Bytes text(3000, 'x');              // not a PCX file at all
    files.push_back(text);
    Bytes long_runs = header_bytes();  // far more pixels than a page
    for (int i = 0; i < 5000; i++) {
        long_runs.push_back(0xFF);
        long_runs.push_back(static_cast<uint8_t>(i));
    }
    files.push_back(long_runs);
    Bytes noise(70000);
    for (auto& b : noise) {
        b = static_cast<uint8_t>(byte(rng));
    }
    files.push_back(noise);
    Bytes zero_runs = header_bytes();  // runs of no pixels
    for (int i = 0; i < 1000; i++) {
        zero_runs.push_back(0xC0);
        zero_runs.push_back(0x55);
    }
    files.push_back(zero_runs);
    for (size_t f = 0; f < files.size(); f++) {
        for (int page = 0; page < 4; page++) {
            SetUp();
            for (int p = 0; p < 4; p++) {
                fill_pattern(p, 60u + static_cast<uint32_t>(p));
            }
            auto memory = all_memory();
            load_page(files[f], page);
            EXPECT_TRUE(normal_state());
            auto after = all_memory();
            uint32_t first = static_cast<uint32_t>(page) * 16000;
            for (uint32_t o = 0; o < 65536; o++) {
                if (o < first || o >= first + 16000) {
                    ASSERT_EQ(after[o], memory[o])
                        << "file " << f << " page " << page << " offset " << o;
                }
            }
        }
    }
}

TEST_F(VideoTest, PcxLoadStopsAfterTwoHundredRows) {
    Bytes file = header_bytes();
    for (int i = 0; i < 64000 / 40; i++) {
        file.push_back(0xC0 | 40);
        file.push_back(static_cast<uint8_t>(i / 8 + 1));  // one value per row
    }
    for (int i = 0; i < 200; i++) {  // more rows that must not be written
        file.push_back(0xFF);
        file.push_back(0xEE);
    }
    load_page(file, 1);
    for (int y = 0; y < 200; y++) {
        EXPECT_EQ(pixel(1, 0, y), static_cast<uint8_t>(y + 1));
        EXPECT_EQ(pixel(1, 319, y), static_cast<uint8_t>(y + 1));
    }
    EXPECT_EQ(pixel(2, 0, 0), 0);
}

// No run reaches across the end of a scan line: a run that would is cut at the row's
// end and the rest starts the next row. The picture still ends exactly at pixel 64000,
// followed by the palette block.
TEST_F(VideoTest, PcxRunsStopAtEachRowEnd) {
    for (uint32_t seed : {7u, 8u, 9u}) {
        fill_runs(1, seed);
        const Bytes file = save_page(1);
        size_t end = 0;
        const std::vector<int> runs = run_lengths(file, &end);
        int pixels = 0;
        for (int n : runs) {
            ASSERT_GE(n, 1);
            ASSERT_LE(n, 63);
            ASSERT_LE(pixels % 320 + n, 320) << "a run across the end of row " << pixels / 320;
            pixels += n;
        }
        EXPECT_EQ(pixels, 64000);
        ASSERT_EQ(file.size(), end + 1 + 768) << "seed " << seed;
        EXPECT_EQ(file[end], 0x0C);
    }
}

// Files in which runs go on across row ends (the page as one stream, as save_pcx wrote
// them before) load as they always did.
TEST_F(VideoTest, PcxLoadsRunsAcrossRowEnds) {
    // One colour as one stream: 1015 runs of 63 and one of 55.
    Bytes one_colour = header_bytes();
    for (int i = 0; i < 1015; i++) {
        one_colour.push_back(0xFF);
        one_colour.push_back(0x3A);
    }
    one_colour.push_back(0xF7);
    one_colour.push_back(0x3A);
    one_colour.push_back(0x0C);
    load_page(one_colour, 2);
    EXPECT_EQ(page_image(2), std::vector<uint8_t>(64000, 0x3A));

    // Row y ends in 10 pixels of 0xD0 + y that go on for 10 more at the start of row y + 1:
    // each run of 20 crosses a row end.
    Bytes crossing = header_bytes();
    std::vector<uint8_t> want(64000);
    for (int i = 0; i < 64000; i++) {
        want[static_cast<size_t>(i)] = static_cast<uint8_t>(i / 320 % 7);
    }
    for (int y = 0; y < 200; y++) {
        const int from = y == 0 ? 0 : 10;  // row 0 starts the picture
        for (int x = from; x < 310; x++) {
            crossing.push_back(static_cast<uint8_t>(y % 7));
        }
        crossing.push_back(0xC0 | 20);
        crossing.push_back(static_cast<uint8_t>(0xD0 + y % 16));
        for (int x = 310; x < 320; x++) {
            want[static_cast<size_t>(y * 320 + x)] = static_cast<uint8_t>(0xD0 + y % 16);
        }
        if (y + 1 < 200) {
            for (int x = 0; x < 10; x++) {
                want[static_cast<size_t>((y + 1) * 320 + x)] = static_cast<uint8_t>(0xD0 + y % 16);
            }
        }
    }
    load_page(crossing, 0);
    EXPECT_EQ(page_image(0), want);
    EXPECT_TRUE(normal_state());
}

// An independent reader of the format (Python's Pillow, when the machine has it) reads
// the page and the palette of a saved file exactly.
TEST_F(VideoTest, PcxReadByPillow) {
    const std::string python = python_with_pillow();
    if (python.empty()) {
        GTEST_SKIP() << "no Python with Pillow on this machine";
    }
    fill_runs(3, 11);
    bios_set_dac(0xC7, 63, 2, 33);
    const Bytes file = save_page(3);
    const std::string base = ::testing::TempDir() + "pcx_pillow_" + std::to_string(getpid());
    {
        FILE* f = std::fopen((base + ".pcx").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(file.data(), 1, file.size(), f);
        std::fclose(f);
    }
    // The picture's bytes, then the palette's 768, as Pillow decoded them.
    const std::string script =
        "import sys, PIL.Image as I; im = I.open(sys.argv[1]); "
        "im.load(); assert im.mode == 'P' and im.size == (320, 200); "
        "open(sys.argv[2], 'wb').write(im.tobytes() + "
        "bytes(im.getpalette()[:768]))";
    const std::string cmd = python + " -c \"" + script + "\" " + base + ".pcx " + base + ".raw";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << "Pillow refused the file";
    Bytes decoded(64000 + 768);
    FILE* f = std::fopen((base + ".raw").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(std::fread(decoded.data(), 1, decoded.size(), f), decoded.size());
    EXPECT_EQ(std::fgetc(f), EOF);
    std::fclose(f);
    std::remove((base + ".pcx").c_str());
    std::remove((base + ".raw").c_str());
    EXPECT_EQ(Bytes(decoded.begin(), decoded.begin() + 64000), page_image(3));
    EXPECT_EQ(Bytes(decoded.begin() + 64000, decoded.end()), palette_bytes());
}
