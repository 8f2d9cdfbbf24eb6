// Test helpers on the glove's wire.
#include "glove_wire.h"

using namespace hvr;

// Plays the glove's end of a parallel port and decodes what a driver wrote to it. Bit 0 of a write
// is the clock and bit 1 the latch; both act on their rising edge, so the previous levels are
// kept. The port's state sits behind one lock, which is released before a call goes on to the
// forward port.
void recording_port::write_data(uint8_t value) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        writes_.push_back(value);
        if (forward_ == nullptr) {
            if ((lines_ & 2) == 0 && (value & 2) != 0) {
                current_ = 0xFF;
                if (!bytes_.empty()) {
                    current_ = bytes_.front();
                    bytes_.pop_front();
                }
                shifted_ = 0;
            }
            if ((lines_ & 1) == 0 && (value & 1) != 0 && shifted_ < 8) {
                ++shifted_;
            }
        }
        lines_ = value;
    }
    if (forward_ != nullptr) {
        forward_->write_data(value);
    }
}

uint8_t recording_port::read_status() {
    if (forward_ != nullptr) {
        {
            std::lock_guard<std::mutex> guard(lock_);
            ++reads_;
        }
        return forward_->read_status();
    }
    std::lock_guard<std::mutex> guard(lock_);
    ++reads_;
    // The top bit comes first, and the line reads high after eight clocks: 0xA0 after two clocks
    // gives bit 5, a 1.
    const bool bit = shifted_ < 8 ? ((current_ >> (7 - shifted_)) & 1) != 0 : true;
    return bit ? 0x10 : 0x00;
}

void recording_port::queue(std::vector<uint8_t> more) {
    std::lock_guard<std::mutex> guard(lock_);
    bytes_.insert(bytes_.end(), more.begin(), more.end());
}

std::vector<uint8_t> recording_port::writes() const {
    std::lock_guard<std::mutex> guard(lock_);
    return writes_;
}

int recording_port::status_reads() const {
    std::lock_guard<std::mutex> guard(lock_);
    return reads_;
}

void recording_port::clear() {
    std::lock_guard<std::mutex> guard(lock_);
    // The line levels and the byte being shifted out stay as they are, so the next edge is still
    // judged against the last write.
    writes_.clear();
    bytes_.clear();
    reads_ = 0;
}

int count_commands(const std::vector<uint8_t>& writes, uint8_t first) {
    const uint64_t command = (static_cast<uint64_t>(first) << 48) | 0xC1080002FF01ull;
    const uint64_t mask = (1ull << 56) - 1;
    uint64_t bits = 0;
    uint8_t lines = 1;
    int found = 0;
    for (uint8_t v : writes) {
        if ((lines & 1) == 0 && (v & 1) != 0) {
            // The window keeps the newest 56 bits, so bits clocked in before a command do not hide
            // it.
            bits = ((bits << 1) | ((v >> 1) & 1)) & mask;
            if (bits == command) {
                ++found;
                bits = 0;
            }
        }
        lines = v;
    }
    return found;
}

std::vector<uint8_t> byte_read_writes() {
    std::vector<uint8_t> w = {1, 3, 1};
    for (int i = 0; i < 8; ++i) {
        w.push_back(0);
        w.push_back(1);
    }
    return w;
}
