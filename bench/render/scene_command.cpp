// The scene programs' command line, result line and render_scene's body.
#include "scene_command.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "scene.h"

namespace {

// Adding 2 to the output option skips its leading dashes, so "--ppm" yields "[--ppm OUT.ppm]"; an
// option set there must therefore begin with two dashes.
void usage(const SCENE_OPTIONS& options) {
    std::string line = std::string("usage: ") + options.program + " [--frames F]";
    if (options.takes_immediate) {
        line += " [--immediate]";
    }
    if (options.output_option != nullptr) {
        // "--png" takes OUT.png.
        line +=
            std::string(" [") + options.output_option + " OUT." + (options.output_option + 2) + "]";
    }
    std::fprintf(stderr, "%s FILE.plg...\n", line.c_str());
}

}  // namespace

bool read_scene_command(int argc, char** argv, const SCENE_OPTIONS& options,
                        SCENE_COMMAND* command) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // An option that needs a value but stands last fails the i + 1 test, falls through to the
        // dash check below and is refused, so argv is not read past its end.
        if (a == "--frames" && i + 1 < argc) {
            char* end = nullptr;
            command->frames = std::strtol(argv[++i], &end, 10);
            // strtol stops at the first character that is not a digit: "12x" leaves end at "x" and
            // is refused. An empty value leaves end at the terminator but gives 0, which the lower
            // bound refuses.
            if (*end != '\0' || command->frames < 1) {
                usage(options);
                return false;
            }
        } else if (options.output_option != nullptr && a == options.output_option && i + 1 < argc) {
            command->output = argv[++i];
        } else if (options.takes_immediate && a == "--immediate") {
            command->immediate = true;
        } else if (!a.empty() && a[0] == '-') {
            // Also reached by --immediate or an output option this program does not take, and by a
            // lone "-"; a file name starting with a dash needs a path such as "./-a.plg".
            usage(options);
            return false;
        } else {
            command->files.push_back(a);
        }
    }
    if (command->files.empty()) {
        usage(options);
        return false;
    }
    return true;
}

void print_frame_line(long frames, long polys, double us_per_frame) {
    std::printf("frames=%ld polys=%ld us_per_frame=%.2f\n", frames, polys, us_per_frame);
}

int render_scene_main(int argc, char** argv, bool (*write_png)(const std::string& path)) {
    SCENE_OPTIONS options;
    options.program = "render_scene";
    // With no writer the option stays null, so the parser refuses "--png" and command.output stays
    // empty; that is what keeps the null write_png from being called below.
    options.output_option = write_png != nullptr ? "--png" : nullptr;
    SCENE_COMMAND command;
    if (!read_scene_command(argc, argv, options, &command)) {
        return 2;
    }
    bench_graphics_setup();
    BENCH_SCENE scene;
    if (!load_scene(command.files, &scene)) {
        return 1;
    }
    time_frames(&scene, command.frames);
    int status = 0;
    // Runs after the timing has ended, so writing the picture adds nothing to the printed figure,
    // and before free_scene, which is reached whether or not the write succeeds.
    if (!command.output.empty() && !write_png(command.output)) {
        status = 1;
    }
    free_scene(&scene);
    return status;
}
