// A program of its own, written as a new user writes one: its names at global scope are
// the ones the toolkit uses inside hvr, it says `using namespace std;`, includes every
// installed header (all_headers.h is made by the test from the installed include folder),
// reads both glove drivers on the simulated glove, and draws one frame headless. It ends
// with status 0 only when every check holds, and prints what it saw.
#include "all_headers.h"

#include <cstdio>
#include <cstring>

using namespace std;

// Compiled as the standard the build asked for, whatever the toolkit's flags say.
static_assert(__cplusplus == EXPECTED_CPLUSPLUS, "compiled as another C++ standard");

// The user's own names, which must meet nothing of the toolkit's at compile or link time.
int frame = 7;
double arena[4] = {1, 2, 3, 4};
void vsync() {}
int render(int n) {
    return n + 1;
}
struct VIEW {
    int width = 320;
};
bool wireframe = true;
int getkey() {
    return 'q';
}
int identity(int v) {
    return v;
}

namespace {

int failures = 0;

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "user program: %s\n", what);
        ++failures;
    }
}

// Waits (on the PC's clock) until the driver has a record, for at most about two seconds.
template <typename Ready>
bool wait_for(Ready ready) {
    const uint32_t start = hvr::bios_ticks();
    while (hvr::bios_ticks() - start < 40) {
        if (ready()) {
            return true;
        }
        hvr::delay_ms(5);
    }
    return false;
}

void sample_glove() {
    hvr::glove_int_handler();
    hvr::bios_timer_tick();
}

// A cube of edge 2000 at the origin, lit, hue 1.
hvr::OBJECT* make_cube() {
    hvr::OBJECT* cube = hvr::new_obj(8, 6, "cube");
    for (int i = 0; i < 8; ++i) {
        hvr::add_vertex(cube, i & 1 ? 1000 : -1000, i & 2 ? 1000 : -1000, i & 4 ? 1000 : -1000);
    }
    const int16_t faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                 {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& face : faces) {
        hvr::POLY* p = hvr::add_poly(cube, hvr::SURFACE_COSINE | 1 << 8 | 0xFF, 4);
        for (int16_t corner : face) {
            hvr::add_point(cube, p, corner);
        }
    }
    hvr::compute_obj(cube);
    return cube;
}

}  // namespace

int main(int argc, char** argv) {
    hvr::host_init(argc, argv, "user_program");

    // The glove utilities' driver: its own sampling, an 8-byte record.
    hvr::utility_glove::GLOVE_DATA utility{};
    hvr::utility_glove::glove_init(3, nullptr);
    check(wait_for([] { return hvr::utility_glove::glove_ready() != 0; }),
          "the utility glove driver gave no record");
    (void)hvr::utility_glove::glove_read(&utility);
    hvr::utility_glove::glove_quit();

    // The kernel's driver, sampled from the program's own timer routine.
    hvr::GLOVE_DATA kernel{};
    hvr::glove_init(1);
    hvr::set_vector(8, &sample_glove);
    check(wait_for([] { return hvr::glove_ready() != 0; }),
          "the kernel glove driver gave no record");
    (void)hvr::glove_read(&kernel);
    hvr::set_vector(8, &hvr::bios_timer_tick);

    // One frame of a cube.
    hvr::MATRIX m;
    hvr::identity(m);
    check(m[0][0] == hvr::FIXED_ONE && m[3][0] == 0, "identity is not the unit matrix");
    check(hvr::setup_render() == 0, "setup_render failed");
    hvr::enter_graphics();
    hvr::OBJLIST* world = hvr::new_objlist();
    hvr::OBJECT* cube = make_cube();
    hvr::add_to_objlist(world, cube);
    hvr::VIEW eye;
    eye.ex = 1500;
    eye.ey = 2500;
    eye.ez = -9000;
    eye.pan = -10 * 65536;
    eye.tilt = 15 * 65536;
    eye.zoom = 0x30000;
    eye.right = 319;
    eye.bottom = 199;
    eye.hither = 10;
    eye.yon = 100000;
    eye.lx = 1000;
    eye.ly = 15000;
    eye.lz = -5000;
    hvr::compute_view_factors(&eye);
    hvr::clear_display(0);
    hvr::set_drawpage(0);
    hvr::render(world, &eye);
    const int drawn = hvr::npols;
    hvr::set_vidpage(0, 0);
    check(drawn == 3, "the cube did not show three faces");
    hvr::exit_graphics();
    hvr::del_objlist(world);
    hvr::delete_obj(cube);
    hvr::reset_render();

    VIEW mine;
    check(frame == 7 && arena[3] == 4 && wireframe && ::render(1) == 2 && getkey() == 'q' &&
              ::identity(5) == 5 && mine.width == 320,
          "the program's own names changed");
    vsync();
    std::printf("utility glove: x %d y %d; kernel glove: x %d y %d; polygons drawn: %d\n",
                utility.x, utility.y, kernel.x, kernel.y, drawn);
    return failures == 0 ? 0 : 1;
}
