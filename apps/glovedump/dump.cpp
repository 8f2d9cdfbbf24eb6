// glovedump: starts the glove in high-resolution mode, sampled from the timer interrupt,
// and prints the latest packet on one console line, over and over, until a key is pressed.
#include "apps/glovedump/dump.h"

#include <cstdio>

#include "glove/glove.h"
#include "host/host.h"
#include "pc/pc.h"

using namespace hvr;
using namespace hvr::utility_glove;

namespace glovedump {

// "%02.2X": the precision gives the two digits and the '0' flag is ignored beside it, as
// the C library defines; the compiler's note saying so is silenced for this format.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat"

// Four signed decimal fields and two hexadecimal ones, each followed by a blank, and a
// carriage return that sends the next record over this one.
const char* const record_format = "%+4d %+4d %+4d %+4d %02.2X %02.2X \r";

void print_record(const GLOVE_DATA& glove) {
    std::printf(record_format, glove.x, glove.y, glove.z, glove.rot,
                static_cast<unsigned>(glove.fingers), static_cast<unsigned>(glove.keys));
    std::fflush(stdout);  // shown at once, not at the next line feed
}

#pragma GCC diagnostic pop

// What --help says of glovedump before the options every program shares.
constexpr const char* glovedump_help =
    "Starts the data glove in high-resolution mode and prints its latest packet (x, y, z,\n"
    "rot, fingers, keys) on one console line, over and over, until a key is pressed.\n"
    "\n"
    "Keys:\n"
    "  any key   end the dump\n"
    "Mouse: with --glove mouse the pointer, wheel and buttons are the glove (below).\n";

int run(int argc, char** argv) {
    host_init(argc, argv, "glovedump", glovedump_help);
    GLOVE_DATA glove;
    glove_init(3, nullptr);
    std::printf("\n\n");
    std::fflush(stdout);
    while (!console_key_ready()) {
        if (glove_ready() != 0) {
            (void)glove_read(&glove);
            print_record(glove);
        } else {
            glove_wait();
        }
    }
    (void)console_read_key();
    glove_quit();
    return 0;
}

}  // namespace glovedump
