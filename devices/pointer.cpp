// The serial pointing device: packets of a 0xA0 header and six signed bytes (x, y, z,
// roll, flexion, buttons) read through the BIOS serial services.
#include <cstdio>
#include <cstdlib>

#include "devices/devices.h"
#include "math/fixed.h"
#include "pc/pc.h"

namespace hvr {

namespace {

constexpr uint8_t port_params = 0xE3;   // 9600 baud, no parity, one stop bit, 8 data bits
constexpr uint8_t send_request = 0x43;  // 'C'
constexpr uint8_t header_byte = 0xA0;
constexpr int read_error_exit = 100;

}  // namespace

void pointer_init(int port, POINTER* p) {
    int bios_port = port - 1;
    (void)bios_serial_init(bios_port, port_params);
    (void)bios_serial_send(bios_port, send_request);
    p->port = static_cast<int16_t>(bios_port);
    p->buttons = 0;
    p->gesture = 0;
    p->x = 0;
    p->y = 0;
    p->z = 0;
    p->pan = 0;
    p->tilt = 0;
    p->roll = 0;
    p->sx = 1;
    p->sy = 1;
    p->sz = 1;
    for (int16_t& f : p->flex) {
        f = 0;
    }
}

// Blocks until a whole packet has arrived: a silent device keeps the receive service
// timing out while the header is awaited.
void pointer_read(POINTER* p) {
    while ((bios_serial_receive(p->port) & 0xFF) != header_byte) {
    }
    int8_t data[6] = {};
    for (int8_t& d : data) {
        uint16_t ax = bios_serial_receive(p->port);  // status in AH, data in AL
        if ((ax >> 8) != 0) {
            std::fputs("\n\n    *** Serial read error!!!\n\n", stdout);
            std::fflush(stdout);
            std::exit(read_error_exit);
        }
        d = static_cast<int8_t>(ax & 0xFF);
    }
    p->buttons = static_cast<uint16_t>(static_cast<int16_t>(data[5]));
    p->x = wrap_mul32(p->sx, data[0]);
    p->y = wrap_mul32(p->sy, data[1]);
    p->z = wrap_mul32(p->sz, data[2]);
    p->roll = data[3];
    p->flex[0] = data[4];
}

void pointer_scale(POINTER* p, int32_t sx, int32_t sy, int32_t sz) {
    p->sx = sx;
    p->sy = sy;
    p->sz = sz;
}

void pointer_move(POINTER* p, int32_t x, int32_t y, int32_t z) {
    p->x = x;
    p->y = y;
    p->z = z;
}

void pointer_quit(POINTER*) {}

}  // namespace hvr
