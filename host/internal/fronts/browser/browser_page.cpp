// The canvas and the page's flags, reached through Emscripten's inline JavaScript.
#include "host/internal/fronts/browser/browser_page.h"

#include <emscripten.h>

namespace hvr {

// clang-format off
EM_JS(void, js_set_mode, (int width, int height), {
    if (Module.hvPage) { Module.hvPage.setMode(width, height); }
});

// The pointer arrives as a byte offset into the program's heap, so four bytes per pixel give the
// end of the range. subarray makes a view of that memory, not a copy: the page must finish with
// it, or copy it, before the program writes the buffer again.
EM_JS(void, js_draw, (const void* rgba, int width, int height), {
    if (Module.hvPage) { Module.hvPage.draw(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height); }
});

// The method is tested as well as the page object, so a page that lacks it is simply not told.
EM_JS(void, js_waiting_for_key, (int waiting), {
    if (Module.hvPage && Module.hvPage.waitingForKey) { Module.hvPage.waitingForKey(waiting !== 0); }
});

EM_JS(int, js_paused, (), {
    return Module.hvPage && Module.hvPage.paused ? 1 : 0;
});

EM_JS(int, js_has_orientation, (), {
    return Module.hvPage && Module.hvPage.hasOrientation ? 1 : 0;
});
// clang-format on

void page_set_mode(int width, int height) {
    js_set_mode(width, height);
}

void page_draw(const uint32_t* rgba, int width, int height) {
    js_draw(rgba, width, height);
}

bool page_has_orientation() {
    return js_has_orientation() != 0;
}

void page_waiting_for_key(bool waiting) {
    js_waiting_for_key(waiting ? 1 : 0);
}

bool page_paused() {
    return js_paused() != 0;
}

double page_now_ms() {
    return emscripten_get_now();
}

}  // namespace hvr
