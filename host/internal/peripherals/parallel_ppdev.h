// The glove's parallel port through Linux ppdev (/dev/parportN): the port claimed
// exclusively, data writes and status reads by ioctl. The ioctl layer sits behind an
// interface so that tests can replace the device.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "pc/backend.h"

namespace hvr {

// The system calls the backend makes; each returns 0 or an errno value.
struct ppdev_io {
    virtual ~ppdev_io() = default;
    virtual int open_device(const std::string& path, int* fd) = 0;
    virtual int set_exclusive(int fd) = 0;                 // PPEXCL
    virtual int claim(int fd) = 0;                         // PPCLAIM
    virtual int release(int fd) = 0;                       // PPRELEASE
    virtual int write_data(int fd, uint8_t value) = 0;     // PPWDATA
    virtual int read_status(int fd, uint8_t* value) = 0;   // PPRSTATUS
    virtual int write_control(int fd, uint8_t value) = 0;  // PPWCONTROL
    virtual void close_device(int fd) = 0;
};

// The real ioctls.
ppdev_io& ppdev_system_io();

struct parallel_ppdev final : parallel_backend {
    // Opens and claims the port; null with a message for the user on failure.
    static std::unique_ptr<parallel_ppdev> open(const std::string& path, ppdev_io& io,
                                                std::string* error);
    ~parallel_ppdev() override;  // releases the port and closes the device

    void write_data(uint8_t value) override;
    uint8_t read_status() override;
    void write_control(uint8_t value) override;

    parallel_ppdev(const parallel_ppdev&) = delete;
    parallel_ppdev& operator=(const parallel_ppdev&) = delete;

  private:
    parallel_ppdev(ppdev_io& io, int fd) : io_(io), fd_(fd) {}
    ppdev_io& io_;
    int fd_ = -1;
    uint8_t last_status_ = 0;
};

// The message for a failed step of opening a ppdev port.
std::string ppdev_error_message(const std::string& path, const char* step, int error);

}  // namespace hvr
