// Backends that record what the PC hands them and replay what a test scripts, for tests
// of the PC itself and of the code that runs on it. Safe to use from interrupt handlers.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "pc/backend.h"

namespace hvr {

struct recorded_frame {
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> palette;  // palette_size x 3 components
    int width = 0;
    int height = 0;
    bool page_flip = false;
};

struct recording_display final : display_backend {
    std::vector<std::pair<int, int>> modes;  // every set_mode call
    std::vector<recorded_frame> frames;      // every present call
    void set_mode(int width, int height) override;
    void present(const pc_frame& frame, bool page_flip) override;
};

// Pushes a scripted key at each wait for a key; counts the pumps by reason.
struct scripted_input final : input_backend {
    std::deque<uint16_t> keys;
    int pumps[6] = {};  // one per pump_reason
    void pump(pump_reason reason) override;
};

struct recording_tracker final : tracker_backend {
    mutable std::mutex lock;
    uint8_t value[256] = {};         // the reading of each channel
    std::vector<int> channels_read;  // every channel asked for
    uint8_t read_channel(int channel) override;
    void set(int channel, uint8_t reading);
    std::vector<int> reads() const;
};

struct recording_parallel final : parallel_backend {
    struct event {
        char kind = 'd';  // 'd' data written, 'c' control written, 's' status read
        uint8_t value = 0;
    };
    mutable std::mutex lock;
    std::vector<event> events;
    std::deque<uint8_t> statuses;  // returned in order; then `idle_status`
    uint8_t idle_status = 0x7F;
    void write_data(uint8_t value) override;
    uint8_t read_status() override;
    void write_control(uint8_t value) override;
    std::vector<event> log() const;
};

struct recording_serial final : serial_backend {
    mutable std::mutex lock;
    std::vector<uint8_t> configured;  // every parameter byte
    std::vector<uint8_t> sent;
    std::deque<uint8_t> incoming;  // what receive() hands out
    std::vector<uint8_t> modem_control;
    std::vector<int> receive_timeouts;
    void configure(uint8_t bios_params) override;
    bool send(uint8_t byte) override;
    bool receive(uint8_t* byte, int timeout_ms) override;
    void set_modem_control(uint8_t mcr) override;
    std::vector<uint8_t> modem_log() const;
};

}  // namespace hvr
