// The viewer's operations: orbit, dead band, key commands, quit question, frame cycle.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "apps/handview/viewer.h"
#include "display/display.h"
#include "pc/backend.h"
#include "pc/pc.h"
#include "pc/vga_adapter.h"
#include "render/render.h"
#include "tests/support/recording.h"
#include "ui/popup.h"

using namespace hvr;
using namespace handview;

namespace {

// Angles are fixed-point with 16 fraction bits, so 20 degrees is 20 * 65536 = 1310720. The shift
// is done on an unsigned value because shifting a negative int left is not defined in every C++
// standard.
constexpr int32_t degrees(int d) {
    return static_cast<int32_t>(static_cast<uint32_t>(d) << 16);
}

// Puts the viewer's global state at rest before each test: both tracker channels and the stored
// readings at 128, all angles 0, a fresh hand segment and no redraw pending. The tests then call
// the viewer's functions directly and look at the same globals.
class viewer : public ::testing::Test {
  protected:
    recording_tracker tracker;
    static void SetUpTestSuite() { setup_render(); }
    void SetUp() override {
        pc_reset();
        pc_set_tracker(&tracker);
        enter_graphics();
        init_view();
        current_view = &our_view;
        latitude = longitude = center_roll = 0;
        panmiddle = pancurrent = 128;
        tiltmiddle = tiltcurrent = 128;
        tracker.set(0, 128);
        tracker.set(1, 128);
        compute_view_factors(current_view);
        // The object list is made once and kept for the later tests; only the hand segment is made
        // anew each time.
        if (objlist == nullptr) {
            objlist = new_objlist();
        }
        hand_segment = new_seg(nullptr);
        // Slots may still point at segments of an earlier test, so they are emptied here.
        for (auto& slot : hand_array) {
            slot = nullptr;
        }
        execution = 1;
        redraw = 0;
        visual_page = 0;
    }
    void TearDown() override {
        delete_segment(hand_segment, nullptr);
        hand_segment = nullptr;
        // The recording tracker is a member of the fixture and dies with it, so the global pointer
        // to it has to be cleared first.
        pc_set_tracker(nullptr);
    }
};

}  // namespace

// Each reading step away from 128 turns the view 2 degrees, so 138 is 20 degrees. On an orbit of
// radius 10000 that gives -10000 * sin 20 = -3420.2 and -10000 * cos 20 = -9396.9, which round
// down to -3421 and -9397. Pan sets latitude and moves ex; tilt sets longitude and moves ey.
TEST_F(viewer, tracker_readings_place_the_eye_on_its_orbit) {
    struct {
        int pan, tilt;
        int32_t lat, lon;
        int32_t ex, ey, ez;
    } cases[] = {
        {128, 128, 0, 0, 0, 0, -10000},
        {138, 128, degrees(20), 0, -3421, 0, -9397},
        {128, 138, 0, degrees(20), 0, -3421, -9397},
    };
    for (const auto& c : cases) {
        if (c.pan != pancurrent) {
            process_pan(static_cast<uint8_t>(c.pan));
        }
        if (c.tilt != tiltcurrent) {
            process_tilt(static_cast<uint8_t>(c.tilt));
        }
        // The first row is already at rest and calls neither process function, so the eye's
        // position is computed here for every row.
        polar_compute();
        EXPECT_EQ(latitude, c.lat);
        EXPECT_EQ(longitude, c.lon);
        EXPECT_EQ(our_view.ex, c.ex) << c.pan << "," << c.tilt;
        EXPECT_EQ(our_view.ey, c.ey);
        EXPECT_EQ(our_view.ez, c.ez);
        EXPECT_EQ(our_view.pan, c.lat);
        EXPECT_EQ(our_view.tilt, c.lon);
        // Both axes go back to rest, so the next row turns about one axis only.
        process_pan(128);
        process_tilt(128);
    }
}

TEST_F(viewer, a_reading_below_the_rest_value_turns_the_other_way) {
    // No polar_compute follows, so process_pan itself has to move the eye.
    process_pan(118);
    EXPECT_EQ(latitude, degrees(-20));
    // The mirror image of +20 degrees, to within the one unit that rounding toward minus
    // infinity may take off a positive product.
    EXPECT_GE(our_view.ex, 3420);
    EXPECT_LE(our_view.ex, 3421);
    EXPECT_EQ(our_view.ey, 0);
}

