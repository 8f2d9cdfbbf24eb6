// The three glove utilities run headless against the simulated glove: glovedump's
// records, its end on a key and the driver's recovery, and the final frames of gloveview
// and glovetrack against golden frames, gloveview's film of frames, and a run of the
// PC's clock at ten times the speed.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/internal/fronts/png_file.h"

using namespace hvr;

namespace {

namespace fs = std::filesystem;

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr ? v : "";
}

std::string program(const std::string& name) {
    return env("PROJECT_BINARY") + "/apps/" + name + "/" + name;
}

// A fresh folder for one test's files.
fs::path work_dir(const std::string& name) {
    fs::path dir = fs::path(env("PROJECT_BINARY")) / "tests" / "apps_glove" / ("run-" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

fs::path write_file(const fs::path& dir, const std::string& name, const std::string& text) {
    fs::path p = dir / name;
    std::ofstream(p) << text;
    return p;
}

// What glovedump printed: the text before the first record, and the records in order
// with repeats of the same record in a row folded into one.
struct dump_output {
    std::string prefix;
    std::vector<std::string> records;
    bool all_well_formed = true;
    std::string bad;
    int status = -1;
};

// A record is well formed when reading its six numbers back and printing them with the
// record format gives the same text.
bool well_formed(const std::string& r) {
    int x, y, z, rot;
    unsigned fingers, keys;
    if (std::sscanf(r.c_str(), "%d %d %d %d %X %X", &x, &y, &z, &rot, &fingers, &keys) != 6) {
        return false;
    }
    char again[64];
    std::snprintf(again, sizeof again, "%+4d %+4d %+4d %+4d %2.2X %2.2X \r", x, y, z, rot, fingers,
                  keys);
    return r == again;
}

// `prefix` goes before the program (a time limit, say).
dump_output run_dump(const std::string& args, const std::string& prefix = "") {
    dump_output out;
    const std::string cmd =
        prefix + program("glovedump") + " --display headless " + args + " 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (p == nullptr) {
        return out;
    }
    std::string current;
    bool in_records = false;
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) {
        for (size_t i = 0; i < n; ++i) {
            const char c = buffer[i];
            if (!in_records && c != ' ' && c != '+' && c != '-' && !(c >= '0' && c <= '9')) {
                out.prefix += c;
                continue;
            }
            in_records = true;
            current += c;
            if (c == '\r') {
                if (!well_formed(current)) {
                    out.all_well_formed = false;
                    out.bad = current;
                }
                if (out.records.empty() || out.records.back() != current) {
                    out.records.push_back(current);
                }
                current.clear();
            }
        }
    }
    if (!current.empty()) {
        out.all_well_formed = false;
        out.bad = current;
    }
    const int status = pclose(p);
    out.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

int run(const std::string& cmd) {
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The index of `record` in the list, or -1.
int find(const std::vector<std::string>& records, const std::string& record) {
    for (size_t i = 0; i < records.size(); ++i) {
        if (records[i] == record) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

TEST(glovedump, records_follow_the_script_and_end_on_a_key) {
    const fs::path dir = work_dir("dump");
    // Script time counts from program start; the driver's calibration takes the first
    // second.
    const fs::path script = write_file(dir, "motion.txt",
                                       "0   0   0    0  0 0x00 0xFF\n"
                                       "2   0   0    0  0 0x00 0xFF\n"
                                       "2.5 30 -40  12  5 0x7F 0xFF\n"
                                       "3.5 30 -40  12  5 0x7F 0xFF\n"
                                       "3.8 -100 100 -128 -3 0xC0 0x10\n");
    const dump_output out = run_dump("--glove sim:" + script.string() + " --keys '{wait 5000}q'");
    EXPECT_EQ(out.status, 0);
    EXPECT_EQ(out.prefix, "\n\n");
    EXPECT_TRUE(out.all_well_formed) << "bad record: '" << out.bad << "'";
    ASSERT_FALSE(out.records.empty());
    const int rest = find(out.records, "  -2   -2   +0   +0 00 FF \r");
    const int held = find(out.records, " +28  -38  +12   +5 7F FF \r");
    EXPECT_GE(rest, 0);
    EXPECT_GT(held, rest);
    EXPECT_EQ(out.records.back(), " -98  +98 -128   -3 C0 10 \r");
    for (const std::string& r : out.records) {
        EXPECT_EQ(r.find('q'), std::string::npos) << "the key is not echoed";
    }
}

TEST(glovedump, key_before_the_loop_prints_no_record) {
    const dump_output out = run_dump("--glove sim --keys q");
    EXPECT_EQ(out.status, 0);
    EXPECT_EQ(out.prefix, "\n\n");
    EXPECT_TRUE(out.records.empty()) << out.records.front();
}

TEST(glovedump, driver_sends_the_command_again_when_the_glove_comes_back) {
    const fs::path dir = work_dir("dump-recovery");
    // The PC's clock runs twice as fast. The glove is off from 4 s to 6 s; it comes back without
    // high-resolution packets until the driver, after 501 ticks without a header (9.2 s), sends the
    // command again.
    const fs::path script = write_file(dir, "motion.txt",
                                       "0 10 10 10 1 0x11 0xFF\n"
                                       "5 10 10 10 1 0x11 0xFF\n"
                                       "5.5 -20 -20 -20 2 0x22 0xEE\n");
    const dump_output out = run_dump("--time-scale 2 --glove sim:" + script.string() +
                                     ",off=4+2 --keys '{wait 17000}q'");
    EXPECT_EQ(out.status, 0);
    EXPECT_TRUE(out.all_well_formed) << out.bad;
    EXPECT_GE(find(out.records, "  +8   +8  +10   +1 11 FF \r"), 0);
    ASSERT_FALSE(out.records.empty());
    EXPECT_EQ(out.records.back(), " -18  -18  -20   +2 22 EE \r");
}

// With the PC's clock ten times faster the run lasts a tenth of its PC time: the
// interrupt comes ten times as often and each of its waits is a tenth as long, so the
// program keeps its share of the processor.
TEST(glovedump, runs_at_ten_times_the_speed) {
    const fs::path dir = work_dir("dump-fast");
    const fs::path script = write_file(dir, "motion.txt",
                                       "0   0   0  0 0 0x00 0xFF\n"
                                       "1.5 0   0  0 0 0x00 0xFF\n"
                                       "2.0 20 -20 7 1 0x3C 0xFF\n");
    const auto start = std::chrono::steady_clock::now();
    // 3 s of PC time; a stalled run is cut off after 60 s.
    const dump_output out = run_dump(
        "--time-scale 10 --glove sim:" + script.string() + " --keys '{wait 3000}q'", "timeout 60 ");
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(out.status, 0);
    EXPECT_TRUE(out.all_well_formed) << out.bad;
    ASSERT_FALSE(out.records.empty());
    EXPECT_EQ(out.records.back(), " +18  -18   +7   +1 3C FF \r");
    EXPECT_LT(took, std::chrono::seconds(15)) << "nominally 0.3 s";
}

// The last frame written into a snapshot folder.
fs::path last_frame(const fs::path& dir) {
    fs::path last;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().extension() == ".png" && entry.path() > last) {
            last = entry.path();
        }
    }
    return last;
}

// Compares a frame with the golden one, index by index; GOLDEN_UPDATE=1 rewrites it.
void expect_golden(const fs::path& frame, const std::string& golden_name) {
    const fs::path golden =
        fs::path(env("PROJECT_SOURCE")) / "tests" / "apps_glove" / "golden" / golden_name;
    if (env("GOLDEN_UPDATE") == "1") {
        fs::create_directories(golden.parent_path());
        fs::copy_file(frame, golden, fs::copy_options::overwrite_existing);
    }
    png_picture got, want;
    std::string error;
    ASSERT_TRUE(read_png(frame.string(), &got, &error)) << error;
    ASSERT_TRUE(read_png(golden.string(), &want, &error)) << error;
    EXPECT_EQ(got.width, 640);
    EXPECT_EQ(got.height, 480);
    EXPECT_EQ(got.palette.size(), 16u);
    EXPECT_EQ(got.palette, want.palette);
    ASSERT_EQ(got.indexes.size(), want.indexes.size());
    int differing = 0;
    for (size_t i = 0; i < got.indexes.size(); ++i) {
        differing += got.indexes[i] != want.indexes[i] ? 1 : 0;
    }
    EXPECT_EQ(differing, 0) << frame << " against " << golden;
}

int count(const png_picture& p, uint8_t index) {
    int n = 0;
    for (uint8_t v : p.indexes) {
        n += v == index ? 1 : 0;
    }
    return n;
}

TEST(gloveview, hand_moves_curls_and_stands_where_the_script_puts_it) {
    const fs::path dir = work_dir("view");
    // Stand the hand up and curl the fingers at rest (turns swing about the fixed model
    // point, so they come before the moves), then move it up, right and nearer.
    const fs::path script = write_file(dir, "motion.txt",
                                       "0   0  0 0 0   0 0xFF\n"
                                       "1.5 0  0 0 0   0 0xFF\n"
                                       "2.0 0  0 0 6   0 0xFF\n"
                                       "2.5 0  0 0 6 200 0xFF\n"
                                       "3.5 10 15 5 6 200 0xFF\n"
                                       "4.5 10 15 5 6 200 0xFF\n"
                                       "4.6 10 15 5 6 200 0x82\n");
    const fs::path frames = dir / "frames";
    const std::string cmd = program("gloveview") +
                            " --display headless --glove sim:" + script.string() +
                            " --keys 'x{wait 300}x' --snapshots " + frames.string() + " > " +
                            (dir / "out.txt").string() + " 2>&1";
    ASSERT_EQ(run(cmd), 0);
    std::ifstream text(dir / "out.txt");
    std::string first_line;
    std::getline(text, first_line);
    EXPECT_EQ(first_line, "Exercise the glove and then Press any key!!");
    const fs::path frame = last_frame(frames);
    ASSERT_FALSE(frame.empty());
    png_picture p;
    std::string error;
    ASSERT_TRUE(read_png(frame.string(), &p, &error)) << error;
    EXPECT_GT(count(p, 1), 1000) << "the floor";
    EXPECT_GT(count(p, 4), 300) << "the hand";
    // The hand stands above the floor (whose far edge is at y = 330) and right of the
    // centre, where the script moved it.
    int lowest = 0, leftmost = 640;
    for (int i = 0; i < 640 * 480; ++i) {
        if (p.indexes[i] == 4) {
            lowest = std::max(lowest, i / 640);
            leftmost = std::min(leftmost, i % 640);
        }
    }
    EXPECT_LT(lowest, 330);
    EXPECT_GT(leftmost, 320);
    expect_golden(frame, "gloveview-final.png");
}

// The frames written into a snapshot folder, in order.
std::vector<fs::path> frames_in(const fs::path& dir) {
    std::vector<fs::path> frames;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().extension() == ".png") {
            frames.push_back(entry.path());
        }
    }
    std::sort(frames.begin(), frames.end());
    return frames;
}

