// Whole frames drawn through the real display, compared byte for byte with checked-in
// indexed PNG files (tests/render/golden). RENDER_GOLDEN_UPDATE=1 rewrites them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "colour/colour.h"
#include "display/glue.h"
#include "display/vga.h"
#include "host/internal/fronts/picture.h"
#include "host/internal/fronts/png_file.h"
#include "pc/pc.h"
#include "pc/vga_adapter.h"
#include "render/internal/arena.h"
#include "scene_util.h"

using namespace hvr;

namespace {

using scene::Point;

// A cube of edge 2h centred at c; corner i has +h in x, y, z for bits 0, 1, 2 of i. The
// faces run counter-clockwise on the screen when seen from outside, so compute_obj gives
// outward normals. Colours: -x, +x, -y, +y, -z, +z.
OBJECT* cube(Point c, int32_t h, const uint16_t colors[6], uint16_t sorting) {
    OBJECT* obj = new_obj(8, 6, "cube");
    for (int i = 0; i < 8; ++i) {
        add_vertex(obj, c.x + ((i & 1) ? h : -h), c.y + ((i & 2) ? h : -h),
                   c.z + ((i & 4) ? h : -h));
    }
    const int16_t faces[6][4] = {{0, 2, 6, 4}, {5, 7, 3, 1}, {4, 5, 1, 0},
                                 {2, 3, 7, 6}, {0, 1, 3, 2}, {6, 7, 5, 4}};
    for (int f = 0; f < 6; ++f) {
        POLY* p = add_poly(obj, colors[f], 4);
        for (int16_t v : faces[f]) {
            add_point(obj, p, v);
        }
    }
    compute_obj(obj);
    set_object_sorting(obj, sorting);
    return obj;
}

// A flat floor of n x n square tiles of edge s at height y, from (x0, z0), facing up, in
// a checkerboard of two colours; polygons sorted one by one.
OBJECT* floor_tiles(int32_t x0, int32_t z0, int32_t y, int32_t s, int n, uint16_t c0, uint16_t c1) {
    OBJECT* obj =
        new_obj(static_cast<int16_t>((n + 1) * (n + 1)), static_cast<int16_t>(n * n), "floor");
    for (int j = 0; j <= n; ++j) {
        for (int i = 0; i <= n; ++i) {
            add_vertex(obj, x0 + i * s, y, z0 + j * s);
        }
    }
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            POLY* p = add_poly(obj, ((i + j) & 1) ? c1 : c0, 4);
            const int16_t a = static_cast<int16_t>(j * (n + 1) + i);
            const int16_t corners[4] = {a, static_cast<int16_t>(a + 1),
                                        static_cast<int16_t>(a + n + 2),
                                        static_cast<int16_t>(a + n + 1)};
            for (int16_t v : corners) {
                add_point(obj, p, v);
            }
        }
    }
    compute_obj(obj);
    set_object_sorting(obj, 0);
    return obj;
}

VIEW camera(Point eye, int32_t pan, int32_t tilt, int32_t zoom) {
    VIEW v;
    v.ex = eye.x;
    v.ey = eye.y;
    v.ez = eye.z;
    v.pan = pan;
    v.tilt = tilt;
    v.zoom = zoom;
    v.aspect = 0xCCCC;
    v.left = 0;
    v.right = 319;
    v.top = 0;
    v.bottom = 199;
    v.hither = 1;
    v.yon = 100000;
    v.lx = 1000;
    v.ly = 15000;
    v.lz = -5000;
    compute_view_factors(&v);
    return v;
}

