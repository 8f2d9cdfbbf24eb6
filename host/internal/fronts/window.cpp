// The SDL2 window and its refresh thread. The program's thread only stores frames in
// the front buffer and the wanted mode (under the buffer's lock); everything SDL does,
// window, renderer, textures and events, happens on the refresh thread.
#include "host/internal/fronts/window.h"

#include <SDL.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "host/internal/fronts/front_buffer.h"
#include "host/internal/fronts/layout.h"
#include "host/internal/fronts/picture.h"
#include "host/internal/fronts/png_file.h"
#include "host/internal/input/hid_keys.h"
#include "host/internal/input/pointer.h"
#include "pc/key_table.h"

namespace hvr {

namespace {

constexpr int refresh_hz = 70;
constexpr uint16_t key_q = 0x1071;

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

// Never destroyed: the refresh thread may still look at it while the process exits.
window_state& state() {
    static window_state& s = *new window_state;
    return s;
}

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

// The window size for a mode: 320 x 200 at 320 x 240 times the scale; 640 x 480 at a
// whole multiple so that its pixels stay sharp.
void window_size_for(int width, int scale, int* ww, int* wh) {
    if (width > 320) {
        const int k = std::max(1, scale / 2);
        *ww = 640 * k;
        *wh = 480 * k;
    } else {
        *ww = 320 * scale;
        *wh = 240 * scale;
    }
}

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

uint8_t shift_bits(SDL_Keymod mod) {
    uint8_t bits = 0;
    if (mod & KMOD_RSHIFT) {
        bits |= shift_right;
    }
    if (mod & KMOD_LSHIFT) {
        bits |= shift_left;
    }
    if (mod & KMOD_CTRL) {
        bits |= shift_ctrl;
    }
    if (mod & KMOD_ALT) {
        bits |= shift_alt;
    }
    return bits;
}

void screenshot() {
    window_state& s = state();
    front_picture copy;
    {
        std::lock_guard<std::mutex> guard(s.front.lock);
        copy = s.front.picture;
    }
    if (copy.width <= 0 || copy.height <= 0 || copy.pixels.empty()) {
        return;
    }
    std::string path;
    for (int n = 1; n <= 9999; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "-%04d.png", n);
        path = s.options.screenshot_prefix + name;
        // Anything under the name, a dangling link too, takes it.
        struct stat st;
        if (lstat(path.c_str(), &st) != 0) {
            break;
        }
    }
    std::string error;
    const bool written =
        !copy.rgba.empty() ? write_rgb_png(path, copy.rgba.data(), copy.width, copy.height, &error)
                           : write_indexed_png(path, copy.pixels.data(), copy.width, copy.height,
                                               copy.palette, copy.palette_size, &error);
    if (written) {
        std::fprintf(stderr, "screenshot written to %s\n", path.c_str());
    } else {
        std::fprintf(stderr, "screenshot failed: %s\n", error.c_str());
    }
}

void update_mouse(sdl_view* v, int wx, int wy, Uint32 sdl_buttons) {
    window_state& s = state();
    int ww = 0;
    int wh = 0;
    SDL_GetWindowSize(v->window, &ww, &wh);
    int mx = 0;
    int my = 0;
    const picture_area area = fit_4_3(ww, wh);
    if (!window_to_mouse(area, wx, wy, &mx, &my)) {
        return;
    }
    int buttons = 0;
    if (sdl_buttons & SDL_BUTTON_LMASK) {
        buttons |= 1;
    }
    if (sdl_buttons & SDL_BUTTON_RMASK) {
        buttons |= 2;
    }
    if (sdl_buttons & SDL_BUTTON_MMASK) {
        buttons |= 4;
    }
    s.mouse_x.store(mx);
    s.mouse_y.store(my);
    s.mouse_buttons.store(buttons);
    pc_mouse_update(true, mx, my, buttons);
    int px = 0;
    int py = 0;
    if (window_to_picture(area, wx, wy, v->tex_width, v->tex_height, &px, &py)) {
        pointer_set_position(px, py, v->tex_width, v->tex_height);
    }
    pointer_set_buttons(buttons);
}

// The live pointer's Shift and Ctrl follow the keyboard.
void note_modifiers(SDL_Keymod mod) {
    pointer_set_modifiers((mod & KMOD_SHIFT) != 0, (mod & KMOD_CTRL) != 0);
}

void key_down(sdl_view* v, const SDL_KeyboardEvent& key) {
    const SDL_Keymod mod = static_cast<SDL_Keymod>(key.keysym.mod);
    const uint8_t shift = shift_bits(mod);
    pc_set_shift_state(shift);
    note_modifiers(mod);
    const SDL_Scancode code = key.keysym.scancode;
    if (code == SDL_SCANCODE_RETURN && (mod & KMOD_ALT)) {
        if (key.repeat == 0) {
            const bool full = (SDL_GetWindowFlags(v->window) & SDL_WINDOW_FULLSCREEN) != 0;
            SDL_SetWindowFullscreen(v->window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        }
        return;
    }
    if (code == SDL_SCANCODE_PRINTSCREEN) {
        if (key.repeat == 0) {
            screenshot();
        }
        return;
    }
    const uint16_t word = pc_key_from_hid(static_cast<int>(code), shift);
    if (word != 0) {
        pc_push_key(word);
    }
}

// Handles what the window reports; true when the window must be drawn again.
bool handle_events(sdl_view* v) {
    window_state& s = state();
    bool redraw = false;
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) {
        if (v->window == nullptr) {
            continue;  // events of a window already closed
        }
        switch (e.type) {
            case SDL_WINDOWEVENT:
                redraw = true;  // exposed, resized, shown, restored ...
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                    e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                    // Keys released elsewhere: take the shift state as it is now.
                    pc_set_shift_state(shift_bits(SDL_GetModState()));
                    note_modifiers(SDL_GetModState());
                }
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                    pointer_set_buttons(0);  // a release elsewhere would never reach us
                }
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                    if (s.closes.fetch_add(1) == 0) {
                        pc_push_key(key_q);  // ask the program to quit its own way
                    } else {
                        s.quit.store(true);
                    }
                }
                break;
            case SDL_KEYDOWN:
                key_down(v, e.key);
                break;
            case SDL_KEYUP:
                pc_set_shift_state(shift_bits(static_cast<SDL_Keymod>(e.key.keysym.mod)));
                note_modifiers(static_cast<SDL_Keymod>(e.key.keysym.mod));
                break;
            case SDL_MOUSEMOTION:
                update_mouse(v, e.motion.x, e.motion.y, e.motion.state);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                note_modifiers(SDL_GetModState());
                update_mouse(v, e.button.x, e.button.y, SDL_GetMouseState(nullptr, nullptr));
                break;
            case SDL_MOUSEWHEEL:
                pointer_turn_wheel(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y
                                                                               : e.wheel.y);
                break;
            default:
                break;
        }
    }
    return redraw;
}

