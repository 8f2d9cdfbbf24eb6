// What the window writes to files: PrintScreen's screenshot of the front buffer
// (PREFIX-NNNN.png, the first free number) and, for tests, each picture the window
// showed (--capture-window DIR/window-NNNNN.png).
#include <SDL.h>
#include <sys/stat.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "host/internal/fronts/png_file.h"
#include "host/internal/fronts/window_internal.h"

namespace hvr {
namespace window_detail {

void screenshot() {
    window_state& s = state();
    front_picture copy;
    {
        std::lock_guard<std::mutex> guard(s.front.lock);
        copy = s.front.picture;
    }
    if (copy.width <= 0 || copy.height <= 0 || copy.pixels.empty()) {
        return;
    }
    std::string path;
    for (int n = 1; n <= 9999; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "-%04d.png", n);
        path = s.options.screenshot_prefix + name;
        // Anything under the name, a dangling link too, takes it.
        struct stat st;
        if (lstat(path.c_str(), &st) != 0) {
            break;
        }
    }
    std::string error;
    const bool written =
        !copy.rgba.empty() ? write_rgb_png(path, copy.rgba.data(), copy.width, copy.height, &error)
                           : write_indexed_png(path, copy.pixels.data(), copy.width, copy.height,
                                               copy.palette, copy.palette_size, &error);
    if (written) {
        std::fprintf(stderr, "screenshot written to %s\n", path.c_str());
    } else {
        std::fprintf(stderr, "screenshot failed: %s\n", error.c_str());
    }
}

// Writes what the window shows as the next capture file. A capture that cannot be
// made is counted; only the first failure is reported.
void capture(sdl_view* v) {
    const int number = v->captures++;
    std::string error;
    int ow = 0;
    int oh = 0;
    std::vector<uint32_t> pixels;
    if (SDL_GetRendererOutputSize(v->renderer, &ow, &oh) != 0 || ow <= 0 || oh <= 0) {
        error = std::string("cannot read the window's size: ") + SDL_GetError();
    } else {
        pixels.resize(static_cast<size_t>(ow) * static_cast<size_t>(oh));
        if (SDL_RenderReadPixels(v->renderer, nullptr, SDL_PIXELFORMAT_RGBA32, pixels.data(),
                                 ow * 4) != 0) {
            error = std::string("cannot read the window's picture: ") + SDL_GetError();
        }
    }
    if (error.empty()) {
        char name[32];
        std::snprintf(name, sizeof name, "/window-%05d.png", number);
        if (write_rgb_png(state().options.capture_dir + name, pixels.data(), ow, oh, &error)) {
            return;
        }
    }
    if (!v->reported_capture_failure) {
        std::fprintf(stderr, "%s\n", error.c_str());
        v->reported_capture_failure = true;
    }
    state().captures_not_written.fetch_add(1);
}

}  // namespace window_detail
}  // namespace hvr
