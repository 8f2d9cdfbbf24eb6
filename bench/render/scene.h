// A scene for the renderer's benchmarks: PLG files seen with the viewer's camera, drawn
// into display pages in turn exactly as the viewer draws its frames.
#pragma once

#include <string>
#include <vector>

#include "objects/objects.h"
#include "render/view.h"

using namespace hvr;

struct BENCH_SCENE {
    OBJLIST list;
    std::vector<OBJECT*> objects;
    VIEW view;
    int page = 0;
};

// The folder of the benchmark scenes, bench/scenes/ in the source tree.
std::string bench_scene_dir();

// Renderer, graphics mode and palette as the viewer sets them up (once per process).
void bench_graphics_setup();

// The viewer's camera (set_default_camera), its factors computed.
VIEW viewer_camera();

// Loads every object of every file into scene; false (with a message on standard error)
// when a file cannot be opened or holds a broken object.
bool load_scene(const std::vector<std::string>& files, BENCH_SCENE* scene);
void free_scene(BENCH_SCENE* scene);

// One frame: clear the next of pages 0..2, draw on it, show it. Returns the number of
// polygons drawn.
int draw_frame(BENCH_SCENE* scene);

// Draws `frames` frames and prints "frames=F polys=P us_per_frame=X" on standard output:
// the line render_scene gives, natively and in the browser.
void time_frames(BENCH_SCENE* scene, long frames);
