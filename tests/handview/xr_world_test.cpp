// xr_world headless with its eye views from a file: each line draws the left eye's page
// and then the right's from those views, placed at handview's camera; bad files end it
// before it starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/internal/fronts/png_file.h"
#include "tests/host/run_program.h"

using namespace hvr;

namespace {

const std::vector<std::string> headless = {"--display",     "headless",     "--tracker",
                                           "fixed:128,128", "--time-scale", "20"};

program_result run_in_data(const std::vector<std::string>& args) {
    std::vector<std::string> sh = {"-c", "cd \"$1\" && shift && exec \"$0\" \"$@\" 2>&1", XR_WORLD,
                                   DATA_DIR};
    sh.insert(sh.end(), args.begin(), args.end());
    return run_program("/bin/sh", sh);
}

std::string poses_file(const std::string& text) {
    const std::string path = make_temp_dir("xr-world-poses") + "/poses.txt";
    std::ofstream(path) << text;
    return path;
}

// One eye's view: at (x, y, z) metres, turned `yaw` degrees left, a 90-degree projection.
std::string eye(double x, double y, double z, double yaw) {
    const double h = yaw * M_PI / 360.0;
    std::string s = std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z) + " 0 " +
                    std::to_string(std::sin(h)) + " 0 " + std::to_string(std::cos(h));
    for (const char* p : {"1", "0", "0", "0", "0", "1.6", "0", "0", "0", "0", "-1.0002", "-1", "0",
                          "0", "-0.2", "0"}) {
        s += std::string(" ") + p;
    }
    return s;
}

// The mean column of the page's lit pixels (the hand).
double hand_x(const std::string& path) {
    png_picture p;
    std::string error;
    EXPECT_TRUE(read_png(path, &p, &error)) << error;
    double sum = 0;
    long count = 0;
    for (size_t i = 0; i < p.rgb.size(); ++i) {
        if (p.rgb[i] != std::array<uint8_t, 3>{0, 0, 0}) {
            sum += static_cast<double>(i % static_cast<size_t>(p.width));
            ++count;
        }
    }
    EXPECT_GT(count, 0) << path;
    return count > 0 ? sum / static_cast<double>(count) : 0;
}

TEST(xr_world, each_line_draws_both_eyes_from_their_views) {
    // At rest; the head 5 cm to the right; turned 10 degrees left.
    const std::string lines = eye(-0.03, 0, 0, 0) + " " + eye(0.03, 0, 0, 0) + "\n" +
                              eye(0.02, 0, 0, 0) + " " + eye(0.08, 0, 0, 0) + "\n" +
                              eye(-0.03, 0, 0, 10) + " " + eye(0.03, 0, 0, 10) + "\n";
    const std::string dir = make_temp_dir("xr-world");
    std::vector<std::string> args = headless;
    args.insert(args.end(), {"--snapshots", dir, "--eye-poses", poses_file(lines)});
    const program_result r = run_in_data(args);
    ASSERT_EQ(r.status, 0) << r.out;
    std::vector<std::string> frames;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        frames.push_back(e.path().string());
    }
    std::sort(frames.begin(), frames.end());
    ASSERT_EQ(frames.size(), 8u);  // the cleared page twice, then left and right three times
    const double rest_left = hand_x(frames[2]);
    const double rest_right = hand_x(frames[3]);
    EXPECT_GT(rest_left, rest_right + 2);         // the left eye sees the hand further right
    EXPECT_LT(hand_x(frames[4]), rest_left - 2);  // the head moved right: the hand left
    EXPECT_LT(hand_x(frames[5]), rest_right - 2);
    EXPECT_GT(hand_x(frames[6]), rest_left + 20);  // turned left: the hand to the right
    EXPECT_GT(hand_x(frames[7]), rest_right + 20);
}

TEST(xr_world, a_bad_eye_poses_file_ends_it_before_it_starts) {
    const std::string good = eye(0, 0, 0, 0);
    struct case_t {
        std::vector<std::string> args;
        std::string says;
    };
    const case_t cases[] = {
        {{"--eye-poses"}, "--eye-poses needs a file"},
        {{"--eye-poses", "/nonexistent/poses.txt"}, "cannot read --eye-poses"},
        {{"--eye-poses", poses_file(good + "\n")}, "line 1: needs 46 numbers"},
        {{"--eye-poses", poses_file("\n" + good + " " + good + " 7\n")}, "line 2: needs 46"},
        {{"--eye-poses", poses_file(good + " " + good.substr(0, good.size() - 1) + "x\n")},
         "line 1: needs 46"},
        {{"--eye-poses", poses_file(good + " nan" + good.substr(good.find(' ')) + "\n")},
         "line 1: needs 46"},
    };
    for (const case_t& c : cases) {
        std::vector<std::string> args = headless;
        args.insert(args.end(), c.args.begin(), c.args.end());
        const program_result r = run_in_data(args);
        EXPECT_EQ(r.status, 2) << c.says << ": " << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    }
}

}  // namespace
