// handview: shows the jointed hand of hand.fig and orbits the eye around it as the head
// tracker's pan and tilt readings change; keys move and turn parts of the hand.
#include "apps/handview/viewer.h"

using namespace hvr;
using namespace handview;

int main(int argc, char** argv) {
    return viewer_main(argc, argv);
}
