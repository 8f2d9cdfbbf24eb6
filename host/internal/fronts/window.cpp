// The SDL2 window and its refresh thread. The program's thread only stores frames in
// the front buffer and the wanted mode (under the buffer's lock); everything SDL does,
// window, renderer, textures and events, happens on the refresh thread. Its events are
// in window_events.cpp, the picture's size and drawing in window_scaling.cpp, and the
// screenshot and capture files in window_capture.cpp.
#include "host/internal/fronts/window.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "host/internal/fronts/window_internal.h"

namespace hvr {
namespace window_detail {

// Never destroyed: the refresh thread may still look at it while the process exits.
window_state& state() {
    static window_state& s = *new window_state;
    return s;
}

namespace {

constexpr int refresh_hz = 70;

struct window_backend final : display_backend {
    void set_mode(int width, int height) override {
        window_state& s = state();
        std::lock_guard<std::mutex> guard(s.front.lock);
        s.want_width = std::max(width, 0);
        s.want_height = std::max(height, 0);
        front_picture& p = s.front.picture;
        p.width = s.want_width;
        p.height = s.want_height;
        p.pixels.assign(static_cast<size_t>(p.width) * static_cast<size_t>(p.height), 0);
        p.rgba.clear();
        ++p.serial;
    }
    void present(const pc_frame& frame, bool) override {
        window_state& s = state();
        std::lock_guard<std::mutex> guard(s.front.lock);
        store_frame(&s.front.picture, frame);
    }
};

window_backend backend;

void destroy_textures(sdl_view* v) {
    if (v->sharp != nullptr) {
        SDL_DestroyTexture(v->sharp);
        v->sharp = nullptr;
    }
    if (v->picture != nullptr) {
        SDL_DestroyTexture(v->picture);
        v->picture = nullptr;
    }
    v->tex_width = v->tex_height = v->sharp_width = v->sharp_height = 0;
}

void close_window(sdl_view* v) {
    destroy_textures(v);
    if (v->renderer != nullptr) {
        SDL_DestroyRenderer(v->renderer);
        v->renderer = nullptr;
    }
    if (v->window != nullptr) {
        SDL_DestroyWindow(v->window);
        v->window = nullptr;
    }
    window_state& s = state();
    // The mouse stays (the driver answers in text mode too); buttons held are let go.
    if (s.open.exchange(false) && s.mouse_buttons.exchange(0) != 0) {
        pc_mouse_update(true, s.mouse_x.load(), s.mouse_y.load(), 0);
    }
}

bool open_window(sdl_view* v, int width) {
    window_state& s = state();
    int ww = 0;
    int wh = 0;
    window_size_for(width, s.options.scale, &ww, &wh);
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (s.options.fullscreen) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    v->window = SDL_CreateWindow(s.options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                 SDL_WINDOWPOS_CENTERED, ww, wh, flags);
    if (v->window != nullptr) {
        v->renderer = SDL_CreateRenderer(v->window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (v->window == nullptr || v->renderer == nullptr) {
        if (!v->reported_failure) {
            std::fprintf(stderr, "cannot open the window: %s\n", SDL_GetError());
            v->reported_failure = true;
        }
        close_window(v);
        return false;
    }
    SDL_RendererInfo info;
    v->targets = SDL_GetRendererInfo(v->renderer, &info) == 0 &&
                 (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
    s.open.store(true);
    return true;
}

// Makes the window match the mode: open in graphics, closed in text mode, resized (when
// not full screen) when the picture size changes. True when something changed.
bool sync_window(sdl_view* v, int width, int height) {
    if (width <= 0 || height <= 0) {
        if (v->window != nullptr) {
            close_window(v);
        }
        v->reported_failure = false;
        return false;
    }
    if (v->window == nullptr && !open_window(v, width)) {
        return false;
    }
    bool changed = false;
    if (v->tex_width != width || v->tex_height != height) {
        const bool resize = v->tex_width != 0;
        destroy_textures(v);
        v->picture = SDL_CreateTexture(v->renderer, SDL_PIXELFORMAT_RGBA32,
                                       SDL_TEXTUREACCESS_STREAMING, width, height);
        if (v->picture == nullptr) {
            return false;
        }
        changed = true;
        SDL_SetTextureScaleMode(v->picture, SDL_ScaleModeNearest);
        v->tex_width = width;
        v->tex_height = height;
        v->shown_serial = 0;
        if (resize && (SDL_GetWindowFlags(v->window) & SDL_WINDOW_FULLSCREEN) == 0) {
            int ww = 0;
            int wh = 0;
            window_size_for(width, state().options.scale, &ww, &wh);
            SDL_SetWindowSize(v->window, ww, wh);
            SDL_SetWindowPosition(v->window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
        }
    }
    return changed;
}

void report_init(int result, const std::string& error) {
    window_state& s = state();
    std::lock_guard<std::mutex> guard(s.init_lock);
    s.init_result = result;
    s.init_error = error;
    s.init_done.notify_all();
}

bool env_set(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr && *v != '\0';
}

// Initialises SDL video with a driver that shows a window to someone: X11 or Wayland as
// the environment names them (SDL would otherwise fall back to its invisible offscreen
// driver). A driver the user chose with SDL_VIDEODRIVER is taken as it is.
bool init_video() {
    if (env_set("SDL_VIDEODRIVER")) {
        return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }
    const char* candidates[2] = {env_set("DISPLAY") ? "x11" : nullptr,
                                 env_set("WAYLAND_DISPLAY") ? "wayland" : nullptr};
    for (const char* driver : candidates) {
        if (driver == nullptr) {
            continue;
        }
        SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
            return true;
        }
    }
    SDL_SetError("no X11 or Wayland display to open a window on");
    return false;
}

void refresh_thread() {
    window_state& s = state();
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // SDL's own software renderer, straight to the window: no GL driver is loaded. A GL
    // driver loaded from this thread registers exit-time destructors after host_init's
    // handler, and those would run while this thread still draws. A 320 x 200 picture
    // needs no GPU.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (!init_video()) {
        const std::string error = SDL_GetError();
        SDL_Quit();
        report_init(-1, error);
        return;
    }
    // Can this display open a window at all?
    SDL_Window* probe = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN);
    if (probe == nullptr) {
        const std::string error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_Quit();
        report_init(-1, error);
        return;
    }
    SDL_DestroyWindow(probe);
    report_init(1, "");

    sdl_view view;
    const auto period = std::chrono::nanoseconds(1000000000 / refresh_hz);
    auto next_tick = std::chrono::steady_clock::now();
    while (!s.stop.load()) {
        int width = 0;
        int height = 0;
        bool fresh = false;
        {
            std::lock_guard<std::mutex> guard(s.front.lock);
            width = s.want_width;
            height = s.want_height;
        }
        bool redraw = sync_window(&view, width, height);
        if (view.picture != nullptr) {
            std::lock_guard<std::mutex> guard(s.front.lock);
            const front_picture& p = s.front.picture;
            if (p.serial != view.shown_serial && p.width == view.tex_width &&
                p.height == view.tex_height && !p.pixels.empty()) {
                if (p.rgba.size() == p.pixels.size()) {
                    view.rgba = p.rgba;  // composed by the glasses: shown as it is
                } else {
                    view.rgba.resize(p.pixels.size());
                    convert_to_rgba(&view.converter, p.pixels.data(), p.pixels.size(), p.palette,
                                    p.palette_size, view.rgba.data());
                }
                view.shown_serial = p.serial;
                fresh = true;
            }
        }
        if (fresh) {
            SDL_UpdateTexture(view.picture, nullptr, view.rgba.data(), view.tex_width * 4);
        }
        redraw = handle_events(&view) || redraw || fresh;
        // The picture is drawn again only when it or the window changed: a still
        // picture costs nothing but the event pump.
        if (view.renderer != nullptr && redraw) {
            draw(&view);
            if (fresh && !s.options.capture_dir.empty()) {
                capture(&view);
            }
            SDL_RenderPresent(view.renderer);
        }
        next_tick += period;
        const auto now = std::chrono::steady_clock::now();
        if (next_tick < now) {
            next_tick = now;  // fell behind: do not try to catch up
        }
        std::this_thread::sleep_until(next_tick);
    }
    close_window(&view);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
}

}  // namespace

}  // namespace window_detail

bool window_start(const window_options& options, std::string* error) {
    window_detail::window_state& s = window_detail::state();
    if (s.running.load()) {
        return true;
    }
    s.options = options;
    s.stop.store(false);
    {
        std::lock_guard<std::mutex> guard(s.init_lock);
        s.init_result = 0;
    }
    s.thread = std::thread(window_detail::refresh_thread);
    std::unique_lock<std::mutex> lock(s.init_lock);
    s.init_done.wait(lock, [&] { return s.init_result != 0; });
    if (s.init_result < 0) {
        *error = s.init_error;
        lock.unlock();
        s.thread.join();
        return false;
    }
    s.running.store(true);
    return true;
}

void window_stop() {
    window_detail::window_state& s = window_detail::state();
    if (!s.running.exchange(false)) {
        return;
    }
    s.stop.store(true);
    if (s.thread.joinable()) {
        s.thread.join();
    }
}

display_backend& window_display() {
    return window_detail::backend;
}

bool window_open() {
    return window_detail::state().open.load();
}

bool window_mouse(int* x, int* y, int* buttons) {
    window_detail::window_state& s = window_detail::state();
    if (!s.open.load()) {
        return false;
    }
    *x = s.mouse_x.load();
    *y = s.mouse_y.load();
    *buttons = s.mouse_buttons.load();
    return true;
}

bool window_quit_requested() {
    return window_detail::state().quit.load();
}

uint64_t window_captures_not_written() {
    return window_detail::state().captures_not_written.load();
}

}  // namespace hvr