// Writes what the window shows as the next capture file. A capture that cannot be
// made is counted; only the first failure is reported.
void capture(sdl_view* v) {
    const int number = v->captures++;
    std::string error;
    int ow = 0;
    int oh = 0;
    std::vector<uint32_t> pixels;
    if (SDL_GetRendererOutputSize(v->renderer, &ow, &oh) != 0 || ow <= 0 || oh <= 0) {
        error = std::string("cannot read the window's size: ") + SDL_GetError();
    } else {
        pixels.resize(static_cast<size_t>(ow) * static_cast<size_t>(oh));
        if (SDL_RenderReadPixels(v->renderer, nullptr, SDL_PIXELFORMAT_RGBA32, pixels.data(),
                                 ow * 4) != 0) {
            error = std::string("cannot read the window's picture: ") + SDL_GetError();
        }
    }
    if (error.empty()) {
        char name[32];
        std::snprintf(name, sizeof name, "/window-%05d.png", number);
        if (write_rgb_png(state().options.capture_dir + name, pixels.data(), ow, oh, &error)) {
            return;
        }
    }
    if (!v->reported_capture_failure) {
        std::fprintf(stderr, "%s\n", error.c_str());
        v->reported_capture_failure = true;
    }
    state().captures_not_written.fetch_add(1);
}

// Draws the picture into the largest centred 4:3 area. When that area is not a whole
// multiple of the picture, the picture is first enlarged by whole factors (nearest)
// and then brought to size with linear filtering, so every pixel keeps its share.
void draw(sdl_view* v) {
    SDL_SetRenderDrawColor(v->renderer, 0, 0, 0, 255);
    SDL_RenderClear(v->renderer);
    if (v->picture == nullptr) {
        return;
    }
    int ow = 0;
    int oh = 0;
    SDL_GetRendererOutputSize(v->renderer, &ow, &oh);
    const picture_area a = fit_4_3(ow, oh);
    if (a.w <= 0 || a.h <= 0) {
        return;
    }
    const SDL_Rect dst = {a.x, a.y, a.w, a.h};
    const bool whole = a.w % v->tex_width == 0 && a.h % v->tex_height == 0;
    if (whole || !v->targets) {
        SDL_RenderCopy(v->renderer, v->picture, nullptr, &dst);
        return;
    }
    const int kx = std::clamp((a.w + v->tex_width - 1) / v->tex_width, 1, 8);
    const int ky = std::clamp((a.h + v->tex_height - 1) / v->tex_height, 1, 8);
    if (v->sharp == nullptr || v->sharp_width != v->tex_width * kx ||
        v->sharp_height != v->tex_height * ky) {
        if (v->sharp != nullptr) {
            SDL_DestroyTexture(v->sharp);
        }
        v->sharp_width = v->tex_width * kx;
        v->sharp_height = v->tex_height * ky;
        v->sharp = SDL_CreateTexture(v->renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET,
                                     v->sharp_width, v->sharp_height);
        if (v->sharp == nullptr) {
            v->targets = false;
            SDL_RenderCopy(v->renderer, v->picture, nullptr, &dst);
            return;
        }
        SDL_SetTextureScaleMode(v->sharp, SDL_ScaleModeLinear);
    }
    SDL_SetRenderTarget(v->renderer, v->sharp);
    SDL_RenderCopy(v->renderer, v->picture, nullptr, nullptr);
    SDL_SetRenderTarget(v->renderer, nullptr);
    SDL_RenderCopy(v->renderer, v->sharp, nullptr, &dst);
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

bool window_start(const window_options& options, std::string* error) {
    window_state& s = state();
    if (s.running.load()) {
        return true;
    }
    s.options = options;
    s.stop.store(false);
    {
        std::lock_guard<std::mutex> guard(s.init_lock);
        s.init_result = 0;
    }
    s.thread = std::thread(refresh_thread);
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
    window_state& s = state();
    if (!s.running.exchange(false)) {
        return;
    }
    s.stop.store(true);
    if (s.thread.joinable()) {
        s.thread.join();
    }
}

display_backend& window_display() {
    return backend;
}

bool window_open() {
    return state().open.load();
}

bool window_mouse(int* x, int* y, int* buttons) {
    window_state& s = state();
    if (!s.open.load()) {
        return false;
    }
    *x = s.mouse_x.load();
    *y = s.mouse_y.load();
    *buttons = s.mouse_buttons.load();
    return true;
}

bool window_quit_requested() {
    return state().quit.load();
}

uint64_t window_captures_not_written() {
    return state().captures_not_written.load();
}

}  // namespace hvr
