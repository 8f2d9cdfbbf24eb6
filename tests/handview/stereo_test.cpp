// The programs with the virtual shutter glasses, headless: handview, which never switches
// eyes, shows exactly what it shows without them; the stereo viewer shows the hand twice,
// once per eye, further apart the wider the eyes' separation.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/internal/fronts/png_file.h"
#include "tests/host/run_program.h"
#include "tests/host/xvfb.h"

using namespace hvr;

namespace {

const std::vector<std::string> headless = {"--display",     "headless",     "--tracker",
                                           "fixed:128,128", "--time-scale", "20"};

std::vector<std::string> frames_in(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        names.push_back(e.path().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs `program` in the data folder with standard error joined to standard output.
program_result run_in_data(const char* program, const std::vector<std::string>& args) {
    std::vector<std::string> sh = {"-c", "cd \"$1\" && shift && exec \"$0\" \"$@\" 2>&1", program,
                                   DATA_DIR};
    sh.insert(sh.end(), args.begin(), args.end());
    return run_program("/bin/sh", sh);
}

TEST(handview_glasses, off_and_unused_glasses_show_the_frames_of_a_plain_run) {
    const std::string keys = "{wait 50}t{wait 50}x{wait 50}q{wait 50}y";
    std::vector<std::vector<std::string>> runs;
    std::vector<std::string> outputs;
    for (const char* glasses : {"", "off", "anaglyph"}) {
        const std::string dir = make_temp_dir("handview-glasses");
        std::vector<std::string> args = headless;
        args.insert(args.end(), {"--snapshots", dir, "--keys", keys});
        if (*glasses != '\0') {
            args.insert(args.end(), {"--glasses", glasses});
        }
        const program_result r = run_in_data(HANDVIEW, args);
        EXPECT_EQ(r.status, 0) << glasses;
        outputs.push_back(r.out);
        std::vector<std::string> bytes;
        for (const std::string& f : frames_in(dir)) {
            bytes.push_back(file_bytes(f));
        }
        runs.push_back(bytes);
        remove_dir(dir);
    }
    ASSERT_EQ(runs[0].size(), 6u);
    EXPECT_TRUE(runs[1] == runs[0]) << "--glasses off";
    EXPECT_TRUE(runs[2] == runs[0]) << "--glasses anaglyph";
    EXPECT_EQ(outputs[1], outputs[0]);
    // A program that never switches eyes is told so once, at the end.
    EXPECT_EQ(outputs[2], outputs[0] +
                              "--glasses anaglyph: handview never switched the stereo glasses "
                              "between eye pages; its pages were shown as drawn\n");
}

// Where the hand is in one colour channel: the mean column of its lit pixels.
struct channel_spot {
    double x = 0;
    long count = 0;
};

channel_spot spot(const png_picture& p, int channel) {
    channel_spot s;
    double sum = 0;
    for (size_t i = 0; i < p.rgb.size(); ++i) {
        if (p.rgb[i][static_cast<size_t>(channel)] != 0) {
            sum += static_cast<double>(i % static_cast<size_t>(p.width));
            ++s.count;
        }
    }
    s.x = s.count > 0 ? sum / static_cast<double>(s.count) : 0;
    return s;
}

TEST(stereo_view, anaglyph_shows_the_hand_twice_with_a_disparity_that_grows_with_separation) {
    // From the start separation of 100 world units down to 0 and up to 200, 25 a key.
    const std::string dir = make_temp_dir("stereo-view");
    std::vector<std::string> args = headless;
    args.insert(args.end(), {"--glasses", "anaglyph", "--snapshots", dir, "--keys",
                             "{wait 50}----++++++++{wait 50}qy"});
    const program_result r = run_program(STEREO_VIEW, args);
    EXPECT_EQ(r.status, 0);
    std::vector<png_picture> composed;
    for (const std::string& f : frames_in(dir)) {
        png_picture p;
        std::string error;
        ASSERT_TRUE(read_png(f, &p, &error)) << error;
        if (p.indexes.empty()) {
            composed.push_back(p);  // RGB: the glasses' pictures
        }
    }
    remove_dir(dir);
    const int separations[] = {100, 75, 50, 25, 0, 25, 50, 75, 100, 125, 150, 175, 200};
    ASSERT_EQ(composed.size(), std::size(separations));
    double disparity_at[201] = {};
    for (size_t i = 0; i < composed.size(); ++i) {
        const png_picture& p = composed[i];
        const channel_spot left = spot(p, 0);   // red: the left eye
        const channel_spot right = spot(p, 1);  // green (and blue): the right eye
        ASSERT_GT(left.count, 3000) << "picture " << i;
        ASSERT_GT(right.count, 3000) << "picture " << i;
        const double disparity = left.x - right.x;
        const int s = separations[i];
        if (s == 0) {
            // The mono view: both eyes see the same picture, so every pixel is grey.
            long coloured = 0;
            for (const auto& px : p.rgb) {
                coloured += px[0] != px[1] || px[1] != px[2];
            }
            EXPECT_EQ(coloured, 0);
            EXPECT_EQ(disparity, 0.0);
        } else if (disparity_at[s] != 0) {
            EXPECT_DOUBLE_EQ(disparity, disparity_at[s]) << "separation " << s << " again";
        }
        disparity_at[s] = disparity;
    }
    // The eyes look ahead in parallel, so the left eye sees the hand further right; the
    // wider apart, the further.
    double previous = 0;
    for (int s = 25; s <= 200; s += 25) {
        EXPECT_GT(disparity_at[s], previous + 1.0) << "separation " << s;
        previous = disparity_at[s];
    }
    // Two hands at the widest: parts of each where the other is not.
    long left_only = 0;
    long right_only = 0;
    for (const auto& px : composed.back().rgb) {
        left_only += px[0] != 0 && px[1] == 0;
        right_only += px[0] == 0 && px[1] != 0;
    }
    EXPECT_GT(left_only, 500);
    EXPECT_GT(right_only, 500);
}

TEST(stereo_view, the_window_shows_the_red_cyan_picture_under_xvfb) {
    const std::string binary = find_xvfb();
    if (binary.empty()) {
        GTEST_SKIP() << "Xvfb is not installed (scripts/setup.sh installs the xvfb package)";
    }
    xvfb_server server;
    ASSERT_TRUE(server.start(binary)) << "Xvfb did not start";
    const std::string shots = make_temp_dir("stereo-window");
    const program_result r = run_program(
        STEREO_VIEW,
        {"--display", "window", "--glasses", "anaglyph", "--tracker", "fixed:128,128",
         "--time-scale", "20", "--capture-window", shots, "--keys", "{wait 30000}q{wait 10000}y"},
        // System libraries behind the window keep memory until exit: no leak report.
        {"DISPLAY=:" + std::to_string(server.display), "SDL_AUDIODRIVER=dummy",
         "ASAN_OPTIONS=detect_leaks=0"});
    EXPECT_EQ(r.status, 0);
    // The most red-only and cyan-only pixels (the two eyes' hands where they differ) that
    // any picture of the window showed.
    long best = 0;
    for (const std::string& f : frames_in(shots)) {
        png_picture p;
        std::string error;
        if (!read_png(f, &p, &error)) {
            continue;
        }
        long red = 0;
        long cyan = 0;
        for (const auto& px : p.rgb) {
            red += px[0] > 40 && px[1] < 8 && px[2] < 8;
            cyan += px[0] < 8 && px[1] > 40 && px[1] == px[2];
        }
        best = std::max(best, std::min(red, cyan));
    }
    remove_dir(shots);
    EXPECT_GT(best, 1000) << "no red-cyan picture in the window";
}

}  // namespace
