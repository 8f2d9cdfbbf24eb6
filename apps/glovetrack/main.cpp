// glovetrack: a white square follows the glove until a key is pressed.
#include "apps/glovetrack/track.h"

int main(int argc, char** argv) {
    return glovetrack::run(argc, argv);
}