// The leftmost column of the hand (colour 4) in a frame.
int hand_left(const fs::path& frame) {
    png_picture p;
    std::string error;
    EXPECT_TRUE(read_png(frame.string(), &p, &error)) << error;
    int leftmost = 640;
    for (size_t i = 0; i < p.indexes.size(); ++i) {
        if (p.indexes[i] == 4) {
            leftmost = std::min(leftmost, static_cast<int>(i % 640));
        }
    }
    return leftmost;
}

// Headless, every glove packet that changes the picture gives a frame, and --every N
// keeps frames 0, N, 2N, ... of them. The glove steps right three times; the filters
// make each step one change of x (the dead band keeps x 2 behind), so the pictures are
// the start, the hand at rest (x and y at -2), and x at 8, 18 and 28.
TEST(gloveview, headless_writes_a_frame_per_packet_that_changed_the_picture) {
    const fs::path dir = work_dir("view-film");
    const fs::path script = write_file(dir, "motion.txt",
                                       "0   0  0 0 0 0 0xFF\n"
                                       "1.5 0  0 0 0 0 0xFF\n"
                                       "1.5 10 0 0 0 0 0xFF\n"
                                       "2.0 10 0 0 0 0 0xFF\n"
                                       "2.0 20 0 0 0 0 0xFF\n"
                                       "2.5 20 0 0 0 0 0xFF\n"
                                       "2.5 30 0 0 0 0 0xFF\n"
                                       "3.0 30 0 0 0 0 0xFF\n"
                                       "3.0 30 0 0 0 0 0x82\n");
    std::vector<std::vector<fs::path>> runs;
    for (int every : {1, 2}) {
        const fs::path frames = dir / ("every-" + std::to_string(every));
        const std::string cmd = program("gloveview") +
                                " --display headless --glove sim:" + script.string() +
                                " --keys 'x{wait 300}x' --every " + std::to_string(every) +
                                " --snapshots " + frames.string() + " > /dev/null 2>&1";
        ASSERT_EQ(run(cmd), 0);
        runs.push_back(frames_in(frames));
    }
    const std::vector<fs::path>& all = runs[0];
    ASSERT_EQ(all.size(), 5u);
    // Start: x 0; rest: x -2 (25 units of model x a count); then 8, 18 and 28.
    std::vector<int> left;
    for (const fs::path& f : all) {
        left.push_back(hand_left(f));
    }
    for (size_t i = 2; i < left.size(); ++i) {
        EXPECT_GT(left[i], left[i - 1]) << "frame " << i << " moves right";
    }
    EXPECT_LT(left[1], left[0]) << "x -2 at rest moves the hand left";

    const std::vector<fs::path>& thinned = runs[1];
    ASSERT_EQ(thinned.size(), 3u);
    for (size_t i = 0; i < thinned.size(); ++i) {
        EXPECT_EQ(thinned[i].filename(), all[2 * i].filename());
        png_picture a, b;
        std::string error;
        ASSERT_TRUE(read_png(thinned[i].string(), &a, &error)) << error;
        ASSERT_TRUE(read_png(all[2 * i].string(), &b, &error)) << error;
        EXPECT_EQ(a.indexes, b.indexes) << thinned[i];
    }
}

