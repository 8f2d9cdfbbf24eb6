// The BGI-compatible library: a 640 x 480 byte framebuffer with 16 palette entries,
// Bresenham lines clipped to the screen, presented through the PC's present hook.
#include "pc/bgi.h"

#include <atomic>
#include <chrono>
#include <cstring>

#include "pc/backend.h"
#include "pc/vga_adapter.h"

namespace hvr {

namespace {

// The standard 16-colour palette in 6-bit components.
constexpr uint8_t standard_colours[16][3] = {
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
    {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
};

struct bgi_state {
    uint8_t pixels[bgi_width * bgi_height] = {};
    uint8_t palette[16][3] = {};
    uint8_t colour = WHITE;
    int result = grOk;
    bool active = false;
    bool dirty = false;  // changed since the last present
    std::chrono::steady_clock::time_point last_present{};
};

bgi_state& bgi() {
    static bgi_state* state = new bgi_state;  // never destroyed: present points may follow exit
    return *state;
}

std::atomic<bool> graphics_available{true};
std::atomic<int> paced_per_second{0};

// Called at the PC's present points on the program's thread.
void present_frame(bool) {
    bgi_state& g = bgi();
    if (!g.dirty) {
        return;
    }
    g.dirty = false;
    g.last_present = std::chrono::steady_clock::now();
    pc_frame frame;
    frame.pixels = g.pixels;
    frame.width = bgi_width;
    frame.height = bgi_height;
    frame.palette = g.palette;
    frame.palette_size = 16;
    pc_display().present(frame, false);
}

// From a drawing call: presents when paced presents are on and one is due.
void paced_present(bgi_state& g) {
    const int rate = paced_per_second.load(std::memory_order_relaxed);
    if (rate <= 0) {
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now - g.last_present >= std::chrono::nanoseconds(1000000000 / rate)) {
        present_frame(false);
    }
}

void plot(bgi_state& g, int64_t x, int64_t y) {
    g.pixels[y * bgi_width + x] = g.colour;
}

// Pixel i of a line along its major axis: the minor coordinate is the exact one rounded
// to the nearest pixel, halves away from the start. Computing it from i lets the loop run
// over the part of the major axis that is on the screen only, so clipping changes no
// pixel and coordinates far off the screen cost nothing.
int64_t minor_at(int64_t i, int64_t major, int64_t minor) {
    // Up to 2^33 x 2^32: formed in 128 bits.
    const __int128 twice = static_cast<__int128>(2 * i) * minor + major;
    return static_cast<int64_t>(twice / (2 * major));
}

}  // namespace

void bgi_set_graphics_available(bool available) {
    graphics_available.store(available);
}

void bgi_set_paced_presents(int per_second) {
    paced_per_second.store(per_second < 0 ? 0 : per_second, std::memory_order_relaxed);
}

void initgraph(int* driver, int* mode, const char* driver_path) {
    (void)driver_path;
    bgi_state& g = bgi();
    int result = grOk;
    if (!graphics_available.load()) {
        result = grNotDetected;
    } else if (*driver == DETECT) {
        *driver = VGA;
        *mode = VGAHI;
    } else if (*driver != VGA) {
        result = grInvalidDriver;
    } else if (*mode != VGAHI) {
        result = grInvalidMode;
    }
    g.result = result;
    if (result != grOk) {
        *driver = result;
        return;
    }
    std::memset(g.pixels, 0, sizeof g.pixels);
    std::memcpy(g.palette, standard_colours, sizeof g.palette);
    g.colour = WHITE;
    g.active = true;
    g.dirty = true;
    pc_display().set_mode(bgi_width, bgi_height);
    pc_set_present_hook(present_frame);
}

int graphresult() {
    bgi_state& g = bgi();
    const int result = g.result;
    g.result = grOk;
    return result;
}

void setbkcolor(int colour) {
    bgi_state& g = bgi();
    if (!g.active) {
        g.result = grNoInitGraph;
        return;
    }
    std::memcpy(g.palette[0], standard_colours[colour & 15], 3);
    g.dirty = true;
}

void cleardevice() {
    bgi_state& g = bgi();
    if (!g.active) {
        g.result = grNoInitGraph;
        return;
    }
    std::memset(g.pixels, 0, sizeof g.pixels);
    g.dirty = true;
    paced_present(g);
}

void setcolor(int colour) {
    bgi().colour = static_cast<uint8_t>(colour & 15);
}

void line(int x1, int y1, int x2, int y2) {
    bgi_state& g = bgi();
    if (!g.active) {
        g.result = grNoInitGraph;
        return;
    }
    const int64_t dx = static_cast<int64_t>(x2) - x1;
    const int64_t dy = static_cast<int64_t>(y2) - y1;
    const int64_t ax = dx < 0 ? -dx : dx;
    const int64_t ay = dy < 0 ? -dy : dy;
    const int64_t sx = dx < 0 ? -1 : 1;
    const int64_t sy = dy < 0 ? -1 : 1;
    g.dirty = true;
    if (ax == 0 && ay == 0) {
        if (x1 >= 0 && x1 < bgi_width && y1 >= 0 && y1 < bgi_height) {
            plot(g, x1, y1);
        }
        paced_present(g);
        return;
    }
    const bool x_major = ax >= ay;
    const int64_t major = x_major ? ax : ay;
    const int64_t minor = x_major ? ay : ax;
    const int64_t start = x_major ? x1 : y1;
    const int64_t step = x_major ? sx : sy;
    const int64_t limit = x_major ? bgi_width : bgi_height;
    // The steps i at which the major coordinate start + step * i is on the screen.
    int64_t first = step > 0 ? -start : start - (limit - 1);
    int64_t last = step > 0 ? limit - 1 - start : start;
    if (first < 0) {
        first = 0;
    }
    if (last > major) {
        last = major;
    }
    for (int64_t i = first; i <= last; ++i) {
        const int64_t m = start + step * i;
        const int64_t n =
            x_major ? y1 + sy * minor_at(i, major, minor) : x1 + sx * minor_at(i, major, minor);
        const int64_t x = x_major ? m : n;
        const int64_t y = x_major ? n : m;
        if (x >= 0 && x < bgi_width && y >= 0 && y < bgi_height) {
            plot(g, x, y);
        }
    }
    paced_present(g);
}

void rectangle(int left, int top, int right, int bottom) {
    line(left, top, right, top);
    line(right, top, right, bottom);
    line(right, bottom, left, bottom);
    line(left, bottom, left, top);
}

void closegraph() {
    bgi_state& g = bgi();
    if (!g.active) {
        return;
    }
    g.active = false;
    g.dirty = false;
    pc_set_present_hook(nullptr);
    pc_display().set_mode(0, 0);
}

bool bgi_active() {
    return bgi().active;
}

uint8_t bgi_pixel(int x, int y) {
    if (x < 0 || x >= bgi_width || y < 0 || y >= bgi_height) {
        return 0;
    }
    return bgi().pixels[y * bgi_width + x];
}

const uint8_t* bgi_pixels() {
    return bgi().pixels;
}

const uint8_t (*bgi_palette())[3] {
    return bgi().palette;
}

}  // namespace hvr
