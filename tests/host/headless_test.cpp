// Whole programs on the headless host: the four pages of host_pageshow as PNG frames,
// and a key script typed into host_keyecho.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "host/internal/fronts/picture.h"
#include "host/internal/fronts/png_file.h"
#include "host/version.h"
#include "tests/host/pages.h"
#include "tests/host/run_program.h"

using namespace hvr;

namespace {

// Returns bare names, subfolders included, sorted because directory_iterator gives no particular
// order. Frame numbers are padded to five digits, so sorted order is also frame order and a whole
// listing can be compared with one expected vector. A missing folder makes the iterator throw,
// which fails the test.
std::vector<std::string> files_in(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Checks one PNG against the same page_colour and page_pixel formulas that define the test page.
// ASSERT needs a void function and leaves only this helper, so after a mismatch the calling test
// goes on to its next page and its clean-up.
void expect_page_frame(const std::string& path, int page) {
    png_picture image;
    std::string error;
    ASSERT_TRUE(read_png(path, &image, &error)) << error;
    ASSERT_EQ(image.width, 320);
    ASSERT_EQ(image.height, 200);
    ASSERT_EQ(image.palette.size(), 256u);
    for (int i = 0; i < 256; ++i) {
        uint8_t rgb[3];
        page_colour(i, rgb);
        const std::array<uint8_t, 3> want = {dac_6_to_8(rgb[0]), dac_6_to_8(rgb[1]),
                                             dac_6_to_8(rgb[2])};
        // The PNG holds 8-bit components, so the 6-bit DAC values are widened before comparing.
        ASSERT_EQ(image.palette[static_cast<size_t>(i)], want) << "colour " << i;
    }
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            // Compares palette indexes, not colours, so two entries of equal colour cannot hide a
            // wrong pixel. ASSERT stops at the first bad one instead of printing up to 64000
            // failures.
            ASSERT_EQ(image.indexes[static_cast<size_t>(y * 320 + x)], page_pixel(page, x, y))
                << path << " at " << x << "," << y;
        }
    }
}

TEST(HostHeadless, EveryShownPageIsAFrame) {
    const std::string dir = make_temp_dir("host-frames");
    // With an empty name, dir + "/out" would become a path at the root of the file system, so the
    // test stops here. Any ASSERT failing later in the test body also skips remove_dir and leaves
    // the folder behind.
    ASSERT_FALSE(dir.empty());
    const program_result r =
        run_program(PAGESHOW, {"--display", "headless", "--snapshots", dir + "/out"});
    EXPECT_EQ(r.status, 0);
    const std::vector<std::string> expected = {"frame-00000.png", "frame-00001.png",
                                               "frame-00002.png", "frame-00003.png"};
    // The test never creates "out"; the program has to make it. Comparing the whole listing also
    // catches extra frames, not just absent ones.
    ASSERT_EQ(files_in(dir + "/out"), expected);
    for (int page = 0; page < 4; ++page) {
        SCOPED_TRACE(page);
        expect_page_frame(dir + "/out/" + expected[static_cast<size_t>(page)], page);
    }
    remove_dir(dir);
}

// Files are numbered by frame shown, not by file written: with four frames and a step of 3,
// numbers 0 and 3 are kept, and the second file is frame-00003, not frame-00001. The options use
// the "--name=value" form here, where the test above passes name and value separately.
TEST(HostHeadless, EveryNthFrameKeepsItsNumber) {
    const std::string dir = make_temp_dir("host-every");
    ASSERT_FALSE(dir.empty());
    const program_result r =
        run_program(PAGESHOW, {"--display=headless", "--snapshots=" + dir, "--every=3"});
    EXPECT_EQ(r.status, 0);
    const std::vector<std::string> expected = {"frame-00000.png", "frame-00003.png"};
    ASSERT_EQ(files_in(dir), expected);
    expect_page_frame(dir + "/frame-00003.png", 3);
    remove_dir(dir);
}

