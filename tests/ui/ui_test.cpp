// Pop-up panels and the polled mouse pointer, checked on the emulated adapter's pages.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "display/display.h"
#include "pc/backend.h"
#include "pc/pc.h"
#include "pc/vga_adapter.h"
#include "ui/mouse.h"
#include "ui/popup.h"

using namespace hvr;

namespace {

std::deque<uint16_t> typed_keys;

// Feeds mouse states to the driver, one per pump, then keeps the last.
struct mouse_script final : input_backend {
    struct state {
        int x, y, buttons;
    };
    std::deque<state> states;
    bool scripted = false;  // a menu is being driven: running dry is a failure
    int idle_pumps = 0;
    void pump(pump_reason) override {
        if (!states.empty()) {
            const state s = states.front();
            states.pop_front();
            pc_mouse_update(true, s.x, s.y, s.buttons);
            scripted = true;
            idle_pumps = 0;
        } else if (scripted && ++idle_pumps > 10000) {
            std::fprintf(stderr, "the menu is still waiting after the mouse script ended\n");
            std::abort();
        }
    }
};

// Reads the driver at the centre while the pointer is hidden: last position (160, 100).
void park_pointer() {
    pc_mouse_update(true, 320, 100, 0);
    int16_t x = 0, y = 0, b = 0;
    mouse_read(&x, &y, &b);
}

int pixel(int page, int x, int y) {
    const uint32_t word = vga_plane_word(static_cast<uint16_t>(page * 16000 + y * 80 + x / 4));
    return static_cast<int>((word >> (8 * (x & 3))) & 0xFF);
}

// Bounding box of the pixels of one colour on a page; false when there are none.
bool colour_box(int page, int colour, int* x1, int* y1, int* x2, int* y2) {
    bool found = false;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            if (pixel(page, x, y) != colour) {
                continue;
            }
            if (!found) {
                *x1 = *x2 = x;
                *y1 = *y2 = y;
                found = true;
            }
            *x1 = std::min(*x1, x);
            *x2 = std::max(*x2, x);
            *y1 = std::min(*y1, y);
            *y2 = std::max(*y2, y);
        }
    }
    return found;
}

class ui : public ::testing::Test {
  protected:
    mouse_script script;
    void SetUp() override {
        pc_reset();
        pc_set_input(&script);
        pc_mouse_update(true, 320, 100, 0);
        enter_graphics();
        clr_page(0, 7);
        set_drawpage(0);
        typed_keys.clear();
        mouse_init();
    }
    void TearDown() override {
        pc_set_input(nullptr);
        pc_mouse_update(false, 320, 100, 0);
    }
};

}  // namespace

namespace hvr {

uint16_t getkey() {
    if (typed_keys.empty()) {
        return 27;
    }
    const uint16_t k = typed_keys.front();
    typed_keys.pop_front();
    return k;
}

}  // namespace hvr

// Runs first: the pointer has not been read yet in this process.
TEST_F(ui, mouse_show_before_any_read_draws_at_the_centre) {
    mouse_show(0);
    EXPECT_EQ(pixel(0, 160, 100), 0);
    EXPECT_EQ(pixel(0, 20, 20), 7);
}

TEST_F(ui, quit_message_panel_and_text_positions) {
    popmsg("Do you wish to quit? (y/n)");
    // Text area 224 x 24 at (48, 88): panel columns 43..277, rows 83..116.
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    ASSERT_TRUE(colour_box(0, 4, &x1, &y1, &x2, &y2));
    EXPECT_EQ(x1, 43);
    EXPECT_EQ(y1, 83);
    EXPECT_EQ(x2, 277);
    EXPECT_EQ(y2, 116);
    // Shadow: 3-pixel bands right (280..282) and below (117..119), offset 3 right and down.
    ASSERT_TRUE(colour_box(0, 0, &x1, &y1, &x2, &y2));
    EXPECT_EQ(x1, 46);
    EXPECT_EQ(y1, 86);
    EXPECT_EQ(x2, 280);
    EXPECT_EQ(y2, 119);
    EXPECT_EQ(pixel(0, 278, 100), 0);
    EXPECT_EQ(pixel(0, 100, 117), 0);
    // Yellow text on the row of the message (96..103), starting near column 56.
    ASSERT_TRUE(colour_box(0, 14, &x1, &y1, &x2, &y2));
    EXPECT_GE(y1, 96);
    EXPECT_LE(y2, 103);
    EXPECT_GE(x1, 56);
    EXPECT_LE(x2, 56 + 26 * 8);
}

