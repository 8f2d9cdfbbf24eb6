// Linux ppdev access to the glove's parallel port.
#include "host/internal/peripherals/parallel_ppdev.h"

#include <fcntl.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace hvr {

namespace {

// Drives a parallel port through its ppdev device, by way of a small system-call layer that hands
// errors back as return values. open runs through opening, exclusive use and claim in that order
// and closes the device if a later step fails, so a parallel_ppdev that exists has a claimed
// descriptor. Its methods pass that descriptor on to the layer, which it holds by reference and
// does not own.
int ioctl_result(int rc) {
    return rc < 0 ? errno : 0;
}

struct system_io final : ppdev_io {
    int open_device(const std::string& path, int* fd) override {
        const int f = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        if (f < 0) {
            return errno;
        }
        *fd = f;
        return 0;
    }
    int set_exclusive(int fd) override { return ioctl_result(::ioctl(fd, PPEXCL)); }
    int claim(int fd) override { return ioctl_result(::ioctl(fd, PPCLAIM)); }
    int release(int fd) override { return ioctl_result(::ioctl(fd, PPRELEASE)); }
    int write_data(int fd, uint8_t value) override {
        unsigned char v = value;
        // PPWDATA takes the address of the byte, not the byte itself.
        return ioctl_result(::ioctl(fd, PPWDATA, &v));
    }
    // *value is written even when the ioctl fails, so the result must be checked before the value
    // is used.
    int read_status(int fd, uint8_t* value) override {
        unsigned char v = 0;
        const int rc = ioctl_result(::ioctl(fd, PPRSTATUS, &v));
        *value = v;
        return rc;
    }
    int write_control(int fd, uint8_t value) override {
        unsigned char v = value;
        return ioctl_result(::ioctl(fd, PPWCONTROL, &v));
    }
    void close_device(int fd) override { ::close(fd); }
};

}  // namespace

ppdev_io& ppdev_system_io() {
    static system_io io;
    return io;
}

// Errors the user can act on get advice and leave out the step. The default names it, so PPCLAIM
// failing with EIO gives "glove: /dev/parport0: PPCLAIM failed: " and the system's text.
std::string ppdev_error_message(const std::string& path, const char* step, int error) {
    std::string text = "glove: " + path + ": ";
    switch (error) {
        case ENOENT:
            return text +
                   "no such device; no parallel port here (is the ppdev module "
                   "loaded?), try --glove sim";
        case ENXIO:
        case ENODEV:
            return text + "no parallel port behind this device, try --glove sim";
        case EACCES:
        case EPERM:
            return text +
                   "permission denied (the user needs access to the device, e.g. "
                   "the lp group)";
        case EBUSY:
            return text + "the port is busy: another driver or program holds it";
        default:
            return text + step + " failed: " + std::strerror(error);
    }
}

std::unique_ptr<parallel_ppdev> parallel_ppdev::open(const std::string& path, ppdev_io& io,
                                                     std::string* error) {
    int fd = -1;
    int rc = io.open_device(path, &fd);
    if (rc != 0) {
        *error = ppdev_error_message(path, "open", rc);
        return nullptr;
    }
    // Exclusive first, so that the claim fails at once instead of waiting for another
    // driver to let go of the port.
    rc = io.set_exclusive(fd);
    if (rc == 0) {
        rc = io.claim(fd);
        if (rc != 0) {
            *error = ppdev_error_message(path, "PPCLAIM", rc);
        }
    } else {
        *error = ppdev_error_message(path, "PPEXCL", rc);
    }
    if (rc != 0) {
        // No object exists yet whose destructor could close the descriptor, so it is closed here.
        io.close_device(fd);
        return nullptr;
    }
    return std::unique_ptr<parallel_ppdev>(new parallel_ppdev(io, fd));
}

parallel_ppdev::~parallel_ppdev() {
    // The release is an ioctl on the descriptor, so it has to come before the close.
    io_.release(fd_);
    io_.close_device(fd_);
}

void parallel_ppdev::write_data(uint8_t value) {
    io_.write_data(fd_, value);
}

// A failed read repeats the last status seen rather than inventing data.
uint8_t parallel_ppdev::read_status() {
    uint8_t value = 0;
    // Successful reads of 0x10 and 0x00 with a failure between them return 0x10, 0x10, 0x00. Until
    // a read succeeds the result is 0.
    if (io_.read_status(fd_, &value) == 0) {
        last_status_ = value;
    }
    return last_status_;
}

void parallel_ppdev::write_control(uint8_t value) {
    io_.write_control(fd_, value);
}

}  // namespace hvr
