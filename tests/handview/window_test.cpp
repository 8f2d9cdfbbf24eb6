// handview in a real window under Xvfb: the window's own picture, read back, shows the
// hand. Skipped when Xvfb is not installed.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "host/png_file.h"
#include "tests/handview/run_handview.h"

namespace {

// An Xvfb server on a free display number, stopped when the test ends.
struct xvfb {
    pid_t pid = -1;
    int display = -1;
    bool start() {
        for (int n = 500 + getpid() % 200; n < 900; n += 11) {
            const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
            const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
            if (access(socket.c_str(), F_OK) == 0 || access(lock.c_str(), F_OK) == 0) {
                continue;
            }
            const std::string name = ":" + std::to_string(n);
            pid = fork();
            if (pid == 0) {
                execlp("Xvfb", "Xvfb", name.c_str(), "-screen", "0", "1280x1024x24", "-nolisten",
                       "tcp", static_cast<char*>(nullptr));
                _exit(127);
            }
            for (int i = 0; i < 100; ++i) {
                if (access(socket.c_str(), F_OK) == 0) {
                    display = n;
                    return true;
                }
                int status = 0;
                if (waitpid(pid, &status, WNOHANG) == pid) {
                    pid = -1;
                    break;  // this number was taken after all: try the next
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
            waitpid(pid, nullptr, 0);
            pid = -1;
        }
    }
    ~xvfb() { stop(); }
};

bool have_xvfb() {
    return std::system("command -v Xvfb >/dev/null 2>&1") == 0;
}

// Pixels in the warm range of the hand's skin ramp (red over green over blue, bright).
int skin_pixels(const png_picture& p) {
    int n = 0;
    for (const auto& c : p.rgb) {
        if (c[0] > 120 && c[0] > c[1] && c[1] > c[2] && c[0] - c[2] > 40) {
            ++n;
        }
    }
    return n;
}

}  // namespace

TEST(handview_window, the_hand_is_on_screen_in_a_window_under_xvfb) {
    if (!have_xvfb()) {
        GTEST_SKIP() << "Xvfb is not installed (scripts/setup.sh installs the xvfb package)";
    }
    xvfb server;
    ASSERT_TRUE(server.start()) << "Xvfb did not start";
    std::string shots = testing::TempDir() + "handview-window-XXXXXX";
    ASSERT_NE(mkdtemp(shots.data()), nullptr);
    const run_result r =
        run_handview(DATA_DIR,
                     {"--display", "window", "--tracker", "fixed:128,128", "--time-scale", "20",
                      "--capture-window", shots, "--keys", "{wait 30000}q{wait 10000}y"},
                     // System libraries behind the window keep memory until exit: no leak report.
                     {"DISPLAY=:" + std::to_string(server.display), "SDL_AUDIODRIVER=dummy",
                      "ASAN_OPTIONS=detect_leaks=0"});
    EXPECT_EQ(r.status, 0);

    int best = 0;
    int width = 0;
    int height = 0;
    for (const auto& e : std::filesystem::directory_iterator(shots)) {
        png_picture p;
        std::string error;
        if (read_png(e.path().string(), &p, &error)) {
            const int n = skin_pixels(p);
            if (n > best) {
                best = n;
                width = p.width;
                height = p.height;
            }
        }
    }
    ASSERT_GT(width, 0) << "the window showed no picture";
    EXPECT_EQ(width * 3, height * 4) << "the picture is shown at 4:3";
    // The hand covers about a fifth of the picture at rest.
    EXPECT_GT(best, width * height / 10) << "no hand in the window";
    std::filesystem::remove_all(shots);
}