TEST_F(ui, neatbox_rounds_the_column_down_to_a_multiple_of_eight) {
    struct {
        int w, h, x, y;
    } cases[] = {{40, 8, 136, 96}, {224, 24, 48, 88}, {8, 8, 152, 96}, {30, 16, 144, 92}};
    for (const auto& c : cases) {
        int16_t x = 0;
        int16_t y = 0;
        neatbox(c.w, c.h, &x, &y);
        EXPECT_EQ(x, c.x) << c.w;
        EXPECT_EQ(y, c.y) << c.h;
    }
}

TEST_F(ui, every_popup_shows_the_left_page_to_both_eyes) {
    left_page = 2;
    right_page = 3;
    popmsg("hello");
    EXPECT_EQ(right_page, 2);
    right_page = 1;
    const char* lines[] = {"one", "two", nullptr};
    poptext(lines);
    EXPECT_EQ(right_page, 2);
}

TEST_F(ui, poptext_draws_each_line_eight_rows_apart) {
    const char* lines[] = {"AAAA", "BB", nullptr};
    poptext(lines);
    // 32 x 16 text area at (144, 92): panel rows 87..107.
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    ASSERT_TRUE(colour_box(0, 4, &x1, &y1, &x2, &y2));
    EXPECT_EQ(x1, 139);
    EXPECT_EQ(y1, 87);
    EXPECT_EQ(x2, 181);
    EXPECT_EQ(y2, 112);
    ASSERT_TRUE(colour_box(0, 14, &x1, &y1, &x2, &y2));
    EXPECT_GE(y1, 92);
    EXPECT_LE(y2, 107);
    EXPECT_GT(y2, 99);  // the second line is drawn too
}

TEST_F(ui, menu_picks_the_item_under_the_release_row) {
    const char* items[] = {"first", "second", "third", nullptr};
    // Text area 40 x 24 at (136, 88): items on rows 88..95, 96..103, 104..111.
    struct {
        int release_row;
        int expected;
    } cases[] = {{88, 0}, {95, 0}, {96, 1}, {111, 2}, {81, 0}, {87, 0}};
    for (const auto& c : cases) {
        script.states = {{10, 50, 0}, {10, 50, 1}, {10, c.release_row, 1}, {10, c.release_row, 0}};
        EXPECT_EQ(menu(items), c.expected) << c.release_row;
    }
}

TEST_F(ui, menu_ignores_a_release_below_the_last_item_and_keeps_waiting) {
    const char* items[] = {"first", "second", "third", nullptr};
    script.states = {{10, 60, 0}, {10, 112, 1}, {10, 112, 0},  // just below: ignored
                     {10, 70, 0}, {10, 100, 1}, {10, 100, 0}};
    EXPECT_EQ(menu(items), 1);
}

TEST_F(ui, askfor_edits_the_buffer_and_returns_the_ending_key) {
    struct {
        std::deque<uint16_t> keys;
        int m;
        const char* text;
        int ending;
    } cases[] = {
        {{'a', 'b', 'c', 'd', 13}, 3, "abc", 13},  // a fourth printable key is ignored
        {{8, 8, 'x', 13}, 5, "x", 13},             // Backspace on an empty buffer
        {{'h', 'i', 27}, 5, "hi", 27},             // Esc keeps what was typed
        {{'a', 'b', 8, 'c', 13}, 5, "ac", 13},
        {{'a', 0x3B00, 7, 200, 'b', 13}, 5, "ab", 13},  // other keys ignored
    };
    for (auto& c : cases) {
        typed_keys = c.keys;
        char buffer[8];
        std::memset(buffer, 'Z', sizeof buffer);
        EXPECT_EQ(askfor("Name: ", buffer, c.m), c.ending);
        EXPECT_STREQ(buffer, c.text);
    }
}

