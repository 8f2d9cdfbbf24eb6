// Head-tracker sources for the emulated tracker card.
#include "host/internal/peripherals/tracker.h"

#include <SDL2/SDL.h>
#include <sys/io.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "host/host.h"
#include "host/internal/peripherals/common_trackers.h"
#include "host/internal/peripherals/opentrack_tracker.h"

namespace hvr {

namespace {

// Builds the head-tracker source that a --tracker value names and hands it to the emulated card.
// attach_tracker picks the value and calls make_tracker, which first offers it to
// make_common_tracker and handles what is left itself. Set-up such as starting SDL joysticks or
// gaining port access happens in make_tracker, and the backends' destructors undo it, so deleting
// a source is all the release it needs. After that the card pulls readings through read_channel.
struct joystick_tracker : tracker_backend {
    SDL_Joystick* stick = nullptr;
    ~joystick_tracker() override {
        if (stick != nullptr) {
            SDL_JoystickClose(stick);
        }
        // Balances the SDL_InitSubSystem call in make_tracker, so it runs even when no stick was
        // opened.
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }
    uint8_t read_channel(int channel) override {
        SDL_JoystickUpdate();
        const int axis = SDL_JoystickGetAxis(stick, channel == 0 ? 0 : 1);
        // Axis -32768..32767 to 0..255; up on a stick is negative, tilt grows upwards.
        const int v = (axis + 32768) >> 8;
        // Tilt is mirrored: a stick pushed fully up reads -32768, which gives v = 0 and a tilt of
        // 255. A centred axis gives v = 128, so pan rests at 128 and tilt at 127.
        return clamp_tracker_reading(channel == 0 ? v : 255 - v);
    }
};

// The real card: control word 0x89 at 0x283, channel select at 0x281, result at 0x282.
struct port_tracker : tracker_backend {
    ~port_tracker() override { ioperm(0x280, 4, 0); }
    uint8_t read_channel(int channel) override {
        // The channel must be selected before the wait, so each reading blocks its caller for at
        // least 10 ms.
        outb(static_cast<unsigned char>(channel), 0x281);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));  // converter settling
        return inb(0x282);
    }
};

}  // namespace

tracker_backend* make_tracker(const std::string& source, std::string* error) {
    // A null result with an empty error means the value was not recognised there, and the search
    // goes on below. *error must therefore be empty on entry, or an old message would end the
    // search here.
    if (tracker_backend* t = make_common_tracker(source, error); t != nullptr || !error->empty()) {
        return t;
    }
    // "joystick:2" splits into kind "joystick" and arg "2"; without a colon the whole value is the
    // kind and arg stays empty.
    const auto colon = source.find(':');
    const std::string kind = source.substr(0, colon);
    const std::string arg = colon == std::string::npos ? "" : source.substr(colon + 1);
    if (kind == "joystick") {
        long index = 0;
        if (!arg.empty() && !parse_tracker_number(arg, 0, 255, &index)) {
            *error = "--tracker joystick:N needs a joystick number";
            return nullptr;
        }
        if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) {
            *error = std::string("cannot start SDL joysticks: ") + SDL_GetError();
            return nullptr;
        }
        auto* t = new joystick_tracker;
        t->stick = SDL_JoystickOpen(static_cast<int>(index));
        if (t->stick == nullptr) {
            *error = "no joystick " + std::to_string(index) + " (" +
                     std::to_string(SDL_NumJoysticks()) + " found)";
            // The destructor skips the null stick but still shuts down the joystick subsystem
            // started above.
            delete t;
            return nullptr;
        }
        return t;
    }
    if (kind == "opentrack") {
        long port = 4242;
        if (!arg.empty() && !parse_tracker_number(arg, 1, 65535, &port)) {
            *error = "--tracker opentrack:PORT needs a UDP port from 1 to 65535";
            return nullptr;
        }
        return make_opentrack_tracker(port, error);
    }
    // This source takes no argument, so "ports:" with anything after it falls through to the
    // unknown-source message.
    if (kind == "ports" && colon == std::string::npos) {
        if (ioperm(0x280, 4, 1) != 0) {
            *error = std::string("--tracker ports needs root to reach ports 0x280-0x283: ") +
                     std::strerror(errno);
            return nullptr;
        }
        outb(0x89, 0x283);
        outb(0, 0x280);
        outb(0, 0x281);
        return new port_tracker;
    }
    *error = "unknown --tracker source '" + source +
             "' (mouse, joystick[:N], opentrack[:PORT], sweep, fixed:PAN,TILT, ports)";
    return nullptr;
}

void free_tracker(tracker_backend* tracker) {
    delete tracker;
}

void attach_tracker(const host_config& config) {
    static tracker_backend* attached = nullptr;
    const std::string source =
        !config.tracker.empty() ? config.tracker : (host_windowed() ? "mouse" : "sweep");
    std::string error;
    tracker_backend* tracker = make_tracker(source, &error);
    if (tracker == nullptr) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::exit(2);
    }
    attached = tracker;
    pc_set_tracker(attached);
}

}  // namespace hvr
