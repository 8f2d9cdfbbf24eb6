// gloveview: a wire-frame hand over a floor that moves, curls and turns with the glove.
#include "apps/gloveview/view.h"

int main(int argc, char** argv) {
    return gloveview::run(argc, argv);
}
