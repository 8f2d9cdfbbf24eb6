// The programmable interval timer: channel 0 mode and divisor through ports 0x43 and 0x40,
// counter latch and byte-wise reads, counting down at 1.193182 MHz from the PC clock.
#include <mutex>

#include "pc/internal/pc_internal.h"

namespace hvr {

namespace pc_internal {

namespace {

constexpr int64_t input_hz = 1193182;

struct pit_channel {
    uint32_t reload = 65536;  // 1..65536 (a written 0 means 65536)
    int mode = 3;
    int access = 3;  // 1 low byte, 2 high byte, 3 low then high
    int64_t loaded_ns = 0;
    bool counting = true;
    bool write_high_next = false;
    uint8_t write_low = 0;
    bool read_high_next = false;
    bool latched = false;
    uint16_t latch_value = 0;
    bool latch_high_next = false;
    uint64_t generation = 0;
};

struct pit_state {
    std::mutex lock;
    pit_channel ch[3];
};

pit_state& pit() {
    static pit_state state;
    return state;
}

// Input clocks since the counter was loaded, exact for any span.
uint64_t clocks_since(int64_t from_ns, int64_t now) {
    if (now <= from_ns) {
        return 0;
    }
    uint64_t ns = static_cast<uint64_t>(now - from_ns);
    return ns / 1000000000u * input_hz + ns % 1000000000u * input_hz / 1000000000u;
}

uint16_t current_count(const pit_channel& c, int64_t now) {
    if (!c.counting) {
        return static_cast<uint16_t>(c.reload);
    }
    uint64_t clocks = clocks_since(c.loaded_ns, now);
    uint64_t n = c.reload;
    switch (c.mode) {
        case 2:
            return static_cast<uint16_t>(n - clocks % n);
        case 3: {
            // Square wave: the counter steps by two, twice per period (an odd count is
            // taken as the even count below it).
            uint64_t even = n > 1 ? (n & ~1ull) : 2;
            return static_cast<uint16_t>(even - (2 * clocks) % even);
        }
        default:
            // One-shot modes keep counting down through zero.
            return static_cast<uint16_t>(n - clocks);
    }
}

uint8_t read_byte(pit_channel& c, int64_t now) {
    uint16_t value;
    bool high;
    if (c.latched) {
        value = c.latch_value;
        if (c.access == 3) {
            high = c.latch_high_next;
            c.latch_high_next = !c.latch_high_next;
            if (!c.latch_high_next) {
                c.latched = false;
            }
        } else {
            high = c.access == 2;
            c.latched = false;
        }
    } else {
        value = current_count(c, now);
        if (c.access == 3) {
            high = c.read_high_next;
            c.read_high_next = !c.read_high_next;
        } else {
            high = c.access == 2;
        }
    }
    return static_cast<uint8_t>(high ? value >> 8 : value & 0xFF);
}

void load(pit_channel& c, uint32_t value, int64_t now) {
    c.reload = value == 0 ? 65536 : value;
    c.loaded_ns = now;
    c.counting = true;
    ++c.generation;
}

}  // namespace

void pit_power_on() {
    pit_state& p = pit();
    {
        std::lock_guard<std::mutex> guard(p.lock);
        int64_t now = now_ns();
        for (auto& c : p.ch) {
            uint64_t generation = c.generation + 1;  // never repeats: the timer thread watches it
            c = pit_channel{};
            c.loaded_ns = now;
            c.generation = generation;
        }
    }
}

void pit_write(uint16_t port, uint8_t value) {
    pit_state& p = pit();
    bool reloaded = false;
    {
        std::lock_guard<std::mutex> guard(p.lock);
        int64_t now = now_ns();
        if (port == 0x43) {
            int channel = value >> 6;
            if (channel == 3) {
                return;  // read-back command: not modelled
            }
            pit_channel& c = p.ch[channel];
            int access = (value >> 4) & 3;
            if (access == 0) {
                if (!c.latched) {
                    c.latched = true;
                    c.latch_value = current_count(c, now);
                    c.latch_high_next = false;
                }
                return;
            }
            c.access = access;
            c.mode = (value >> 1) & 7;
            if (c.mode > 5) {
                c.mode -= 4;  // modes 6 and 7 are modes 2 and 3
            }
            c.write_high_next = false;
            c.read_high_next = false;
            c.latched = false;
            c.counting = false;  // until the count is written
            if (channel == 0) {
                ++c.generation;
                reloaded = true;
            }
        } else if (port >= 0x40 && port <= 0x42) {
            pit_channel& c = p.ch[port - 0x40];
            if (c.access == 1) {
                load(c, value, now);
            } else if (c.access == 2) {
                load(c, static_cast<uint32_t>(value) << 8, now);
            } else if (!c.write_high_next) {
                c.write_low = value;
                c.write_high_next = true;
                if (c.mode == 0) {
                    c.counting = false;  // mode 0 stops counting at the first byte
                }
            } else {
                c.write_high_next = false;
                load(c, c.write_low | (static_cast<uint32_t>(value) << 8), now);
            }
            reloaded = port == 0x40;
        }
    }
    if (reloaded) {
        timer_rate_changed();
    }
}

uint8_t pit_read(uint16_t port) {
    if (port < 0x40 || port > 0x42) {
        return 0xFF;
    }
    pit_state& p = pit();
    std::lock_guard<std::mutex> guard(p.lock);
    return read_byte(p.ch[port - 0x40], now_ns());
}

pit_schedule pit_channel0() {
    pit_state& p = pit();
    std::lock_guard<std::mutex> guard(p.lock);
    const pit_channel& c = p.ch[0];
    pit_schedule s;
    s.reload = c.reload;
    s.mode = c.mode;
    s.loaded_ns = c.loaded_ns;
    s.counting = c.counting;
    s.generation = c.generation;
    return s;
}

}  // namespace pc_internal

}  // namespace hvr
