// A scripted glove for the kernel driver's tests: the glove's side of the wire at the bit
// level. Each latch pulse loads the next queued byte (the idle byte when the queue is
// empty), which the clock then shifts out, top bit first; the latch line sampled at each
// clock rise is decoded as the high-resolution command.
#pragma once

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <mutex>

#include "pc/backend.h"

using namespace hvr;

struct test_glove final : parallel_backend {
    static constexpr uint64_t kernel_command = 0x05C1080002FF01ull;

    void write_data(uint8_t value) override;
    uint8_t read_status() override;
    void write_control(uint8_t) override {}

    void queue(std::initializer_list<uint8_t> bytes);
    // A header and the eight bytes of one packet.
    void queue_packet(int x, int y, int z, int rot, int fingers, int keys, int extra0 = 0,
                      int extra1 = 0);
    // Endless packets: every latch pulse after a whole packet starts a new one.
    void stream_packets(int x, int y, int z);

    int commands() const;   // kernel commands decoded so far
    int writes() const;     // line writes so far
    int latches() const;    // latch pulses so far
    size_t queued() const;  // bytes not yet sent

    uint8_t idle = 0xFF;

  private:
    mutable std::mutex lock_;
    std::deque<uint8_t> bytes_;
    bool streaming_ = false;
    uint8_t stream_[9] = {};
    int stream_pos_ = 0;
    uint8_t lines_ = 1;
    uint8_t shifting_ = 0xFF;
    int shifted_ = 0;
    uint64_t command_bits_ = 0;
    int commands_ = 0;
    int writes_ = 0;
    int latches_ = 0;
};
