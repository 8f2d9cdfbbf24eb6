// The window's SDL events, on the refresh thread: keys (PC key words, the shift state,
// Alt+Enter and PrintScreen), the mouse over the picture, focus changes and close
// requests.
#include <SDL.h>

#include <cstdint>

#include "host/internal/fronts/layout.h"
#include "host/internal/fronts/window_internal.h"
#include "host/internal/input/hid_keys.h"
#include "host/internal/input/pointer.h"
#include "pc/backend.h"
#include "pc/key_table.h"

namespace hvr {
namespace window_detail {

namespace {

// Each handle_events call drains SDL's queue and hands the input on twice: to the PC side through
// the pc_ calls and to the live pointer through the pointer_ calls. Shift state goes out ahead of
// the key or click it belongs to, so the receiver already holds the right modifiers. Mouse
// positions are mapped through the picture's 4:3 area first. Mouse state, the count of close
// requests and the quit flag are stored in window_state's atomics for the program's thread to
// read. Drawing is left to the caller, which learns from the result whether it is due.
constexpr uint16_t key_q = 0x1071;

// The two Shift keys keep separate bits, while KMOD_CTRL and KMOD_ALT cover both sides: left Shift
// with right Ctrl gives shift_left | shift_ctrl.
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

void update_mouse(sdl_view* v, int wx, int wy, Uint32 sdl_buttons) {
    window_state& s = state();
    int ww = 0;
    int wh = 0;
    // SDL reports mouse events in window coordinates, so the area is fitted to the window size
    // here, not to the renderer's output size that draw uses.
    SDL_GetWindowSize(v->window, &ww, &wh);
    int mx = 0;
    int my = 0;
    const picture_area area = fit_4_3(ww, wh);
    if (!window_to_mouse(area, wx, wy, &mx, &my)) {
        return;
    }
    // SDL orders its mask left, middle, right; the bits here run left, right, middle. Left and
    // right held together are 5 in SDL's mask and become 3.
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
    // The live pointer counts in pixels of the picture, not driver units, so it needs its own
    // mapping. The position goes out before the buttons so that a press lands where the mouse now
    // is.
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
    // Fullscreen-desktop includes the SDL_WINDOW_FULLSCREEN bit, so one test covers both modes.
    // Auto-repeat must not toggle again, yet repeats still return here and so never reach the PC
    // as Enter.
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

}  // namespace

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
                    // fetch_add gives the count before this request: the first sees 0 and types q,
                    // the second sees 1 and sets quit.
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
                // A button event names only the button that changed, so the full set held is asked
                // of SDL; a motion event carries it already.
                update_mouse(v, e.button.x, e.button.y, SDL_GetMouseState(nullptr, nullptr));
                break;
            case SDL_MOUSEWHEEL:
                // A flipped wheel reports its direction reversed; negating y makes -1 count as 1
                // again.
                pointer_turn_wheel(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y
                                                                               : e.wheel.y);
                break;
            default:
                break;
        }
    }
    return redraw;
}

}  // namespace window_detail
}  // namespace hvr
