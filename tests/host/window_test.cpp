// The window under a real X server: host_pageshow in a window under Xvfb, the window's
// own picture read back, and the last page found filling the 4:3 window.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "host/picture.h"
#include "host/png_file.h"
#include "tests/host/pages.h"
#include "tests/host/run_program.h"

namespace {

std::string find_xvfb() {
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        const size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::string candidate = dirs.substr(start, end - start) + "/Xvfb";
        if (access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        start = end + 1;
    }
    return {};
}

// An Xvfb server on a display number of its own, stopped when the test ends.
struct xvfb_server {
    pid_t pid = -1;
    int display = -1;

    bool start(const std::string& binary) {
        for (int n = 70 + getpid() % 100; n < 400; n += 7) {
            const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
            const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
            if (access(socket.c_str(), F_OK) == 0 || access(lock.c_str(), F_OK) == 0) {
                continue;
            }
            const std::string name = ":" + std::to_string(n);
            pid = fork();
            if (pid == 0) {
                execl(binary.c_str(), binary.c_str(), name.c_str(), "-screen", "0", "1280x1024x24",
                      "-nolisten", "tcp", static_cast<char*>(nullptr));
                _exit(127);
            }
            if (pid < 0) {
                return false;
            }
            for (int i = 0; i < 100; ++i) {
                if (access(socket.c_str(), F_OK) == 0) {
                    display = n;
                    return true;
                }
                int status = 0;
                if (waitpid(pid, &status, WNOHANG) == pid) {
                    pid = -1;
                    break;  // that number was taken after all: try the next
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            stop();
        }
        return false;
    }
    void stop() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            int status = 0;
            waitpid(pid, &status, 0);
            pid = -1;
        }
    }
    ~xvfb_server() { stop(); }
};

TEST(HostWindow, ShowsTheVisiblePageAtFourByThree) {
    const std::string xvfb = find_xvfb();
    if (xvfb.empty()) {
        GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb): window test skipped";
    }
    xvfb_server server;
    ASSERT_TRUE(server.start(xvfb)) << "Xvfb did not start";
    const std::string dir = make_temp_dir("host-window");
    ASSERT_FALSE(dir.empty());
    // System libraries behind the window keep memory until exit: no leak report here.
    const program_result r = run_program(PAGESHOW, {"--display", "window", "--capture-window", dir},
                                         {"DISPLAY=:" + std::to_string(server.display),
                                          "ASAN_OPTIONS=detect_leaks=0", "SDL_AUDIODRIVER=dummy"});
    EXPECT_EQ(r.status, 0);
    std::vector<std::string> captures;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        captures.push_back(entry.path().string());
    }
    std::sort(captures.begin(), captures.end());
    ASSERT_FALSE(captures.empty()) << "the window showed nothing";
    png_picture shot;
    std::string error;
    ASSERT_TRUE(read_png(captures.back(), &shot, &error)) << error;
    // The default window: 960 x 720, all of it picture.
    ASSERT_EQ(shot.width, 960);
    ASSERT_EQ(shot.height, 720);
    int wrong = 0;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            // The centre of page pixel (x, y) in the window.
            const int wx = x * 3 + 1;
            const int wy = (y * 36 + 18) / 10;
            uint8_t rgb[3];
            page_colour(page_pixel(3, x, y), rgb);
            const auto& got = shot.rgb[static_cast<size_t>(wy * 960 + wx)];
            for (int c = 0; c < 3; ++c) {
                if (std::abs(got[static_cast<size_t>(c)] - dac_6_to_8(rgb[c])) > 2) {
                    if (++wrong < 5) {
                        ADD_FAILURE() << "page pixel " << x << "," << y << " shows as "
                                      << int(got[0]) << "," << int(got[1]) << "," << int(got[2]);
                    }
                    break;
                }
            }
        }
    }
    EXPECT_EQ(wrong, 0);
    remove_dir(dir);
}

}  // namespace
