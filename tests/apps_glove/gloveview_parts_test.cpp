// gloveview's own toolkit and main loop step: matrices with 16-bit wrapping, bending,
// projection, the scene's start, curling, rolling and quitting.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "apps/gloveview/view.h"
#include "pc/bgi.h"
#include "pc/pc.h"

using namespace hvr;
using namespace gloveview;

namespace {

// Each test gets its own scene, with the hand turned by 90 degrees so that it lies flat at model y
// 0. The shapes and matrices are separate heap objects, so TearDown has to release them one by
// one.
class gloveview_parts : public ::testing::Test {
  protected:
    void SetUp() override {
        pc_reset();
        bgi_set_graphics_available(true);
        int driver = VGA, mode = VGAHI;
        initgraph(&driver, &mode, "");
        build_scene(&sc);
        turn_hand(&sc, 90);
    }
    void TearDown() override {
        for (int i = 0; i < shape_count; ++i) {
            free_shape(sc.shapes[i]);
            delete sc.matrices[i];
        }
        closegraph();
    }
    // Walks the linked points of the shape's first outline and returns the shape's own point, not
    // a copy, so a later bend shows through the pointer. The index must be within the list:
    // nothing stops the walk at its end.
    SHAPE_POINT* point(int shape, int index) {
        SHAPE_POINT* p = sc.shapes[shape]->first->points;
        for (int i = 0; i < index; ++i) {
            p = p->next;
        }
        return p;
    }
    scene sc;
};

// Positions and rot are signed bytes, while fingers and keys are unsigned. The thresholds of 128
// for the fingers and 0xA0 for the keypad depend on that: read as signed, 0xFF would be -1.
GLOVE_DATA packet(int x, int y, int z, int rot, int fingers, int keys) {
    GLOVE_DATA g;
    g.x = static_cast<int8_t>(x);
    g.y = static_cast<int8_t>(y);
    g.z = static_cast<int8_t>(z);
    g.rot = static_cast<int8_t>(rot);
    g.fingers = static_cast<uint8_t>(fingers);
    g.keys = static_cast<uint8_t>(keys);
    return g;
}

TEST(gloveview_toolkit, turns_of_whole_quarters_are_exact) {
    struct turn_case {
        int16_t degrees, c, s;
    };
    for (turn_case t :
         {turn_case{0, 1, 0}, turn_case{90, 0, 1}, turn_case{-90, 0, -1}, turn_case{270, 0, -1},
          turn_case{180, -1, 0}, turn_case{-270, 0, 1}, turn_case{45, 0, 0}}) {
        // The 9s are values no turn can give, so an output left unwritten shows up. Cosine and
        // sine are cut to whole numbers: 45 degrees gives 0 and 0, since 0.707 loses its fraction.
        int16_t c = 9, s = 9;
        unit_turn(t.degrees, &c, &s);
        EXPECT_EQ(c, t.c) << t.degrees;
        EXPECT_EQ(s, t.s) << t.degrees;
    }
}

TEST(gloveview_toolkit, products_wrap_at_16_bits) {
    IMATRIX* a = mat4_identity();
    a->m[0][0] = 300;
    a->m[3][0] = 30000;
    IMATRIX* b = mat4_identity();
    b->m[0][0] = 300;  // 300 x 300 = 90000 wraps to 24464
    IMATRIX* p = mat4_multiply(a, b);
    EXPECT_EQ(p->m[0][0], 24464);
    // 30000 x 300 = 9000000, which leaves 21568 in 16 bits. The translation then adds 10000 and
    // gives 31568, still within range.
    EXPECT_EQ(p->m[3][0], static_cast<int16_t>(static_cast<uint16_t>(30000 * 300)));
    p = mat4_translate(p, 10000, 0, 0);
    EXPECT_EQ(p->m[3][0], wrap16(static_cast<int16_t>(30000 * 300 & 0xFFFF) + 10000));
    delete a;
    delete b;
    delete p;
    // Conversion from floating point doesn't wrap as the products do: a value too large in either
    // direction, or not a number, becomes -32768. Values in range are cut towards zero.
    EXPECT_EQ(trunc16(1e9), INT16_MIN);
    EXPECT_EQ(trunc16(-1e9), INT16_MIN);
    EXPECT_EQ(trunc16(0.0 / 0.0), INT16_MIN);
    EXPECT_EQ(trunc16(-66.7), -66);
}

TEST_F(gloveview_parts, start_position_of_the_palm) {
    SHAPE_POINT* first = point(palm_shape, 0);
    SHAPE_POINT* second = point(palm_shape, 1);
    // project_point() stores the result in the point's sx and sy. The first corner is at (400, 0,
    // 1000), and 400 x 1000 / (1000 + 5000) is cut to 66, so it lands 66 columns right of the
    // centre column 320.
    project_point(first, sc.matrices[palm_shape]);
    project_point(second, sc.matrices[palm_shape]);
    EXPECT_EQ(first->sx, 386);
    EXPECT_EQ(first->sy, 240);
    EXPECT_EQ(second->sx, 320);
    EXPECT_EQ(second->sy, 240);
    int16_t x, y, z;
    transform(sc.matrices[palm_shape], second->x, second->y, second->z, &x, &y, &z);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(z, 1000);
}

TEST_F(gloveview_parts, flat_hand_is_a_line_through_the_centre) {
    draw_hand(&sc);
    std::set<int> rows;
    for (int y = 0; y < bgi_height; ++y) {
        for (int x = 0; x < bgi_width; ++x) {
            if (bgi_pixel(x, y) == 4) {
                rows.insert(y);
            }
        }
    }
    // At model y 0 the depth makes no difference to the row, so the whole hand falls on row 240.
    EXPECT_EQ(rows, std::set<int>{240});
}

TEST_F(gloveview_parts, curling_and_straightening_are_exact) {
    struct xyz {
        int16_t x, y, z;
    };
    const int finger_y[4] = {400, 240, 120, 0};
    for (int f = 0; f < 4; ++f) {
        const int16_t y = static_cast<int16_t>(finger_y[f]);
        const xyz straight[4] = {{400, y, 1000}, {400, y, 1300}, {400, y, 1500}, {400, y, 1600}};
        // The finger's segments are 300, 200 and 100 long, and each joint adds a quarter turn. The
        // first segment runs from x 400 to 100, the second from z 1000 back to 800, and the third
        // from x 100 to 200. y stays as it was.
        const xyz curled[4] = {{400, y, 1000}, {100, y, 1000}, {100, y, 800}, {200, y, 800}};
        // The state is new for each finger but the scene is shared. The straightening packet below
        // must therefore undo the bend, or the next round would start with bent points and a state
        // that says they are straight.
        view_state st;
        handle_packet(&sc, &st, packet(0, 0, 0, 0, 129, 0xFF));
        ASSERT_TRUE(st.curled);
        for (int i = 0; i < 4; ++i) {
            SHAPE_POINT* p = point(finger_1 + f, i);
            EXPECT_EQ(p->x, curled[i].x) << "finger " << f << " point " << i;
            EXPECT_EQ(p->y, curled[i].y);
            EXPECT_EQ(p->z, curled[i].z) << "finger " << f << " point " << i;
        }
        handle_packet(&sc, &st, packet(0, 0, 0, 0, 128, 0xFF));
        ASSERT_FALSE(st.curled);
        for (int i = 0; i < 4; ++i) {
            SHAPE_POINT* p = point(finger_1 + f, i);
            EXPECT_EQ(p->x, straight[i].x) << "finger " << f << " point " << i;
            EXPECT_EQ(p->y, straight[i].y);
            EXPECT_EQ(p->z, straight[i].z) << "finger " << f << " point " << i;
        }
    }
}

TEST_F(gloveview_parts, finger_thresholds) {
    view_state st;
    handle_packet(&sc, &st, packet(0, 0, 0, 0, 128, 0xFF));
    EXPECT_FALSE(st.curled) << "128 leaves the fingers straight";
    handle_packet(&sc, &st, packet(0, 0, 0, 0, 129, 0xFF));
    EXPECT_TRUE(st.curled);
    handle_packet(&sc, &st, packet(0, 0, 0, 0, 255, 0xFF));
    EXPECT_TRUE(st.curled);
    // Bending works on the points themselves, so a second bend would move the tip away from x 200.
    // The curled flag is what keeps repeated packets from adding to it.
    EXPECT_EQ(point(finger_1, 3)->x, 200) << "curled once only";
    handle_packet(&sc, &st, packet(0, 0, 0, 0, 128, 0xFF));
    EXPECT_FALSE(st.curled) << "128 makes them straight";
}

// Of the values tried, 3, 5 and 10 stand the hand up and 1, 0 and -5 lay it flat, while 2 and 11
// leave it as it is. That is why 2 and 11 appear both before and after the first roll.
TEST_F(gloveview_parts, roll_thresholds) {
    struct roll_case {
        int rot;
        bool rolled_after;
    };
    // Each row goes on from the state the row before left.
    const roll_case steps[] = {{2, false}, {11, false}, {3, true},  {2, true},  {11, true},
                               {1, false}, {10, true},  {0, false}, {-5, false}};
    view_state st;
    for (roll_case c : steps) {
        handle_packet(&sc, &st, packet(0, 0, 0, c.rot, 0, 0xFF));
        EXPECT_EQ(st.rolled, c.rolled_after) << "rot " << c.rot;
    }
    // Flat again: the palm's corner is back where it started.
    SHAPE_POINT* first = point(palm_shape, 0);
    SHAPE_POINT* second = point(palm_shape, 1);
    project_point(first, sc.matrices[palm_shape]);
    project_point(second, sc.matrices[palm_shape]);
    EXPECT_EQ(second->sx, 320);
    EXPECT_EQ(second->sy, 240);
    // Standing: the second corner rises above the first.
    handle_packet(&sc, &st, packet(0, 0, 0, 5, 0, 0xFF));
    int16_t x, y, z;
    transform(sc.matrices[palm_shape], second->x, second->y, second->z, &x, &y, &z);
    EXPECT_EQ(x, 400);
    EXPECT_EQ(y, 400);
    EXPECT_EQ(z, 1000);
}

TEST_F(gloveview_parts, keypad_ends_the_loop_at_0xA0_and_below) {
    struct key_case {
        int keys;
        bool quit;
    };
    for (key_case c : {key_case{0xA1, false}, key_case{0xFF, false}, key_case{0xA0, true},
                       key_case{0x82, true}, key_case{0, true}}) {
        view_state st;
        // x 3 differs from the 0 of a new state, so there is a move to draw even in the packet
        // that quits.
        handle_packet(&sc, &st, packet(3, 0, 0, 0, 0, c.keys));
        EXPECT_EQ(st.quit, c.quit) << c.keys;
        EXPECT_EQ(st.redraw, 0) << "the iteration still draws";
    }
}

TEST_F(gloveview_parts, moves_and_erasing_leave_gaps_in_the_floor) {
    const int n = bgi_width * bgi_height;
    draw_shape(sc.shapes[floor_shape], sc.matrices[floor_shape], 1);
    // The screen is copied because later drawing changes the same pixels. The floor has to be
    // drawn before the hand, so that the hand covers its lines.
    const std::vector<uint8_t> floor(bgi_pixels(), bgi_pixels() + n);
    draw_hand(&sc);
    view_state st;
    // Down over the floor, then back up: the hand is erased where it lay on floor lines.
    handle_packet(&sc, &st, packet(0, -30, 0, 0, 0, 0xFF));
    const std::vector<uint8_t> over_floor(bgi_pixels(), bgi_pixels() + n);
    handle_packet(&sc, &st, packet(0, 0, 0, 0, 0, 0xFF));
    int covered = 0, gaps = 0;
    for (int i = 0; i < n; ++i) {
        if (floor[i] == 1 && over_floor[i] == 4) {
            ++covered;
            gaps += bgi_pixels()[i] == 0 ? 1 : 0;
        }
    }
    EXPECT_GT(covered, 0) << "the hand was drawn across floor lines";
    EXPECT_EQ(gaps, covered) << "and left black where it was erased";
}

// The last position starts at zero, so the first packet moves the hand by its full values. x and y
// count 25 units each and z counts 200 towards the viewer: 4, -2, 1 takes the corner from (400, 0,
// 1000) to (500, -50, 800).
TEST_F(gloveview_parts, first_packet_moves_against_zero_and_scales_the_move) {
    view_state st;
    handle_packet(&sc, &st, packet(4, -2, 1, 0, 0, 0xFF));
    // The floor's matrix serves as the reference because the glove moves only the hand.
    EXPECT_EQ(sc.matrices[palm_shape]->m[3][0] - sc.matrices[floor_shape]->m[3][0], 400 + 100);
    EXPECT_EQ(st.last_x, 4);
    EXPECT_EQ(st.last_y, -2);
    EXPECT_EQ(st.last_z, 1);
    int16_t x, y, z;
    SHAPE_POINT* first = point(palm_shape, 0);
    transform(sc.matrices[palm_shape], first->x, first->y, first->z, &x, &y, &z);
    EXPECT_EQ(x, 500);
    EXPECT_EQ(y, -50);
    EXPECT_EQ(z, 800);
}

}  // namespace

namespace {

// A closed outline is always joined back to its first point, even when that point is its
// only one: drawing and erasing then light and clear that one pixel. An open chain of one
// point draws nothing.
TEST(gloveview_toolkit, closed_outline_of_one_point_is_joined_to_itself) {
    pc_reset();
    bgi_set_graphics_available(true);
    int driver = VGA, mode = VGAHI;
    initgraph(&driver, &mode, "");
    struct one_point_case {
        int16_t open;
        uint8_t pixel;
    };
    for (one_point_case c : {one_point_case{0, 4}, one_point_case{1, 0}}) {
        cleardevice();
        SHAPE* s = new_shape();
        add_point(add_polyline(s, c.open), 400, 0, 1000);
        IMATRIX* m = mat4_identity();
        draw_shape(s, m, 4);
        EXPECT_EQ(bgi_pixel(386, 240), c.pixel) << "open " << c.open;
        // No matrix is passed here: the erase relies on the screen positions kept from the last
        // draw, so the shape must have been drawn first.
        erase_shape(s);
        EXPECT_EQ(bgi_pixel(386, 240), 0) << "open " << c.open;
        free_shape(s);
        delete m;
    }
    closegraph();
}

}  // namespace
