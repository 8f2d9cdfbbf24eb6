// libFuzzer target for the PCX loader: any byte string is loaded into page 1 of the
// unchained display, and nothing outside that page may change.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "display/pcx.h"
#include "display/vga.h"
#include "pc/pc.h"
#include "pc/vga_adapter.h"

using namespace hvr;

namespace {

constexpr int target_page = 1;
constexpr uint32_t first = target_page * 16000;
constexpr uint32_t last = first + 16000;

std::vector<uint32_t> outside;  // every word of video memory outside the target page

void snapshot(std::vector<uint32_t>& out) {
    out.resize(65536 - 16000);
    size_t i = 0;
    for (uint32_t o = 0; o < 65536; o++) {
        if (o < first || o >= last) {
            out[i++] = vga_plane_word(static_cast<uint16_t>(o));
        }
    }
}

void start() {
    pc_reset();
    set_gmode();
    for (int p = 0; p < 4; p++) {
        clr_page(p, 0x30 + p);
    }
    snapshot(outside);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = false;
    if (!started) {
        start();
        started = true;
    }
    // An empty stream cannot come from fmemopen; a temporary file stands in for it.
    FILE* in = size > 0 ? fmemopen(const_cast<uint8_t*>(data), size, "rb") : std::tmpfile();
    if (in == nullptr) {
        return 0;
    }
    load_pcx(in, target_page);
    std::fclose(in);
    static std::vector<uint32_t> now;
    snapshot(now);
    if (now != outside) {
        __builtin_trap();  // the loader wrote outside its page
    }
    return 0;
}
