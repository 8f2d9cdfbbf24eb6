// render_scene for the browser page: draws the PLG files packed into its file system
// (the benchmark scenes, under /scenes) with the viewer's camera and prints the same line
// as the native render_scene, whose body it shares (render_scene_main); no PNG writer here.
// Arguments (from the page's query string): [--frames F] FILE.plg...
#include "bench/render/scene_command.h"

int main(int argc, char** argv) {
    return render_scene_main(argc, argv, nullptr);
}