// The dead band reaches 5 either side of the current reading: 133 and 123 are still inside, 134
// and 122 are the first values outside. Channel 0 is pan and channel 1 is tilt.
TEST_F(viewer, readings_must_leave_the_dead_band_to_cause_a_redraw) {
    struct {
        int channel, reading;
        bool redraws;
    } cases[] = {{0, 133, false}, {0, 134, true},  {1, 123, false},
                 {1, 122, true},  {0, 123, false}, {1, 133, false}};
    for (const auto& c : cases) {
        // The band is measured from these values, so they are put back to 128 before each row.
        pancurrent = tiltcurrent = 128;
        tracker.set(0, 128);
        tracker.set(1, 128);
        tracker.set(c.channel, static_cast<uint8_t>(c.reading));
        redraw = 0;
        main_loop_pass();
        EXPECT_EQ(redraw != 0, c.redraws) << c.channel << " " << c.reading;
    }
}

TEST_F(viewer, each_pass_reads_tilt_then_pan) {
    // Counting from the present length keeps any earlier reads out of the check.
    const size_t before = tracker.reads().size();
    main_loop_pass();
    const auto reads = tracker.reads();
    ASSERT_EQ(reads.size(), before + 2);
    EXPECT_EQ(reads[before], 1);
    EXPECT_EQ(reads[before + 1], 0);
}

// Two presses tell setting from turning: x gives 45 degrees however often it is pressed, while X
// adds -45 each time and ends at -90.
TEST_F(viewer, x_sets_and_big_x_turns_the_hand) {
    int32_t x, y, z, rx, ry, rz;
    handle_key('x');
    handle_key('x');
    seg_getposition(hand_segment, &x, &y, &z, &rx, &ry, &rz);
    EXPECT_EQ(rx, degrees(45));
    EXPECT_EQ(ry, 0);
    EXPECT_EQ(rz, 0);
    // X turns from where the hand is, so the 45 degrees left by x are cleared first.
    abs_rot_segment(hand_segment, 0, 0, 0);
    handle_key('X');
    handle_key('X');
    seg_getposition(hand_segment, &x, &y, &z, &rx, &ry, &rz);
    EXPECT_EQ(rx, degrees(-90));
    EXPECT_EQ(redraw, 1);
}

// Each key moves by 50 and its capital moves back by 50: t, t, T leave x at 50 + 50 - 50 = 50, and
// f, F, F leave y at 50 - 100 = -50.
TEST_F(viewer, t_and_f_move_the_hand_and_slot_two) {
    SEGMENT* finger = new_seg(hand_segment);
    hand_array[2] = finger;
    int32_t x, y, z, rx, ry, rz;
    handle_key('t');
    handle_key('t');
    handle_key('T');
    seg_getposition(hand_segment, &x, &y, &z, &rx, &ry, &rz);
    EXPECT_EQ(x, 50);
    handle_key('f');
    handle_key('F');
    handle_key('F');
    seg_getposition(finger, &x, &y, &z, &rx, &ry, &rz);
    EXPECT_EQ(y, -50);
}

// SetUp leaves every slot empty, so the keys find no segment to move and must not ask for a
// redraw.
TEST_F(viewer, f_without_slot_two_does_nothing) {
    handle_key('f');
    handle_key('F');
    EXPECT_EQ(redraw, 0);
}

// The codes hold a scan code in the high byte and a character in the low one: y, Y, n and Escape.
// Either y clears execution and asks for no redraw; the other answers keep the program running and
// ask for one.
TEST_F(viewer, the_quit_question_ends_only_on_y) {
    struct {
        uint16_t answer;
        int execution_after;
        int redraw_after;
    } cases[] = {{0x1579, 0, 0}, {0x1559, 0, 0}, {0x316E, 1, 1}, {0x011B, 1, 1}};
    for (const auto& c : cases) {
        execution = 1;
        redraw = 0;
        // The answer is queued before q is handled, because the question reads its key inside
        // handle_key.
        pc_push_key(c.answer);
        handle_key('q');
        EXPECT_EQ(execution, c.execution_after) << std::hex << c.answer;
        EXPECT_EQ(redraw, c.redraw_after);
    }
}

// A nonzero low byte is the character itself, so 0x1E61 gives 0x61, 'a'. With a zero low byte the
// whole code is returned, and either shift key sets bit 0: 0x3B00 becomes 0x3B01.
TEST_F(viewer, getkey_gives_characters_or_scan_codes_with_shift_in_bit_zero) {
    struct {
        uint16_t code;
        uint8_t shift;
        uint16_t key;
    } cases[] = {{0x1E61, 0, 'a'},    {0x1E41, 2, 'A'},    {0x3B00, 0, 0x3B00},
                 {0x3B00, 1, 0x3B01}, {0x4800, 2, 0x4801}, {0x011B, 0, 27}};
    for (const auto& c : cases) {
        pc_set_shift_state(c.shift);
        pc_push_key(c.code);
        EXPECT_EQ(getkey(), c.key) << std::hex << c.code;
        EXPECT_EQ(shifted != 0, c.shift != 0);
    }
    pc_set_shift_state(0);
}

