// glovetrack: a white square on a black screen follows the glove, its centre given by
// x and y and its size by z, sampled from the timer interrupt, until a key is pressed.
#include "apps/glovetrack/track.h"

#include <cstdio>
#include <cstdlib>

#include "glove/glove.h"
#include "host/host.h"
#include "pc/bgi.h"
#include "pc/pc.h"

using namespace hvr;
using namespace hvr::utility_glove;

namespace glovetrack {

// The square of a record: centre (2x + 320, 240 - 2y), half-size z + 30.
void draw_square(const GLOVE_DATA& g, int colour) {
    const int cx = 2 * g.x + 320;
    const int cy = 240 - 2 * g.y;
    const int h = g.z + 30;
    setcolor(colour);
    rectangle(cx - h, cy - h, cx + h, cy + h);
}

// Keypad code 2 freezes the square; any other record moves it.
void update_picture(GLOVE_DATA* previous, const GLOVE_DATA& next) {
    if (next.keys == 2) {
        return;
    }
    draw_square(*previous, 0);
    draw_square(next, 15);
    *previous = next;
}

// What --help says of glovetrack before the options every program shares.
constexpr const char* glovetrack_help =
    "Draws a white square that follows the data glove: its centre is the glove's x and y,\n"
    "its size the glove's z.\n"
    "\n"
    "Keys:\n"
    "  any key   end the program\n"
    "Glove keypad: keypad key 0x02 (the mouse glove's middle button or Ctrl+click) freezes\n"
    "the square while it is held.\n"
    "Mouse: with --glove mouse the pointer moves the square and the wheel grows or shrinks\n"
    "it.\n";

int run(int argc, char** argv) {
    host_init(argc, argv, "glovetrack", glovetrack_help);
    int driver = DETECT;
    int mode = 0;
    initgraph(&driver, &mode, "");
    if (graphresult() < 0) {
        std::printf("could not initialize graphics\n");
        std::exit(1);
    }
    cleardevice();
    glove_init(3, nullptr);

    GLOVE_DATA previous;
    GLOVE_DATA glove;
    while (!console_key_ready()) {
        if (glove_ready() != 0) {
            if (glove_read(&glove) != 0) {
                update_picture(&previous, glove);
            }
        } else {
            glove_wait();
        }
    }
    (void)console_read_key();
    glove_quit();
    closegraph();
    return 0;
}

}  // namespace glovetrack
