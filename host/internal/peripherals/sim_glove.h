// A simulated data glove on the parallel port: the glove's side of the wire, driven by
// the clock and latch lines exactly as a real glove is, with motion from a script or a
// built-in demo and optional noise.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "pc/backend.h"

namespace hvr {

// One key frame of the glove's motion. Position, roll and fingers move in a straight
// line from one key frame to the next; the keypad code holds until the next key frame.
struct sim_glove_pose {
    double t = 0.0;  // seconds since the glove was attached
    int x = 0;       // -128..127
    int y = 0;
    int z = 0;
    int rot = 0;
    int fingers = 0;  // 0..255
    int keys = 0xFF;  // 0..255; 0xFF is no key
};

struct sim_glove_options {
    std::vector<sim_glove_pose> script;  // empty: the built-in demo
    double packet_hz = 50.0;             // packets a second in high-resolution mode
    double flip_rate = 0.0;              // probability that a bit on the data line flips
    double drop_rate = 0.0;              // probability that a packet is not sent
    double off_start = -1.0;             // the glove is switched off from this time ...
    double off_length = 0.0;             // ... for this long, and comes back in low-res mode
    uint32_t seed = 1;                   // for the noise
    // When set, the glove's values come from here at each packet (time since attached,
    // in seconds) instead of from the script. Called on the thread that reads the port.
    std::function<sim_glove_pose(double t)> live;
};

// The motion script's text: one key frame a line, "TIME X Y Z ROT FINGERS KEYS" with
// TIME in seconds (increasing) and the values in decimal or 0x hexadecimal; '#' starts a
// comment. Returns false with a message naming the line on error.
bool sim_glove_parse_script(const std::string& text, std::vector<sim_glove_pose>* poses,
                            std::string* error);
// The argument of "--glove sim:...": comma-separated items, each "demo", a script file
// name, "rate=HZ", "flip=P", "drop=P", "off=START+LENGTH" or "seed=N". Empty: the demo.
bool sim_glove_parse_settings(const std::string& settings, sim_glove_options* options,
                              std::string* error);
// The settings of a glove driven live (the mouse, a tracked hand): those above but never
// the demo or a script, so every item is NAME=VALUE. `source` names the glove in the
// message ("--glove mouse").
bool live_glove_parse_settings(const char* source, const std::string& settings,
                               sim_glove_options* options, std::string* error);
// The built-in demo: moves across, up and in, curls the fingers, rolls the wrist, lays
// the hand flat again and finally presses a keypad key (0x82), about 12 seconds.
std::vector<sim_glove_pose> sim_glove_demo();
// The pose at time t (before the first key frame: the first; after the last: the last).
sim_glove_pose sim_glove_pose_at(const std::vector<sim_glove_pose>& script, double t);

// Nanoseconds from a monotonic clock.
using sim_glove_clock = std::function<int64_t()>;
// The real monotonic clock, running `scale` times faster (the PC's time scale).
sim_glove_clock sim_glove_steady_clock(double scale);

struct sim_glove final : parallel_backend {
    explicit sim_glove(sim_glove_options options, sim_glove_clock clock = {});

    void write_data(uint8_t value) override;
    uint8_t read_status() override;
    void write_control(uint8_t value) override;

    // What the glove has done so far (tests and diagnostics).
    bool high_resolution() const;
    int commands_decoded() const;
    uint64_t packets_started() const;

    // The high-resolution commands the glove understands: the utilities' (first byte
    // 0x06) and the kernel driver's (first byte 0x05), 56 bits each, first bit highest.
    static constexpr uint64_t command_utility = 0x06C1080002FF01ull;
    static constexpr uint64_t command_kernel = 0x05C1080002FF01ull;
    // What the glove answers when it has no packet byte to give.
    static constexpr uint8_t idle_byte = 0xFF;

  private:
    double seconds_now() const;
    bool switched_off(double t) const;
    void latch_rise(double t);
    void clock_rise(double t);
    void show_bit();

    mutable std::mutex lock_;
    sim_glove_options options_;
    sim_glove_clock clock_;
    int64_t start_ns_ = 0;
    std::mt19937 random_;
    uint8_t lines_ = 1;        // last value on the data register
    uint8_t shifting_ = 0xFF;  // the byte being shifted out, top bit on the line
    int shifted_ = 0;          // bits shifted out of it so far
    bool line_ = true;         // the data line as the PC reads it
    uint64_t command_bits_ = 0;
    bool hires_ = false;
    int commands_ = 0;
    uint64_t packets_ = 0;
    double next_packet_ = 0.0;  // time the next packet is due
    uint8_t packet_[9] = {};
    int packet_pos_ = 9;  // next byte of packet_ to send; 9: no packet in progress
};

}  // namespace hvr