TEST(glovetrack, square_follows_and_freezes) {
    const fs::path dir = work_dir("track");
    const fs::path script = write_file(dir, "motion.txt",
                                       "0   0  0  0 0 0 0xFF\n"
                                       "1.5 0  0  0 0 0 0xFF\n"
                                       "2.0 10 -5 20 0 0 0xFF\n"
                                       "3.0 10 -5 20 0 0 0xFF\n"
                                       "3.0 10 -5 20 0 0 2\n"
                                       "3.5 -40 30 -10 0 0 2\n");
    const fs::path frames = dir / "frames";
    const std::string cmd =
        program("glovetrack") + " --display headless --glove sim:" + script.string() +
        " --keys '{wait 4500}q' --snapshots " + frames.string() + " > /dev/null 2>&1";
    ASSERT_EQ(run(cmd), 0);
    const fs::path frame = last_frame(frames);
    ASSERT_FALSE(frame.empty());
    png_picture p;
    std::string error;
    ASSERT_TRUE(read_png(frame.string(), &p, &error)) << error;
    // x 10 and y -5 come out of the dead band as 8 and -3: centre (336, 246), half-size 50.
    EXPECT_EQ(count(p, 15), 4 * 100);
    EXPECT_EQ(p.indexes[196 * 640 + 286], 15);
    EXPECT_EQ(p.indexes[296 * 640 + 386], 15);
    expect_golden(frame, "glovetrack-final.png");
}

