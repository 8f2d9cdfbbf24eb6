// Loading and drawing the benchmark scenes.
#include "scene.h"

#include <chrono>
#include <cstdio>

#include "colour/colour.h"
#include "display/glue.h"
#include "display/vga.h"
#include "files/files.h"
#include "render/render.h"
#include "scene_command.h"

#ifndef PROJECT_SOURCE_DIR
// Without a definition from the build, the scene folder becomes "./bench/scenes", found only when
// the program runs from the source root.
#define PROJECT_SOURCE_DIR "."
#endif

using namespace hvr;

std::string bench_scene_dir() {
    return std::string(PROJECT_SOURCE_DIR) + "/bench/scenes";
}

// The static flag lets several benchmarks in one process each call this first while the work
// happens once; later calls return at once and leave the renderer, screen mode and palette as they
// are.
void bench_graphics_setup() {
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    setup_render();
    enter_graphics();
    screen_clear_color = 0;
    set_colors();
}

VIEW viewer_camera() {
    VIEW v;
    set_default_camera(&v);
    // Comes after the defaults, since the factors are worked out from the camera's fields;
    // changing a field later calls for computing them again.
    compute_view_factors(&v);
    return v;
}

bool load_scene(const std::vector<std::string>& files, BENCH_SCENE* scene) {
    scene->view = viewer_camera();
    for (const std::string& name : files) {
        FILE* in = std::fopen(name.c_str(), "r");
        if (in == nullptr) {
            std::fprintf(stderr, "render_scene: cannot open %s\n", name.c_str());
            return false;
        }
        int loaded = 0;
        // load_plg gives null both at the end of a file and on an error, so load_err tells the two
        // apart; clearing it keeps an earlier file's error from being blamed on this one.
        load_err = 0;
        while (OBJECT* obj = load_plg(in)) {
            scene->objects.push_back(obj);
            add_to_objlist(&scene->list, obj);
            ++loaded;
        }
        const int16_t err = load_err;
        std::fclose(in);
        // The count catches a file that ends without an error but yields no object.
        if (err != 0 || loaded == 0) {
            std::fprintf(stderr, "render_scene: %s: no object read (load_err %d)\n", name.c_str(),
                         err);
            return false;
        }
    }
    return true;
}

void free_scene(BENCH_SCENE* scene) {
    for (OBJECT* obj : scene->objects) {
        // Unlinked before it is deleted, so the list does not keep a pointer to a freed object.
        remove_from_objlist(&scene->list, obj);
        delete_obj(obj);
    }
    scene->objects.clear();
}

int draw_frame(BENCH_SCENE* scene) {
    // page starts at 0, so frames go to pages 1, 2, 0, 1 and so on; each is drawn on a page other
    // than the one the previous frame showed.
    scene->page = (scene->page + 1) % 3;
    clear_display(scene->page);
    set_drawpage(scene->page);
    render(&scene->list, &scene->view);
    set_vidpage(scene->page, 0);
    return npols;
}

void time_frames(BENCH_SCENE* scene, long frames) {
    int polys = 0;
    const auto start = std::chrono::steady_clock::now();
    for (long f = 0; f < frames; ++f) {
        polys = draw_frame(scene);
    }
    const auto stop = std::chrono::steady_clock::now();
    // Needs frames of at least 1, which read_scene_command ensures. 2000 frames in 0.5 s give
    // 250.00.
    const double us = std::chrono::duration<double, std::micro>(stop - start).count() /
                      static_cast<double>(frames);
    print_frame_line(frames, polys, us);
}