TEST_F(viewer, an_extended_key_is_ignored) {
    handle_key(0x3B00);
    handle_key(0x4801);
    EXPECT_EQ(redraw, 0);
    EXPECT_EQ(execution, 1);
}

// Pages lie 16000 addresses apart. SetUp makes page 0 the visible one, so the first new frame
// appears on page 1, and the fourth shows that the cycle wraps round.
TEST_F(viewer, frames_cycle_through_pages_one_two_zero) {
    const uint16_t expected[] = {16000, 32000, 0, 16000};
    for (uint16_t start : expected) {
        // new_display clears the request, so it is set again for each frame.
        redraw = 1;
        new_display();
        EXPECT_EQ(vga_start_address(), start);
        EXPECT_EQ(redraw, 0);
    }
}

namespace {

// Writes to standard error, where the exit tests look for their pattern. They register it before
// closeall, and exit handlers run in reverse order, so it reports the mode that closeall leaves
// behind.
void report_mode_at_exit() {
    std::fprintf(stderr, "mode %d at exit\n", bios_get_mode());
}

}  // namespace

// In a child process: without hand.fig the program ends with status 1, and the exit
// handler has put the adapter back into text mode by then.
TEST(viewer_exit, without_hand_fig_status_one_and_text_mode) {
    // In this style the child process starts the test program afresh and runs this test again up
    // to the statement under test.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::string empty = testing::TempDir() + "viewer-empty-XXXXXX";
    // mkdtemp writes the folder's name over the X characters, so it needs the string's own
    // writable buffer.
    ASSERT_NE(mkdtemp(empty.data()), nullptr);
    EXPECT_EXIT(
        {
            if (chdir(empty.c_str()) != 0) {
                // Status 9 keeps a failed folder change apart from the expected status 1; the exit
                // with 0 at the end likewise fails the test if load_hand returns.
                std::exit(9);
            }
            pc_reset();
            setup_render();
            std::atexit(report_mode_at_exit);
            std::atexit(closeall);
            objlist = new_objlist();
            enter_graphics();
            load_hand();
            std::exit(0);
        },
        testing::ExitedWithCode(1), "mode 3 at exit");
    rmdir(empty.c_str());
}

// A hand.fig that is there but cannot be read (here a folder) is the same case as a
// missing one: status 1 with text mode restored, and one line that names the file, the
// folder and the installed model folder to pass with --data.
TEST(viewer_exit, a_hand_fig_that_cannot_be_read_ends_with_status_one_and_one_line) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The first row leaves hand.fig out and the second makes it a folder; the texts are the
    // system's messages for the two errors.
    const struct {
        bool folder;
        const char* why;
    } cases[] = {{false, "No such file or directory"}, {true, "Is a directory"}};
    for (const auto& c : cases) {
        std::string dir = testing::TempDir() + "viewer-unreadable-XXXXXX";
        ASSERT_NE(mkdtemp(dir.data()), nullptr);
        const std::string fig = dir + "/hand.fig";
        if (c.folder) {
            ASSERT_EQ(mkdir(fig.c_str(), 0755), 0);
        }
        // The folder's random ending is left open, since the child makes a folder of its own under
        // another name. The wildcards cannot cross a line end, so the message has to be a single
        // line with the mode report directly after it.
        const std::string line =
            "handview: cannot read hand\\.fig in [^\n]*viewer-unreadable-[^\n]* \\(" +
            std::string(c.why) +
            "\\); the installed hand model is in [^\n]+: handview --data [^\n]+\n"
            "mode 3 at exit\n";
        EXPECT_EXIT(
            {
                if (chdir(dir.c_str()) != 0) {
                    std::exit(9);
                }
                pc_reset();
                setup_render();
                std::atexit(report_mode_at_exit);
                std::atexit(closeall);
                objlist = new_objlist();
                enter_graphics();
                load_hand();
                std::exit(0);
            },
            testing::ExitedWithCode(1), line)
            << c.why;
        // In the first row there is no hand.fig and this call simply fails; in the second it must
        // come first, because rmdir removes only empty folders.
        rmdir(fig.c_str());
        rmdir(dir.c_str());
    }
}
