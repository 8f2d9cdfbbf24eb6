// Devices behind ports: the head-tracker card (8255 and converter at 0x280-0x283), the
// parallel printer port (0x378-0x37A), the first serial port's modem-control register
// (0x3FC), and the BIOS serial services on that port.
#include <algorithm>
#include <atomic>

#include "pc/internal/pc_internal.h"
#include "pc/pc.h"

namespace hvr {

namespace pc_internal {

namespace {

// Written from the program and from interrupt handlers alike, so every shadow register
// is atomic.
std::atomic<uint8_t> tracker_port_a{0};
std::atomic<uint8_t> tracker_port_b{0};
std::atomic<uint8_t> tracker_port_c{0};
std::atomic<uint8_t> tracker_control{0x9B};  // 8255 after reset: all ports inputs
std::atomic<uint8_t> parallel_data{0};
std::atomic<uint8_t> parallel_control{0x0C};
std::atomic<uint8_t> modem_control{0};

constexpr uint8_t line_status_idle = 0x60;    // transmitter holding and shift registers empty
constexpr uint8_t modem_status_ready = 0x30;  // CTS and DSR
constexpr uint8_t status_timeout = 0x80;
constexpr int receive_timeout_ms = 1000;

}  // namespace

void port_devices_power_on() {
    tracker_port_a.store(0);
    tracker_port_b.store(0);
    tracker_port_c.store(0);
    tracker_control.store(0x9B);
    parallel_data.store(0);
    parallel_control.store(0x0C);
    modem_control.store(0);
}

bool port_devices_own_port(uint16_t port) {
    return (port >= 0x280 && port <= 0x283) || (port >= 0x378 && port <= 0x37A) ||
           (port >= 0x3F8 && port <= 0x3FF);
}

void port_devices_write_port(uint16_t port, uint8_t value) {
    switch (port) {
        case 0x280:
            tracker_port_a.store(value);
            break;
        case 0x281:
            tracker_port_b.store(value);  // converter channel select
            break;
        case 0x282:
            tracker_port_c.store(value);
            break;
        case 0x283:
            tracker_control.store(value);
            break;
        case 0x378:
            parallel_data.store(value);
            parallel().write_data(value);
            break;
        case 0x37A:
            parallel_control.store(value);
            parallel().write_control(value);
            break;
        case 0x3FC:
            modem_control.store(value & 0x1F);
            serial().set_modem_control(value & 0x1F);
            break;
        default:
            break;  // status registers and the rest of the UART: not modelled
    }
}

uint8_t port_devices_read_port(uint16_t port) {
    switch (port) {
        case 0x280:
            return tracker_port_a.load();
        case 0x281:
            return tracker_port_b.load();
        case 0x282:
            // Port C carries the converter's result for the channel selected on port B.
            return tracker().read_channel(tracker_port_b.load());
        case 0x283:
            return 0xFF;  // the control word cannot be read back
        case 0x378:
            return parallel_data.load();
        case 0x379: {
            // A present point, like the VGA's input status: a program that only polls the
            // glove still shows its picture and takes scripted input.
            const uint8_t status = parallel().read_status();
            present_point(pump_reason::device_poll);
            return status;
        }
        case 0x37A:
            return parallel_control.load();
        case 0x3FC:
            return modem_control.load();
        case 0x3FD:
            return line_status_idle;
        case 0x3FE:
            return modem_status_ready;
        default:
            return 0xFF;
    }
}

}  // namespace pc_internal

namespace {

uint16_t ax(uint8_t ah, uint8_t al) {
    return static_cast<uint16_t>(ah << 8 | al);
}

}  // namespace

uint16_t bios_serial_init(int port, uint8_t params) {
    if (port != 0) {
        return ax(pc_internal::status_timeout, 0);
    }
    pc_internal::serial().configure(params);
    return ax(pc_internal::line_status_idle, pc_internal::modem_status_ready);
}

uint16_t bios_serial_send(int port, uint8_t ch) {
    if (port != 0 || !pc_internal::serial().send(ch)) {
        return ax(pc_internal::status_timeout | pc_internal::line_status_idle, ch);
    }
    return ax(pc_internal::line_status_idle, ch);
}

uint16_t bios_serial_receive(int port) {
    if (port != 0) {
        return ax(pc_internal::status_timeout, 0);
    }
    // The BIOS's time-out, in the PC's time.
    double scale = pc_internal::time_scale();
    int timeout = std::max(1, static_cast<int>(pc_internal::receive_timeout_ms / scale));
    uint8_t byte = 0;
    if (!pc_internal::serial().receive(&byte, timeout)) {
        return ax(pc_internal::status_timeout, 0);
    }
    return ax(0, byte);  // AH holds only the error bits of the line status
}

uint16_t bios_serial_status(int port) {
    if (port != 0) {
        return ax(pc_internal::status_timeout, 0);
    }
    return ax(pc_internal::line_status_idle, pc_internal::modem_status_ready);
}

}  // namespace hvr
