// render_scene for the browser page: draws the PLG files packed into its file system
// (the benchmark scenes, under /scenes) with the viewer's camera and prints the same line
// as the native render_scene: "frames=F polys=P us_per_frame=X".
// Arguments (from the page's query string): [--frames F] FILE.plg...
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/render/scene.h"

using namespace hvr;

int main(int argc, char** argv) {
    long frames = 2000;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--frames" && i + 1 < argc) {
            char* end = nullptr;
            frames = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || frames < 1) {
                std::fprintf(stderr, "render_scene: bad --frames\n");
                return 2;
            }
        } else {
            files.push_back(a);
        }
    }
    if (files.empty()) {
        std::fprintf(stderr, "usage: render_scene [--frames F] FILE.plg...\n");
        return 2;
    }
    bench_graphics_setup();
    BENCH_SCENE scene;
    if (!load_scene(files, &scene)) {
        return 1;
    }
    time_frames(&scene, frames);
    free_scene(&scene);
    return 0;
}
