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

int run(int argc, char** argv) {
    host_init(argc, argv, "glovetrack");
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