// The pictures of a snapshot folder in order.
std::vector<png_picture> pictures_in(const fs::path& dir) {
    std::vector<png_picture> frames;
    for (const fs::path& path : frames_in(dir)) {
        png_picture p;
        std::string error;
        EXPECT_TRUE(read_png(path.string(), &p, &error)) << error;
        frames.push_back(std::move(p));
    }
    return frames;
}

// The mouse glove's x or y for a pointer at pixel p of a picture n pixels across.
int glove_axis(int p, int n) {
    return p * 256 / n - 128;
}

TEST(glovetrack, mouse_glove_square_goes_where_the_pointer_was_put_and_freezes) {
    const fs::path dir = work_dir("track-mouse");
    const fs::path frames = dir / "frames";
    // The pointer goes to (480, 120) and the wheel turns two notches towards the user;
    // then the middle button freezes the square and the pointer moves away.
    const std::string cmd = "timeout 60 " + program("glovetrack") +
                            " --display headless --glove mouse --keys '{wait 1500}{mouse 480 "
                            "120}{wheel -2}{wait 1000}{button middle down}{wait 300}{mouse 60 "
                            "400}{wait 1000}q' --snapshots " +
                            frames.string() + " > /dev/null 2>&1";
    ASSERT_EQ(run(cmd), 0);
    const fs::path frame = last_frame(frames);
    ASSERT_FALSE(frame.empty());
    png_picture p;
    std::string error;
    ASSERT_TRUE(read_png(frame.string(), &p, &error)) << error;
    // The dead band leaves x and y 2 short of where they went; z is 4 a notch.
    const int x = glove_axis(480, 640) - 2;
    const int y = -glove_axis(120, 480) - 2;
    const int h = 2 * 4 + 30;
    const int cx = 2 * x + 320;
    const int cy = 240 - 2 * y;
    EXPECT_EQ(count(p, 15), 4 * 2 * h);
    EXPECT_EQ(p.indexes[static_cast<size_t>((cy - h) * 640 + cx - h)], 15);
    EXPECT_EQ(p.indexes[static_cast<size_t>((cy + h) * 640 + cx + h)], 15);
}

