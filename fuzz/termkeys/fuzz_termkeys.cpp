// Fuzz target: arbitrary bytes as terminal input. Decoded at once as the last bytes
// there are, they must all be used and give only real key words; decoded as they would
// come from the terminal, in pieces (the piece starting at byte i is 1 + b[i] % 5 bytes)
// with a cut-off sequence carried to the next piece, they must give the same keys.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/internal/input/terminal.h"

using namespace hvr;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint16_t> whole;
    if (decode_terminal_keys(data, size, true, &whole) != size) {
        __builtin_trap();
    }
    for (uint16_t key : whole) {
        if (key == 0) {
            __builtin_trap();
        }
    }

    std::vector<uint16_t> pieces;
    std::vector<uint8_t> pending;
    size_t at = 0;
    while (at < size) {
        const size_t piece = 1 + data[at] % 5;
        const size_t end = at + piece < size ? at + piece : size;
        pending.insert(pending.end(), data + at, data + end);
        at = end;
        const size_t used = decode_terminal_keys(pending.data(), pending.size(), false, &pieces);
        if (used > pending.size()) {
            __builtin_trap();
        }
        pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(used));
    }
    if (decode_terminal_keys(pending.data(), pending.size(), true, &pieces) != pending.size() ||
        pieces != whole) {
        __builtin_trap();
    }
    return 0;
}
