// The glove's parallel port by direct port access (ioperm on 0x378 to 0x37A, as root).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "pc/backend.h"

namespace hvr {

struct parallel_ports final : parallel_backend {
    // Gains access to the three ports; null with a message for the user on failure.
    static std::unique_ptr<parallel_ports> open(uint16_t base, std::string* error);
    ~parallel_ports() override;  // gives the access back

    void write_data(uint8_t value) override;
    uint8_t read_status() override;
    void write_control(uint8_t value) override;

    parallel_ports(const parallel_ports&) = delete;
    parallel_ports& operator=(const parallel_ports&) = delete;

  private:
    explicit parallel_ports(uint16_t base) : base_(base) {}
    uint16_t base_ = 0x378;
};

}  // namespace hvr
