// glovetrack's program: the square drawn for a glove record and the main loop that moves
// it. In one module so that tests can drive the parts.
#pragma once

#include "glove/glove.h"

namespace glovetrack {

using namespace hvr;
using namespace hvr::utility_glove;

// The square of a record: centre (2x + 320, 240 - 2y), half-size z + 30.
void draw_square(const GLOVE_DATA& g, int colour);
// Keypad code 2 freezes the square; any other record moves it.
void update_picture(GLOVE_DATA* previous, const GLOVE_DATA& next);

// The whole program: start-up, the loop until a key, shut-down; the exit status.
int run(int argc, char** argv);

}  // namespace glovetrack
