// The glove_hand example run headless with the simulated glove: the hand follows the
// glove, and in stereo the pages shown alternate between the two eyes' pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "host/internal/fronts/png_file.h"
#include "tests/host/run_program.h"

using namespace hvr;

namespace {

std::vector<std::vector<uint8_t>> frames_in(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        names.push_back(e.path().string());
    }
    std::sort(names.begin(), names.end());
    std::vector<std::vector<uint8_t>> frames;
    for (const std::string& n : names) {
        png_picture p;
        std::string error;
        if (read_png(n, &p, &error)) {
            frames.push_back(p.indexes);
        }
    }
    return frames;
}

TEST(GloveHandExample, HandFollowsTheGloveAndStereoAlternatesTheEyes) {
    const std::string dir = make_temp_dir("glove-hand");
    program_result r =
        run_program(GLOVE_HAND, {"--display", "headless", "--data", DATA_DIR, "--glove", "sim",
                                 "--snapshots", dir, "--keys", "{wait 2500}s{wait 1500}q"});
    ASSERT_EQ(r.status, 0) << r.out;
    std::vector<std::vector<uint8_t>> frames = frames_in(dir);
    ASSERT_GE(frames.size(), 20u);
    EXPECT_NE(frames.front(), frames[frames.size() / 3]) << "the hand moved";
    // Stereo: pictures A B A B in a row, A and B the two eyes.
    bool alternating = false;
    for (size_t i = 0; i + 3 < frames.size() && !alternating; ++i) {
        alternating = frames[i] == frames[i + 2] && frames[i + 1] == frames[i + 3] &&
                      frames[i] != frames[i + 1];
    }
    EXPECT_TRUE(alternating);
    remove_dir(dir);
}

}  // namespace
