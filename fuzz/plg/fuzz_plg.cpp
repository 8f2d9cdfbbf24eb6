// Fuzz target: arbitrary bytes as a PLG stream, read object after object as the figure
// reader would, with a small colour map and a scale taken from the input; every object
// read is also written back and read again.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "files/files.h"

using namespace hvr;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const uint16_t map[4] = {0x1400, 0x14FF, 0x0F0F, 0xFFFF};
    if (size < 2) {
        return 0;
    }
    // The first byte picks the load settings.
    const uint8_t pick = data[0];
    set_loadplg_scale((pick & 1) ? 2.5f : 1.0f, (pick & 2) ? -1.0f : 1.0f,
                      (pick & 4) ? 1e9f : 1.0f);
    set_loadplg_offset((pick & 8) ? INT32_MAX : 0, (pick & 16) ? INT32_MIN : 0, 7);
    set_loadplg_colormap((pick & 32) ? map : nullptr, (pick & 32) ? 4 : 0);
    set_loadplg_depthsort(pick);

    FILE* in = fmemopen(const_cast<uint8_t*>(data + 1), size - 1, "r");
    if (in == nullptr) {
        return 0;
    }
    for (int i = 0; i < 64; i++) {
        load_err = 1;
        OBJECT* obj = load_plg(in);
        if (obj == nullptr) {
            if (load_err == 1) {
                break;  // end of stream
            }
            continue;
        }
        char* text = nullptr;
        size_t len = 0;
        FILE* out = open_memstream(&text, &len);
        if (out != nullptr) {
            save_plg(obj, out);
            std::fclose(out);
            FILE* again = fmemopen(text, len > 0 ? len : 1, "r");
            if (again != nullptr) {
                set_loadplg_scale(1, 1, 1);
                set_loadplg_offset(0, 0, 0);
                OBJECT* back = load_plg(again);
                if (back != nullptr) {
                    delete_obj(back);
                }
                std::fclose(again);
            }
            std::free(text);
        }
        delete_obj(obj);
    }
    std::fclose(in);
    return 0;
}
