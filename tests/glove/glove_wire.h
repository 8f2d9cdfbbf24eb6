// Test helpers on the glove's wire: a parallel port that records the line changes and
// answers from a byte queue, and a decoder for the high-resolution command.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "pc/backend.h"

// Answers each latch pulse with the next byte of `bytes` (0xFF when empty), shifting it
// out on the clock like a glove, and records every value written to the data register.
// When `forward` is set, everything goes to it instead and is only recorded here.

using namespace hvr;

struct recording_port final : parallel_backend {
    explicit recording_port(parallel_backend* forward = nullptr) : forward_(forward) {}
    void write_data(uint8_t value) override;
    uint8_t read_status() override;
    void write_control(uint8_t) override {}

    void queue(std::vector<uint8_t> more);
    std::vector<uint8_t> writes() const;
    int status_reads() const;
    void clear();

  private:
    parallel_backend* forward_ = nullptr;
    mutable std::mutex lock_;
    std::vector<uint8_t> writes_;
    std::deque<uint8_t> bytes_;
    uint8_t lines_ = 1;
    uint8_t current_ = 0xFF;
    int shifted_ = 0;
    int reads_ = 0;
};

// How many complete high-resolution commands (first byte `first`) the writes contain,
// decoded the way a glove does: the latch level at each clock rise is one bit.
int count_commands(const std::vector<uint8_t>& writes, uint8_t first = 0x06);

// The writes that one get_glove_byte makes.
std::vector<uint8_t> byte_read_writes();
