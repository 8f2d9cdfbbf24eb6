// What the window's files share: the state the program's thread and the refresh thread
// both see (window_state, atomics and the front buffer's lock), the SDL objects only the
// refresh thread touches (sdl_view), and the steps each file gives the refresh thread.
#pragma once

#include <SDL.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/internal/fronts/front_buffer.h"
#include "host/internal/fronts/picture.h"
#include "host/internal/fronts/window.h"

namespace hvr {
namespace window_detail {

struct window_state {
    window_options options;
    front_buffer front;
    int want_width = 0;  // the mode the program is in (under front.lock)
    int want_height = 0;
    std::thread thread;
    std::atomic<bool> running{false};
    std::atomic<bool> stop{false};
    std::atomic<bool> open{false};
    std::atomic<int> mouse_x{320};
    std::atomic<int> mouse_y{100};
    std::atomic<int> mouse_buttons{0};
    std::atomic<int> closes{0};
    std::atomic<bool> quit{false};
    std::atomic<uint64_t> captures_not_written{0};
    std::mutex init_lock;
    std::condition_variable init_done;
    int init_result = 0;  // 0 pending, 1 ready, -1 failed
    std::string init_error;
};

// The one window state; never destroyed (window.cpp).
window_state& state();

// What only the refresh thread touches.
struct sdl_view {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* picture = nullptr;  // source size, nearest
    SDL_Texture* sharp = nullptr;    // integer multiple of the source, linear
    int tex_width = 0;
    int tex_height = 0;
    int sharp_width = 0;
    int sharp_height = 0;
    bool targets = false;  // the renderer can draw into textures
    std::vector<uint32_t> rgba;
    rgba_converter converter;
    uint64_t shown_serial = 0;
    int captures = 0;
    bool reported_failure = false;
    bool reported_capture_failure = false;
};

// Events (window_events.cpp): handles what the window reports; true when the window
// must be drawn again.
bool handle_events(sdl_view* v);

// Scaling (window_scaling.cpp): the window size for a mode, and the picture drawn into
// the window's 4:3 area.
void window_size_for(int width, int scale, int* ww, int* wh);
void draw(sdl_view* v);

// Capture (window_capture.cpp): PrintScreen's PNG of the front buffer, and the
// --capture-window file of what the window shows.
void screenshot();
void capture(sdl_view* v);

}  // namespace window_detail
}  // namespace hvr
