// handview run as a program: headless, the tracker fixed at the middle, keys from a
// script. Its exit status, its start-up text and the frames it shows.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/internal/fronts/png_file.h"
#include "tests/handview/run_handview.h"

using namespace hvr;

namespace {

std::string temp_dir(const char* stem) {
    std::string pattern = testing::TempDir() + stem + "-XXXXXX";
    return mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

std::vector<std::string> frames_in(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        names.push_back(e.path().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

const std::vector<std::string> headless = {"--display",     "headless",     "--tracker",
                                           "fixed:128,128", "--time-scale", "20"};

const char* const startup_text =
    "Stand with your hand in an upright forward looking position\n"
    "While I find the position of your head. (approx. 6 seconds)\n"
    "Thank You!";

}  // namespace

TEST(handview_program, frames_of_rest_view_t_x_and_the_quit_question_match_the_golden_ones) {
    const std::string out = temp_dir("handview-frames");
    std::vector<std::string> args = headless;
    args.insert(args.end(),
                {"--snapshots", out, "--keys", "{wait 50}t{wait 50}x{wait 50}q{wait 50}y"});
    const run_result r = run_handview(DATA_DIR, args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, startup_text);

    // Entering graphics shows the cleared page twice (mode, then palette); then one frame
    // per change: the rest view, after t, after x, and the quit question over the last.
    const std::vector<std::string> frames = frames_in(out);
    ASSERT_EQ(frames.size(), 6u);
    const char* golden[] = {"rest.png", "after_t.png", "after_x.png", "quit_question.png"};
    // After a deliberate change of the picture (model, renderer, palette), run once with
    // HANDVIEW_UPDATE_GOLDEN=1 to rewrite the golden frames, and look at them.
    if (std::getenv("HANDVIEW_UPDATE_GOLDEN") != nullptr) {
        for (int i = 0; i < 4; ++i) {
            std::filesystem::copy_file(frames[static_cast<size_t>(i) + 2],
                                       std::string(GOLDEN_DIR) + "/" + golden[i],
                                       std::filesystem::copy_options::overwrite_existing);
        }
    }
    for (int i = 0; i < 4; ++i) {
        png_picture got;
        png_picture want;
        std::string error;
        ASSERT_TRUE(read_png(frames[static_cast<size_t>(i) + 2], &got, &error)) << error;
        ASSERT_TRUE(read_png(std::string(GOLDEN_DIR) + "/" + golden[i], &want, &error)) << error;
        EXPECT_EQ(got.width, 320);
        EXPECT_EQ(got.height, 200);
        EXPECT_TRUE(got.indexes == want.indexes) << golden[i];
        EXPECT_TRUE(got.palette == want.palette) << golden[i];
    }
    std::filesystem::remove_all(out);
}

TEST(handview_program, an_extended_key_changes_nothing_and_another_answer_redraws) {
    const std::string out = temp_dir("handview-keys");
    std::vector<std::string> args = headless;
    args.insert(args.end(), {"--snapshots", out, "--keys", "{wait 50}{F1}{wait 50}qn{wait 50}qy"});
    const run_result r = run_handview(DATA_DIR, args);
    EXPECT_EQ(r.status, 0);
    // cleared page x 2, rest view, question, rest view again (n), question again.
    const std::vector<std::string> frames = frames_in(out);
    ASSERT_EQ(frames.size(), 6u);
    png_picture rest;
    png_picture again;
    std::string error;
    ASSERT_TRUE(read_png(frames[2], &rest, &error)) << error;
    ASSERT_TRUE(read_png(frames[4], &again, &error)) << error;
    EXPECT_TRUE(rest.indexes == again.indexes);
    std::filesystem::remove_all(out);
}

TEST(handview_program, without_hand_fig_the_program_ends_with_status_one) {
    const std::string empty = temp_dir("handview-empty");
    std::vector<std::string> args = headless;
    args.insert(args.end(), {"--keys", "qy"});
    const run_result r = run_handview(empty, args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, startup_text);
    const std::string here = std::filesystem::canonical(empty).string();
    EXPECT_EQ(r.err.rfind("handview: cannot read hand.fig in " + here +
                              " (No such file or directory); the installed hand model is in ",
                          0),
              0u)
        << r.err;
    std::filesystem::remove_all(empty);
}

// hand.fig that is a folder cannot be read: status 1 and the one line, as when it is missing.
TEST(handview_program, a_hand_fig_folder_ends_with_status_one_and_one_line) {
    const std::string dir = temp_dir("handview-folder");
    std::filesystem::create_directory(dir + "/hand.fig");
    const std::string frames = dir + "/frames";
    std::vector<std::string> args = headless;
    args.insert(args.end(), {"--snapshots", frames, "--keys", "qy"});
    const run_result r = run_handview(dir, args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, startup_text);
    EXPECT_NE(r.err.find("cannot read hand.fig in " + std::filesystem::canonical(dir).string() +
                         " (Is a directory)"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find("--data /"), std::string::npos) << r.err;
    // Graphics was entered, so frames were shown, but never a rendered hand: nothing drawn
    // but the cleared pages.
    const std::vector<std::string> shown = frames_in(frames);
    EXPECT_FALSE(shown.empty());
    for (const std::string& frame : shown) {
        png_picture page;
        std::string error;
        ASSERT_TRUE(read_png(frame, &page, &error)) << error;
        EXPECT_EQ(std::count(page.indexes.begin(), page.indexes.end(), 0),
                  static_cast<std::ptrdiff_t>(page.indexes.size()))
            << frame;
    }
    std::filesystem::remove_all(dir);
}

// --data: started anywhere, the program reads its model from the folder named, while a
// relative --snapshots folder is still meant from where it was started.
TEST(handview_program, with_data_it_runs_from_elsewhere_and_frames_go_where_it_started) {
    const std::string elsewhere = temp_dir("handview-elsewhere");
    std::vector<std::string> args = headless;
    args.insert(args.end(),
                {"--data", DATA_DIR, "--snapshots", "frames", "--keys", "{wait 50}q{wait 50}y"});
    const run_result r = run_handview(elsewhere, args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::vector<std::string> frames = frames_in(elsewhere + "/frames");
    ASSERT_EQ(frames.size(), 4u);  // cleared page twice, rest view, quit question
    png_picture got;
    png_picture want;
    std::string error;
    ASSERT_TRUE(read_png(frames[2], &got, &error)) << error;
    ASSERT_TRUE(read_png(std::string(GOLDEN_DIR) + "/rest.png", &want, &error)) << error;
    EXPECT_TRUE(got.indexes == want.indexes);
    EXPECT_FALSE(std::filesystem::exists(std::string(DATA_DIR) + "/frames"));
    std::filesystem::remove_all(elsewhere);
}