TEST(gloveview, mouse_glove_curls_while_the_button_is_held_and_shift_click_quits) {
    const fs::path dir = work_dir("view-mouse");
    const fs::path frames = dir / "frames";
    // Left button held, then a move so that the program draws; released, another move;
    // then Shift+click, the keypad key that ends the display; x ends the program.
    const std::string cmd =
        "timeout 60 " + program("gloveview") +
        " --display headless --glove mouse --keys 'x{wait 1000}{button left down}{wait "
        "300}{mouse 360 240}{wait 700}{button left up}{wait 300}{mouse 400 240}{wait "
        "700}{Shift+button left down}{wait 500}x' --snapshots " +
        frames.string() + " > /dev/null 2>&1";
    ASSERT_EQ(run(cmd), 0) << "Shift+click ended the display";
    const std::vector<png_picture> all = pictures_in(frames);
    ASSERT_GE(all.size(), 3u);
    // The start-up picture has the flat hand on the centre row. The pointer's y stays at
    // the centre, so from the first packet on the glove's y is -2 (the dead band starts
    // below every value) and the flat hand lies at model y -50: between depths 300 and
    // 1600 its points are drawn on rows 247 to 249. Curled, no point lies deeper than 1000
    // (row 248) and the fingers reach down to model y -350 at depth 800: row 240 +
    // trunc(350 x 1000 / 5800) = 300.
    std::vector<std::pair<int, int>> rows;  // the hand's top and bottom row in each frame
    for (const png_picture& p : all) {
        int top = 480;
        int bottom = -1;
        for (int i = 0; i < 640 * 480; ++i) {
            if (p.indexes[static_cast<size_t>(i)] == 4) {
                top = std::min(top, i / 640);
                bottom = std::max(bottom, i / 640);
            }
        }
        rows.emplace_back(top, bottom);
    }
    ASSERT_GE(rows.size(), 4u);
    EXPECT_EQ(rows[0], std::make_pair(240, 240)) << "the start-up picture";
    EXPECT_EQ(rows[1], std::make_pair(247, 249)) << "straight after the first packet";
    EXPECT_EQ(rows.back(), std::make_pair(247, 249)) << "straight again after the release";
    EXPECT_NE(std::find(rows.begin(), rows.end(), std::make_pair(248, 300)), rows.end())
        << "curled while the button was held";
}

TEST(glovetrack, no_graphics_ends_with_status_1) {
    const fs::path dir = work_dir("track-nographics");
    const std::string out = (dir / "out.txt").string();
    // No X display to open a window on. (SDL keeps a few bytes of its failed start-up,
    // which the leak checker of a sanitizer build would turn into another exit status.)
    const std::string cmd =
        "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 "
        "ASAN_OPTIONS=detect_leaks=0 " +
        program("glovetrack") + " --display window --glove none > " + out + " 2>/dev/null";
    EXPECT_EQ(run(cmd), 1);
    std::ifstream text(out);
    std::string all((std::istreambuf_iterator<char>(text)), std::istreambuf_iterator<char>());
    EXPECT_EQ(all, "could not initialize graphics\n");
}

TEST(glove_links, missing_parallel_port_is_reported_at_once) {
    const fs::path dir = work_dir("ppdev-missing");
    const std::string err = (dir / "err.txt").string();
    const std::string cmd = "timeout 20 " + program("glovedump") +
                            " --display headless --glove ppdev:/dev/no-such-parport --keys q"
                            " > /dev/null 2> " +
                            err;
    EXPECT_EQ(run(cmd), 2);
    std::ifstream text(err);
    std::string all((std::istreambuf_iterator<char>(text)), std::istreambuf_iterator<char>());
    EXPECT_NE(all.find("/dev/no-such-parport: no such device"), std::string::npos) << all;
}

}  // namespace