TEST_F(ui, two_hides_need_two_shows_and_only_the_first_erases) {
    park_pointer();
    mouse_show(0);
    ASSERT_EQ(pixel(0, 160, 100), 0);
    EXPECT_EQ(mouse_hide(), 0);
    EXPECT_EQ(pixel(0, 160, 100), 7);
    clr_page(0, 9);  // a second erase would put the old background back
    mouse_hide();
    EXPECT_EQ(pixel(0, 160, 100), 9);
    mouse_show(0);
    EXPECT_EQ(pixel(0, 160, 100), 9);
    mouse_show(0);
    EXPECT_EQ(pixel(0, 160, 100), 0);
}

TEST_F(ui, mouse_read_reports_changes_and_moves_a_shown_pointer) {
    int16_t x = 0, y = 0, b = 0;
    park_pointer();
    mouse_show(0);
    EXPECT_EQ(mouse_read(&x, &y, &b), 0);  // no movement, no button change
    EXPECT_EQ(pixel(0, 160, 100), 0);
    pc_mouse_update(true, 320, 100, 1);
    EXPECT_EQ(mouse_read(&x, &y, &b), 1);  // a button alone redraws in place
    EXPECT_EQ(b, 1);
    EXPECT_EQ(pixel(0, 160, 100), 0);
    pc_mouse_update(true, 639, 150, 1);
    EXPECT_EQ(mouse_read(&x, &y, &b), 1);
    EXPECT_EQ(x, 319);
    EXPECT_EQ(y, 150);
    EXPECT_EQ(pixel(0, 160, 100), 7);  // erased at the old place
    EXPECT_EQ(pixel(0, 319, 150), 0);
}

TEST_F(ui, mouse_deinit_leaves_pointer_and_driver_alone) {
    park_pointer();
    mouse_show(0);
    mouse_deinit();
    EXPECT_EQ(pixel(0, 160, 100), 0);
    int16_t x = 0, y = 0, b = 0;
    EXPECT_EQ(mouse_read(&x, &y, &b), 0);
}

TEST_F(ui, mouse_init_reports_whether_a_driver_answered) {
    EXPECT_NE(mouse_init(), 0);
    pc_mouse_update(false, 0, 0, 0);
    EXPECT_EQ(mouse_init(), 0);
}

TEST_F(ui, askfor_backspace_leaves_the_field_as_if_the_key_had_never_been_typed) {
    struct {
        std::deque<uint16_t> edited;
        std::deque<uint16_t> plain;
    } cases[] = {
        {{'a', 'b', 8, 13}, {'a', 13}},
        {{'w', 'i', 'd', 8, 8, 8, 'x', 13}, {'x', 13}},
        {{'a', 'b', 'c', 8, 'd', 27}, {'a', 'b', 'd', 27}},
    };
    for (auto& c : cases) {
        std::vector<uint8_t> images[2];
        for (int run = 0; run < 2; ++run) {
            clr_page(0, 7);
            typed_keys = run == 0 ? c.edited : c.plain;
            char buffer[4];
            askfor("Name: ", buffer, 3);
            images[run].resize(64000);
            for (int y = 0; y < 200; ++y) {
                for (int x = 0; x < 320; ++x) {
                    images[run][static_cast<size_t>(y * 320 + x)] =
                        static_cast<uint8_t>(pixel(0, x, y));
                }
            }
        }
        EXPECT_EQ(images[0], images[1]);
    }
}

TEST_F(ui, askfor_panel_prompt_and_field_positions) {
    // "Go" with m = 4: text area 8 x 2 + 8 x 4 + 10 = 58 x 18 at ((160 - 29) & 0x0FF8, 100 - 9)
    // = (128, 91); the prompt at column 128, the field from column 144.
    typed_keys = {'W', 13};
    char buffer[5];
    askfor("Go", buffer, 4);
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    ASSERT_TRUE(colour_box(0, 4, &x1, &y1, &x2, &y2));
    EXPECT_EQ(x1, 123);
    EXPECT_EQ(y1, 86);
    EXPECT_EQ(x2, 128 + 58 + 5);
    EXPECT_EQ(y2, 91 + 18 + 4);
    ASSERT_TRUE(colour_box(0, 14, &x1, &y1, &x2, &y2));
    EXPECT_GE(x1, 129);
    EXPECT_GE(y1, 91);
    EXPECT_LE(y2, 98);
    EXPECT_LE(x2, 152);
    EXPECT_GT(x2, 144);  // the typed W is drawn in the field
}