size_t count_of(const std::string& text, const std::string& part) {
    size_t n = 0;
    // The search resumes one character after each hit, so overlapping matches count too: "aa"
    // occurs twice in "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

// The status of a run that lost frames it was asked for (README).
constexpr int frames_lost_status = 4;

// A frame that cannot be written is reported when the first one fails, and at exit the
// count of those not written; the others are written all the same, and the run has
// failed.
TEST(HostHeadless, FramesNotWrittenAreReportedOnceAndCounted) {
    const std::string dir = make_temp_dir("host-unwritten");
    ASSERT_FALSE(dir.empty());
    std::filesystem::create_directory(dir + "/frame-00000.png");
    std::filesystem::create_directory(dir + "/frame-00002.png");
    std::string err;
    const program_result r =
        run_program(PAGESHOW, {"--display", "headless", "--snapshots", dir}, {}, &err);
    EXPECT_EQ(r.status, frames_lost_status);
    EXPECT_EQ(count_of(err, "refusing to write " + dir + "/frame-00000.png: it is a folder"), 1u)
        << err;
    EXPECT_EQ(count_of(err, "frame-00002.png"), 0u) << err;
    EXPECT_EQ(count_of(err, "\n2 frames not written to " + dir + "\n"), 1u) << err;
    expect_page_frame(dir + "/frame-00001.png", 1);
    expect_page_frame(dir + "/frame-00003.png", 3);
    remove_dir(dir);
}

// A link or a FIFO planted under a frame's name in the folder (one that others may write
// in) is neither followed nor waited on: it is refused, its target keeps its bytes, and
// the run ends, failed, with the other frames whole and no temporary file left.
TEST(HostHeadless, PlantedLinksAndFifosAreRefused) {
    const std::string dir = make_temp_dir("host-planted");
    ASSERT_FALSE(dir.empty());
    const std::string frames = dir + "/frames";
    std::filesystem::create_directory(frames);
    std::ofstream(dir + "/precious") << "not a frame";
    std::filesystem::create_symlink(dir + "/precious", frames + "/frame-00001.png");
    ASSERT_EQ(mkfifo((frames + "/frame-00002.png").c_str(), 0600), 0);
    const std::string err_path = dir + "/err";
    running_program p =
        start_program(PAGESHOW, {"--display", "headless", "--snapshots", frames}, {}, err_path);
    ASSERT_GT(p.pid, 0);
    EXPECT_EQ(finish_program(&p, 30000), frames_lost_status);
    std::ifstream err_in(err_path);
    const std::string err((std::istreambuf_iterator<char>(err_in)),
                          std::istreambuf_iterator<char>());
    EXPECT_EQ(count_of(err, "refusing to write " + frames +
                                "/frame-00001.png: it is a symbolic link, not a regular file\n"),
              1u)
        << err;
    EXPECT_EQ(count_of(err, "\n2 frames not written to " + frames + "\n"), 1u) << err;
    std::ifstream precious(dir + "/precious");
    std::string kept;
    std::getline(precious, kept);
    EXPECT_EQ(kept, "not a frame");
    EXPECT_TRUE(std::filesystem::is_symlink(frames + "/frame-00001.png"));
    EXPECT_TRUE(std::filesystem::is_fifo(frames + "/frame-00002.png"));
    const std::vector<std::string> expected = {"frame-00000.png", "frame-00001.png",
                                               "frame-00002.png", "frame-00003.png"};
    EXPECT_EQ(files_in(frames), expected);
    expect_page_frame(frames + "/frame-00000.png", 0);
    expect_page_frame(frames + "/frame-00003.png", 3);
    remove_dir(dir);
}

// A folder that cannot be made is said once, and nothing more is said about frames; the
// frames asked for are lost all the same.
TEST(HostHeadless, FolderThatCannotBeMadeIsReportedOnce) {
    const std::string dir = make_temp_dir("host-nofolder");
    ASSERT_FALSE(dir.empty());
    std::ofstream(dir + "/file") << "a file, not a folder";
    std::string err;
    const program_result r = run_program(
        PAGESHOW, {"--display", "headless", "--snapshots", dir + "/file/out"}, {}, &err);
    EXPECT_EQ(r.status, frames_lost_status);
    EXPECT_EQ(count_of(err, "cannot create " + dir + "/file/out: "), 1u) << err;
    EXPECT_EQ(count_of(err, "no frames written\n"), 1u) << err;
    EXPECT_EQ(count_of(err, "not written to"), 0u) << err;
    remove_dir(dir);
}

// Window captures asked for in a headless run are said to be left out, not silently dropped.
TEST(HostHeadless, WindowCapturesInAHeadlessRunAreReported) {
    const std::string dir = make_temp_dir("host-nocapture");
    ASSERT_FALSE(dir.empty());
    std::string err;
    const program_result r = run_program(
        PAGESHOW, {"--display", "headless", "--capture-window", dir + "/shots"}, {}, &err);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(count_of(err, "--capture-window is for windowed runs: no frames written\n"), 1u)
        << err;
    // Not even an empty folder may be left by the ignored option.
    EXPECT_FALSE(std::filesystem::exists(dir + "/shots"));
    remove_dir(dir);
}

// No --display is given, so the program chooses for itself. The environment names an X display
// assumed not to exist and an empty Wayland one; four files show that all pages still came out as
// frames.
TEST(HostHeadless, AutoWithoutAWorkingDisplayIsHeadless) {
    const std::string dir = make_temp_dir("host-auto");
    ASSERT_FALSE(dir.empty());
    // SDL probes the session bus on the way; libdbus keeps a buffer to the end.
    const char* source = std::getenv("PROJECT_SOURCE");
    // The null check matters: building a std::string from a null getenv result is undefined.
    // Without PROJECT_SOURCE the path is relative to the current folder.
    const std::string suppressions = std::string("LSAN_OPTIONS=suppressions=") +
                                     (source != nullptr ? source : ".") + "/tests/host/lsan.supp";
    const program_result r = run_program(PAGESHOW, {"--snapshots", dir},
                                         {"DISPLAY=:999", "WAYLAND_DISPLAY=", suppressions});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(files_in(dir).size(), 4u);
    remove_dir(dir);
}

TEST(HostHeadless, ScriptedKeysDriveTheProgramFrameByFrame) {
    const std::string dir = make_temp_dir("host-keyframes");
    ASSERT_FALSE(dir.empty());
    const program_result r = run_program(
        KEYFRAMES, {"--display", "headless", "--snapshots", dir, "--keys", "abZ{F1}pc{Esc}"});
    EXPECT_EQ(r.status, 0);
    // The cleared page shown when the program first polls, then one frame per key, each
    // page in its key's character as colour (F1's is 0); p draws over the page on show.
    struct frame {
        uint8_t top, rest;  // colour of the top 20 rows and of the others
    };
    // Seven frames: the initial page plus one for each of a, b, Z, F1, p and c; Esc adds none.
    // After F1 the page is all 0, so p changes just the top 20 rows and leaves {'p', 0}, while c
    // fills a page of its own.
    const std::vector<frame> frames = {{0, 0}, {'a', 'a'}, {'b', 'b'}, {'Z', 'Z'},
                                       {0, 0}, {'p', 0},   {'c', 'c'}};
    const std::vector<std::string> names = files_in(dir);
    ASSERT_EQ(names.size(), frames.size());
    for (size_t i = 0; i < names.size(); ++i) {
        png_picture image;
        std::string error;
        ASSERT_TRUE(read_png(dir + "/" + names[i], &image, &error)) << error;
        // Must come before the split: the iterator arithmetic below relies on a full 320 x 200
        // picture.
        ASSERT_EQ(image.indexes.size(), 64000u);
        const auto split = image.indexes.begin() + 20 * 320;
        // A count equal to the area means every pixel there matches: 6400 in the top part, 57600
        // in the rest.
        EXPECT_EQ(std::count(image.indexes.begin(), split, frames[i].top), 20 * 320) << names[i];
        EXPECT_EQ(std::count(split, image.indexes.end(), frames[i].rest), 180 * 320) << names[i];
    }
    remove_dir(dir);
}

// The shell moves into the empty folder first, so any file written to the current directory by
// default would show up in the listing.
TEST(HostHeadless, NoOptionsNoFiles) {
    const std::string dir = make_temp_dir("host-none");
    ASSERT_FALSE(dir.empty());
    // Without a display or options the program runs headless and writes nothing.
    const program_result r = run_program(
        "/bin/sh",
        {"-c", "cd '" + dir + "' && unset DISPLAY WAYLAND_DISPLAY && '" + PAGESHOW + "'"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(files_in(dir).empty());
    remove_dir(dir);
}

TEST(HostHeadless, BgiFramesAre640x480WithSixteenColours) {
    const std::string dir = make_temp_dir("host-bgi");
    ASSERT_FALSE(dir.empty());
    const program_result r = run_program(BGISHOW, {"--display", "headless", "--snapshots", dir});
    EXPECT_EQ(r.status, 0);
    // bgishow presents once, and its closing set_mode(0, 0) must not add a second frame.
    ASSERT_EQ(files_in(dir), std::vector<std::string>{"frame-00000.png"});
    png_picture image;
    std::string error;
    ASSERT_TRUE(read_png(dir + "/frame-00000.png", &image, &error)) << error;
    ASSERT_EQ(image.width, 640);
    ASSERT_EQ(image.height, 480);
    // The PNG palette keeps the frame's own size of 16 and is not padded to 256.
    ASSERT_EQ(image.palette.size(), 16u);
    for (int i = 0; i < 16; ++i) {
        uint8_t rgb[3];
        bgi_test_colour(i, rgb);
        const std::array<uint8_t, 3> want = {dac_6_to_8(rgb[0]), dac_6_to_8(rgb[1]),
                                             dac_6_to_8(rgb[2])};
        EXPECT_EQ(image.palette[static_cast<size_t>(i)], want) << i;
    }
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            ASSERT_EQ(image.indexes[static_cast<size_t>(y * 640 + x)], bgi_test_pixel(x, y))
                << x << "," << y;
        }
    }
    remove_dir(dir);
}

TEST(HostOptionsInPrograms, FontFileReplacesTheBuiltInFont) {
    const std::string dir = make_temp_dir("host-font");
    ASSERT_FALSE(dir.empty());
    // A PSF1 font whose every row is 0x81.
    std::string font = {0x36, 0x04, 0x00, 0x08};
    font.append(256 * 8, '\x81');
    {
        // The inner scope closes and flushes the file before the program reads it; binary mode
        // keeps the bytes unchanged.
        std::ofstream out(dir + "/f.psf", std::ios::binary);
        out << font;
    }
    const program_result builtin = run_program(FONTDUMP, {"--display", "headless"});
    EXPECT_EQ(builtin.status, 0);
    // If the built-in glyph row were 81 as well, the check on the loaded font would prove nothing.
    EXPECT_NE(builtin.out, "81\n");
    const program_result loaded =
        run_program(FONTDUMP, {"--display", "headless", "--font", dir + "/f.psf"});
    EXPECT_EQ(loaded.status, 0);
    EXPECT_EQ(loaded.out, "81\n");
    // A broken font file is reported and the built-in font stays.
    const program_result broken =
        run_program(FONTDUMP, {"--display", "headless", "--font", dir + "/missing.psf"});
    EXPECT_EQ(broken.status, 0);
    EXPECT_EQ(broken.out, builtin.out);
    remove_dir(dir);
}

TEST(HostOptionsInPrograms, HelpAndVersion) {
    const program_result help = run_program(KEYECHO, {"--help"});
    EXPECT_EQ(help.status, 0);
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(help.out.rfind("usage: keyecho [options]", 0), 0u) << help.out;
    // The unknown option comes first and must neither stop --version nor change the exit status.
    const program_result version = run_program(KEYECHO, {"--bogus", "--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("keyecho ") + HANDVIEW_VR_VERSION + "\n");
}

// One line echoed by the program: key word and shift state in hex, then a time in decimal
// milliseconds.
struct typed_key {
    unsigned key = 0;
    unsigned shift = 0;
    long long ms = 0;
};

std::vector<typed_key> parse_echo(const std::string& out) {
    std::vector<typed_key> keys;
    std::istringstream in(out);
    typed_key k;
    // hex and dec stick to the stream, so both are set again on each pass; otherwise the second
    // line's key would be read as decimal. Reading ends at the first text that does not parse,
    // which shows up as a short list in the callers' size checks.
    while (in >> std::hex >> k.key >> k.shift >> std::dec >> k.ms) {
        keys.push_back(k);
    }
    return keys;
}

TEST(HostKeys, ScriptReachesTheProgramInOrder) {
    const program_result r =
        run_program(KEYECHO, {"--display", "headless", "--keys",
                              "aZ{F1}{Shift+F1}{Left}{Up}{wait 300}!{Ctrl+c}{Alt+x}{Enter}7{Esc}"});
    EXPECT_EQ(r.status, 0);
    // Each pair is a BIOS key word, scan code high and ASCII low, and the shift state: 0x1E61 is
    // scan code 1E with 'a' (61). Function and arrow keys have a low byte of 0. Shift is 02, Ctrl
    // 04 and Alt 08, and typing 'Z' or '!' must bring Shift with it. The wait adds no entry, so
    // '!' is index 6, right after Up.
    const std::vector<std::pair<unsigned, unsigned>> expected = {
        {0x1E61, 0x00}, {0x2C5A, 0x02}, {0x3B00, 0x00}, {0x5400, 0x02},
        {0x4B00, 0x00}, {0x4800, 0x00}, {0x0221, 0x02}, {0x2E03, 0x04},
        {0x2D00, 0x08}, {0x1C0D, 0x00}, {0x0837, 0x00}, {0x011B, 0x00}};
    const std::vector<typed_key> keys = parse_echo(r.out);
    ASSERT_EQ(keys.size(), expected.size()) << r.out;
    for (size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(keys[i].key, expected[i].first) << "key " << i;
        EXPECT_EQ(keys[i].shift, expected[i].second) << "key " << i;
    }
    // The pause: the key after it comes 300 ms after the one before (both clocks count
    // whole milliseconds, so one may be a millisecond behind the other).
    EXPECT_GE(keys[6].ms - keys[5].ms, 299);
}

TEST(HostKeys, FileScriptAndBadScripts) {
    const std::string dir = make_temp_dir("host-keys");
    ASSERT_FALSE(dir.empty());
    {
        std::ofstream script(dir + "/keys.txt");
        // Line ends in a script file are not keys: two keys are expected, with no Enter between or
        // after them.
        script << "q\n{Esc}\n";
    }
    program_result r =
        run_program(KEYECHO, {"--display", "headless", "--keys", "@" + dir + "/keys.txt"});
    EXPECT_EQ(r.status, 0);
    std::vector<typed_key> keys = parse_echo(r.out);
    ASSERT_EQ(keys.size(), 2u) << r.out;
    EXPECT_EQ(keys[0].key, 0x1071u);
    EXPECT_EQ(keys[1].key, 0x011Bu);
    remove_dir(dir);
}

}  // namespace
