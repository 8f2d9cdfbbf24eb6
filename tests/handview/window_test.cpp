// handview in a real window under Xvfb: the window's own picture, read back, shows the
// hand. Skipped when Xvfb is not installed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "host/internal/fronts/png_file.h"
#include "tests/handview/run_handview.h"
#include "tests/host/xvfb.h"

using namespace hvr;

namespace {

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
    const std::string binary = find_xvfb();
    if (binary.empty()) {
        GTEST_SKIP() << "Xvfb is not installed (scripts/setup.sh installs the xvfb package)";
    }
    xvfb_server server;
    ASSERT_TRUE(server.start(binary)) << "Xvfb did not start";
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
