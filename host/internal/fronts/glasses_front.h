// The virtual shutter glasses on the emulated PC: they sit between the PC's present
// points and a front (window, headless frames, browser), watch the modem-control lines
// of the first serial port and the CRT start address as the kernel's stereo switch
// drives them, and show the front one composed picture instead of alternating pages.
// The program is unchanged; its lines still reach the serial backend.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/internal/fronts/glasses.h"
#include "pc/backend.h"

namespace hvr {

struct glasses_front;

struct glasses_display final : display_backend {
    glasses_front* owner = nullptr;
    void set_mode(int width, int height) override;
    void present(const pc_frame& frame, bool page_flip) override;
};

struct glasses_lines final : serial_backend {
    glasses_front* owner = nullptr;
    void configure(uint8_t bios_params) override;
    bool send(uint8_t byte) override;
    bool receive(uint8_t* byte, int timeout_ms) override;
    void set_modem_control(uint8_t mcr) override;
};

// A shutter opening seen from an interrupt handler: handled at the next present point.
struct glasses_event {
    std::optional<eye> opened;
    uint16_t start = 0;
};

struct glasses_front {
    glasses_compositor compositor;
    display_backend* front = nullptr;  // where the pictures go
    serial_backend* lines = nullptr;   // where the modem-control lines go on to
    glasses_display display_side;
    glasses_lines serial_side;
    std::thread::id program_thread;

    std::mutex queue_lock;
    std::vector<glasses_event> queue;

    // The program's thread only.
    bool alternating = false;             // eyes are being switched: composed pictures are shown
    bool switched = false;                // the program has opened an eye's shutter at least once
    int flips_without_eye = 0;            // start addresses shown since the last shutter opening
    uint16_t start_seen = 0;              // the start address last counted
    bool composed_on_show = false;        // the front shows the composed picture below
    std::vector<uint32_t> shown_picture;  // so that an unchanged one is not shown again
    std::vector<uint8_t> page = std::vector<uint8_t>(glasses_pixels);
    uint8_t palette[256][3] = {};
};

// Puts the glasses (mode anaglyph, side_by_side or cross) in front of `front` and of the
// serial backend attached now, as the PC's display and serial backends. The calling
// thread is the program's thread. `g` must outlive its attachment.
void glasses_attach(glasses_front* g, glasses_mode mode, display_backend* front);
// Gives the PC its front and serial backend back.
void glasses_detach(glasses_front* g);

// For the end of a run: the message for a program that never switched eyes, else empty.
std::string glasses_unused_note(const glasses_front& g, const std::string& program);

}  // namespace hvr
