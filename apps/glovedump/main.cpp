// glovedump: prints the glove's latest packet on one console line until a key is pressed.
#include "apps/glovedump/dump.h"

int main(int argc, char** argv) {
    return glovedump::run(argc, argv);
}
