// A tap on the emulated PC's port bus for the glove link tests (linked with
// -Wl,--wrap for inp and outp): logs every port access, counts the reads of timer port
// 0x40 that pace the waits, and can script the values of the timer's counter latch.
#pragma once

#include <cstdint>
#include <vector>

struct tap_event {
    char kind = 'w';  // 'w' outp, 'r' inp of a port other than 0x40
    uint16_t port = 0;
    uint8_t value = 0;   // written, or read
    uint32_t waits = 0;  // reads of port 0x40 since the previous event
    bool operator==(const tap_event&) const = default;
};

// Clears the log and the script.
void tap_reset();
std::vector<tap_event> tap_log();
// Reads of port 0x40 since the last logged event.
uint32_t tap_trailing_waits();
// Total reads of port 0x40 (waits and latched reads alike).
uint64_t tap_timer_reads();
// From now on each latch command (0x00 to port 0x43) takes the next of these counts and
// the two following reads of port 0x40 return its low and high byte. Empty: the real timer.
void tap_script_latches(const std::vector<uint16_t>& counts);