class GoldenFrame : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        pc_reset();
        setup_render();
        enter_graphics();
        screen_clear_color = 0;
        set_colors();
    }
    static void TearDownTestSuite() { reset_render(); }
    void TearDown() override {
        while (list_.first != nullptr) {
            OBJECT* o = list_.first;
            remove_from_objlist(&list_, o);
            delete_obj(o);
        }
    }
    void add(OBJECT* o) { add_to_objlist(&list_, o); }

    // Draws the list on page 1, shows it and compares the picture with the golden file.
    void check(const std::string& name, VIEW* v) {
        clear_display(1);
        set_drawpage(1);
        render(&list_, v);
        set_vidpage(1, 0);
        std::vector<uint8_t> pixels(vga_page_bytes);
        vga_visible_page(pixels.data());
        uint8_t palette[256][3];
        for (int i = 0; i < 256; ++i) {
            bios_get_dac(static_cast<uint8_t>(i), &palette[i][0], &palette[i][1], &palette[i][2]);
        }
        const char* src = std::getenv("PROJECT_SOURCE");
        ASSERT_NE(src, nullptr);
        const std::string path = std::string(src) + "/tests/render/golden/" + name + ".png";
        std::string error;
        const char* update = std::getenv("RENDER_GOLDEN_UPDATE");
        if (update != nullptr && std::string(update) == "1") {
            ASSERT_TRUE(write_indexed_png(path, pixels.data(), vga_page_width, vga_page_height,
                                          palette, 256, &error))
                << error;
        }
        png_picture golden;
        ASSERT_TRUE(read_png(path, &golden, &error)) << path << ": " << error;
        ASSERT_EQ(golden.width, vga_page_width);
        ASSERT_EQ(golden.height, vga_page_height);
        ASSERT_EQ(golden.indexes.size(), pixels.size());
        int differing = 0;
        for (size_t i = 0; i < pixels.size(); ++i) {
            differing += golden.indexes[i] != pixels[i];
        }
        EXPECT_EQ(differing, 0) << name << ": pixels differ from the golden frame";
        ASSERT_EQ(golden.palette.size(), 256u);
        for (int i = 0; i < 256; ++i) {
            for (int k = 0; k < 3; ++k) {
                ASSERT_EQ(golden.palette[i][k], dac_6_to_8(palette[i][k])) << "palette entry " << i;
            }
        }
    }
    OBJLIST list_;
};

const uint16_t lit_hues[6] = {0x11FF, 0x12FF, 0x18FF, 0x1AFF, 0x1BFF, 0x1CFF};

TEST_F(GoldenFrame, LitCubeFromACorner) {
    add(cube({0, 0, 0}, 500, lit_hues, 0x0300));
    // Eye above the -x, -z corner, looking at the centre: pan 45, tilt -30 degrees.
    VIEW v = camera({-3000, 2449, -3000}, 0x2D0000, -0x1E0000, 0x30000);
    check("cube_corner", &v);
    EXPECT_EQ(npols, 3);
}

TEST_F(GoldenFrame, WireframeCubeFromACorner) {
    add(cube({0, 0, 0}, 500, lit_hues, 0x0300));
    VIEW v = camera({-3000, 2449, -3000}, 0x2D0000, -0x1E0000, 0x30000);
    v.flags = VIEW_WIREFRAME;
    check("cube_corner_wireframe", &v);
    EXPECT_EQ(npols, 3);
}

TEST_F(GoldenFrame, FloorThroughTheNearPlaneWithCubesSortedAsUnits) {
    // A floor reaching behind the eye and past both sides of a smaller window; two cubes
    // sorted as units, the nearer one in front of the farther; a third cube cut by the
    // window's left edge.
    add(floor_tiles(-4000, -3000, 0, 500, 16, 0x0017, 0x001A));
    const uint16_t warm[6] = {0x11C0, 0x11C0, 0x12C0, 0x12C0, 0x13C0, 0x13C0};
    const uint16_t cool[6] = {0x1AC0, 0x1AC0, 0x1BC0, 0x1BC0, 0x19C0, 0x19C0};
    const uint16_t green[6] = {0x18FF, 0x18FF, 0x17FF, 0x17FF, 0x18C0, 0x18C0};
    add(cube({-250, 450, 2200}, 450, warm, 0x0300));
    add(cube({250, 300, 1300}, 300, cool, 0x0300));
    add(cube({-2300, 300, 1500}, 300, green, 0x0300));
    VIEW v = camera({0, 900, -1500}, 0, -0x0F0000, 0x18000);
    v.left = 24;
    v.right = 295;
    v.top = 16;
    v.bottom = 183;
    initialize_screen_factors(&v);
    check("floor_and_cubes", &v);
    EXPECT_GT(npols, 100);
    // Near-plane points were made (and then cut away by the window's bottom edge), and
    // drawn outlines run along the window's left edge.
    int at_near_plane = 0, on_left_edge = 0;
    for (int i = 0; i < detail::arena_proj_count(); ++i) {
        at_near_plane +=
            detail::arena.proj_pool[i].vz == 4 * v.hither && detail::arena.proj_pool[i].projected;
    }
    for (int i = 0; i < npols; ++i) {
        const VISPOLY* vp = scene::listed(i);
        for (int k = 0; k < vp->count; ++k) {
            on_left_edge += vp->corners[k]->sx == 4 * v.left;
        }
    }
    EXPECT_GT(at_near_plane, 0);
    EXPECT_GT(on_left_edge, 0);
}

}  // namespace
