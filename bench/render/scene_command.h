// The scene programs' shared part: render_scene (native, and its browser build in web/)
// and mesa_reference take the same command line, [--frames F] [OPTION...] FILE.plg...,
// and print the same result line.
#pragma once

#include <string>
#include <vector>

struct SCENE_COMMAND {
    long frames = 2000;
    std::vector<std::string> files;
    std::string output;      // the path given with the program's output option, if any
    bool immediate = false;  // --immediate, for a program that takes it
};

// What a program takes beyond --frames F and the files.
struct SCENE_OPTIONS {
    const char* program = "";
    const char* output_option = nullptr;  // "--png" or "--ppm", or none
    bool takes_immediate = false;
};

// Reads the command line into command; false, after the usage line on standard error,
// when it is not one the program takes (an unknown option, a bad frame count, no file).
bool read_scene_command(int argc, char** argv, const SCENE_OPTIONS& options,
                        SCENE_COMMAND* command);

// "frames=F polys=P us_per_frame=X" on standard output: the line the comparisons read.
void print_frame_line(long frames, long polys, double us_per_frame);

// render_scene: draws the files with the viewer's camera F times (default 2000) on one
// thread and prints the frame line, P being the polygons drawn in the last frame; with
// --png OUT.png writes the last frame shown through write_png, which is null where
// there is no PNG writer (the browser build), and then the option is not taken.
// Returns the exit status: 0, 1 when a file or the picture fails, 2 for a bad command.
int render_scene_main(int argc, char** argv, bool (*write_png)(const std::string& path));
