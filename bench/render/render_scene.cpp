// render_scene [--frames F] [--png OUT.png] FILE.plg...: draws the files with the viewer's
// camera F times (default 2000) on one thread and prints
// "frames=F polys=P us_per_frame=X", P being the polygons drawn in the last frame
// (render_scene_main); this build writes the last frame as a PNG file too.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "host/internal/fronts/png_file.h"
#include "pc/pc.h"
#include "pc/vga_adapter.h"
#include "scene_command.h"

using namespace hvr;

namespace {

// Depends on time_frames having run: the page read back is the one draw_frame made visible last
// with set_vidpage. The colours come from the DAC, so the image carries the palette that was in
// force while drawing.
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
    return render_scene_main(argc, argv, write_last_frame);
}
