// render_scene [--frames F] [--png OUT.png] FILE.plg...: draws the files with the viewer's
// camera F times (default 2000) on one thread and prints
// "frames=F polys=P us_per_frame=X", P being the polygons drawn in the last frame.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/fronts/png_file.h"
#include "pc/pc.h"
#include "pc/vga_adapter.h"
#include "scene.h"

using namespace hvr;

namespace {

int usage() {
    std::fprintf(stderr, "usage: render_scene [--frames F] [--png OUT.png] FILE.plg...\n");
    return 2;
}

bool write_last_frame(const std::string& path) {
    std::vector<uint8_t> pixels(vga_page_bytes);
    vga_visible_page(pixels.data());
    uint8_t palette[256][3];
    for (int i = 0; i < 256; ++i) {
        bios_get_dac(static_cast<uint8_t>(i), &palette[i][0], &palette[i][1], &palette[i][2]);
    }
    std::string error;
    if (!write_indexed_png(path, pixels.data(), vga_page_width, vga_page_height, palette, 256,
                           &error)) {
        std::fprintf(stderr, "render_scene: %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    long frames = 2000;
    std::string png;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--frames" && i + 1 < argc) {
            char* end = nullptr;
            frames = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || frames < 1) {
                return usage();
            }
        } else if (a == "--png" && i + 1 < argc) {
            png = argv[++i];
        } else if (!a.empty() && a[0] == '-') {
            return usage();
        } else {
            files.push_back(a);
        }
    }
    if (files.empty()) {
        return usage();
    }

    bench_graphics_setup();
    BENCH_SCENE scene;
    if (!load_scene(files, &scene)) {
        return 1;
    }
    time_frames(&scene, frames);
    int status = 0;
    if (!png.empty() && !write_last_frame(png)) {
        status = 1;
    }
    free_scene(&scene);
    return status;
}
