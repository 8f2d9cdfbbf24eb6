// glovedump's program: the console line printed for a glove record and the main loop.
#pragma once

#include "glove/glove.h"

namespace glovedump {

using namespace hvr;
using namespace hvr::utility_glove;

// Prints the record on the console line, over the one before.
void print_record(const GLOVE_DATA& glove);

// The whole program: start-up, the loop until a key, shut-down; the exit status.
int run(int argc, char** argv);

}  // namespace glovedump
