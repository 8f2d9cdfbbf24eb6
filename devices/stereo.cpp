// The Sega stereo shutter glasses on the modem-control lines of a serial port: each switch
// shows the other eye's page and opens the matching shutter.
#include "devices/devices.h"
#include "display/vga.h"
#include "pc/pc.h"

namespace hvr {

int16_t phase = 1;
uint16_t rs232_port_adr = 0x3FC;

namespace {

// Modem-control register: bit 0 DTR, bit 1 RTS.
constexpr int16_t left_eye_lines = 3;   // DTR and RTS
constexpr int16_t right_eye_lines = 1;  // DTR alone

}  // namespace

void switch_sega() {
    int page;
    if (phase == left_eye_lines) {
        phase = right_eye_lines;
        page = right_page;
    } else {
        phase = left_eye_lines;
        page = left_page;
    }
    set_vidpage(page, 0);
    outp(rs232_port_adr, static_cast<uint8_t>(phase));
}

void sega_off() {
    outp(rs232_port_adr, 0);
}

}  // namespace hvr
