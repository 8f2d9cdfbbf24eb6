// The first serial port on a Linux terminal device (termios): the BIOS serial services'
// data path in raw mode at the line settings the BIOS asks for (9600 8N1 for the pointing
// device), a per-byte receive time-out, and the modem-control lines DTR and RTS for the
// stereo glasses.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "pc/backend.h"

struct termios;

namespace hvr {

// The two modem-line ioctls, replaceable so that tests can watch the lines. Each returns
// 0, or -1 with errno set.
struct serial_modem_io {
    virtual ~serial_modem_io() = default;
    virtual int raise(int fd, int lines) = 0;  // TIOCMBIS with TIOCM_* bits
    virtual int lower(int fd, int lines) = 0;  // TIOCMBIC
};
serial_modem_io& serial_system_modem_io();

// Raw mode with the line settings of a BIOS parameter byte: bits 7-5 baud (110, 150,
// 300, 600, 1200, 2400, 4800, 9600), bits 4-3 parity (none, odd, none, even), bit 2 two
// stop bits, bits 1-0 word length (5 to 8). Reads return at once (time-outs are polled).
void serial_line_settings(uint8_t params, termios* t);

// Where the backend's warnings go (standard error unless given).
using serial_message_fn = std::function<void(const std::string&)>;

class serial_termios final : public serial_backend {
  public:
    // Takes an open terminal descriptor; use open_serial_termios.
    serial_termios(int fd, std::string path, serial_message_fn messages, serial_modem_io& io);
    ~serial_termios() override;
    serial_termios(const serial_termios&) = delete;
    serial_termios& operator=(const serial_termios&) = delete;

    // Applies serial_line_settings for the BIOS parameter byte.
    void configure(uint8_t bios_params) override;
    // Waits up to a second for room to send.
    bool send(uint8_t byte) override;
    bool receive(uint8_t* byte, int timeout_ms) override;
    // Bit 0 DTR, bit 1 RTS. A device without modem lines (a pseudo-terminal) is reported
    // once; data goes on working.
    void set_modem_control(uint8_t mcr) override;

    const std::string& path() const { return path_; }

  private:
    void warn_once(std::atomic<bool>& flag, const std::string& text);

    int fd_ = -1;
    std::string path_;
    serial_message_fn messages_;
    serial_modem_io& io_;
    std::atomic<bool> lines_refused_{false};
    std::atomic<bool> lines_warned_{false};
    std::atomic<bool> settings_warned_{false};
};

// Opens a terminal device in raw mode at 9600 8N1, without waiting for carrier. On
// failure returns null and puts a message naming the device and the reason in *error.
std::unique_ptr<serial_termios> open_serial_termios(const std::string& path, std::string* error,
                                                    serial_message_fn messages = {},
                                                    serial_modem_io* io = nullptr);

// For --serial PATH: opens the device and attaches it to the emulated PC as its first
// serial port until exit. An empty path does nothing; a device that cannot be opened is
// reported on standard error and the port stays unconnected.
void host_attach_serial(const std::string& path);

}  // namespace hvr
