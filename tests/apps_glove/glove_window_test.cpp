// glovetrack in a window under Xvfb on the mouse glove: real pointer motion, made with
// xdotool, moves the square to where the glove's values put it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "host/internal/fronts/png_file.h"
#include "tests/host/run_program.h"
#include "tests/host/xvfb.h"

using namespace hvr;

namespace {

namespace fs = std::filesystem;

std::string on_path(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        const size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::string candidate = dirs.substr(start, end - start) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        start = end + 1;
    }
    return {};
}

// Runs an xdotool command on the display; its first line of output.
std::string xdotool(int display, const std::string& args) {
    const std::string cmd = "DISPLAY=:" + std::to_string(display) + " timeout 20 xdotool " + args;
    FILE* p = popen(cmd.c_str(), "r");
    if (p == nullptr) {
        return {};
    }
    char line[256] = {};
    std::string out;
    if (std::fgets(line, sizeof line, p) != nullptr) {
        out = line;
    }
    pclose(p);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) {
        out.pop_back();
    }
    return out;
}

// The mouse glove's x or y for a pointer at pixel p of a picture n pixels across.
int glove_axis(int p, int n) {
    return p * 256 / n - 128;
}

// Whether a capture shows glovetrack's white square of half-size 30 (z 0) for glove x, y:
// its four corners white and its centre black.
bool shows_square(const png_picture& shot, int x, int y) {
    const int cx = 2 * x + 320;
    const int cy = 240 - 2 * y;
    const auto white = [&](int px, int py) {
        const auto& rgb = shot.rgb[static_cast<size_t>(py * shot.width + px)];
        return rgb[0] > 200 && rgb[1] > 200 && rgb[2] > 200;
    };
    return white(cx - 30, cy - 30) && white(cx + 30, cy - 30) && white(cx - 30, cy + 30) &&
           white(cx + 30, cy + 30) && !white(cx, cy);
}

TEST(glovetrack_window, pointer_motion_moves_the_square) {
    const std::string xvfb = find_xvfb();
    if (xvfb.empty() || on_path("xdotool").empty()) {
        GTEST_SKIP() << "Xvfb or xdotool is not installed (Debian packages xvfb, xdotool)";
    }
    xvfb_server server;
    if (!server.start(xvfb)) {
        GTEST_SKIP() << "Xvfb did not start";
    }
    const std::string dir = make_temp_dir("glovetrack-window");
    ASSERT_FALSE(dir.empty());
    const std::string program =
        std::string(std::getenv("PROJECT_BINARY")) + "/apps/glovetrack/glovetrack";
    // A key ends the program once the pointer has done its work.
    running_program p = start_program(
        program,
        {"--display", "window", "--glove", "mouse", "--capture-window", dir, "--keys",
         "{wait 6000}q"},
        {"DISPLAY=:" + std::to_string(server.display), "ASAN_OPTIONS=detect_leaks=0"});
    ASSERT_GT(p.pid, 0);
    const std::string window =
        xdotool(server.display, "search --sync --onlyvisible --name '^glovetrack$'");
    ASSERT_FALSE(window.empty()) << "no window titled glovetrack";
    // The 640 x 480 picture fills the window at this scale: window points are pixels.
    EXPECT_EQ(xdotool(server.display, "getwindowgeometry --shell " + window + " | grep WIDTH"),
              "WIDTH=640");
    xdotool(server.display, "mousemove --window " + window + " 480 120");
    std::this_thread::sleep_for(std::chrono::milliseconds(3000));
    xdotool(server.display, "mousemove --window " + window + " 160 360");
    EXPECT_EQ(finish_program(&p, 30000), 0);

    std::vector<std::string> captures;
    for (const auto& entry : fs::directory_iterator(dir)) {
        captures.push_back(entry.path().string());
    }
    std::sort(captures.begin(), captures.end());
    // The dead band leaves x and y 2 short of where they went.
    const int ax = glove_axis(480, 640) - 2;
    const int ay = -glove_axis(120, 480) - 2;
    const int bx = glove_axis(160, 640) + 2;
    const int by = -glove_axis(360, 480) + 2;
    int first_a = -1;
    int first_b = -1;
    for (size_t i = 0; i < captures.size(); ++i) {
        png_picture shot;
        std::string error;
        ASSERT_TRUE(read_png(captures[i], &shot, &error)) << error;
        ASSERT_EQ(shot.width, 640);
        ASSERT_EQ(shot.height, 480);
        if (first_a < 0 && shows_square(shot, ax, ay)) {
            first_a = static_cast<int>(i);
        }
        if (first_b < 0 && shows_square(shot, bx, by)) {
            first_b = static_cast<int>(i);
        }
    }
    EXPECT_GE(first_a, 0) << "the square at the first pointer position";
    EXPECT_GT(first_b, first_a) << "then at the second";
    remove_dir(dir);
}

}  // namespace
