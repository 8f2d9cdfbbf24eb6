// The scripted glove's wire behaviour.
#include "tests/devices/test_glove.h"

using namespace hvr;

// Only rising edges count: bit 0 is the clock and bit 1 the latch. When one write raises both, the
// clock is handled first and the load then sets the shift count back to 0.
void test_glove::write_data(uint8_t value) {
    std::lock_guard<std::mutex> guard(lock_);
    ++writes_;
    uint8_t before = lines_;
    lines_ = value;
    if ((before & 1) == 0 && (value & 1) != 0) {
        if (shifted_ < 8) {
            ++shifted_;
        }
        uint64_t latch = (value >> 1) & 1;
        // Keeps the last 56 latch samples, newest in bit 0, so a command is recognised at whatever
        // clock it begins. Clearing the window after a match stops its bits from counting towards
        // another.
        command_bits_ = ((command_bits_ << 1) | latch) & ((1ull << 56) - 1);
        if (command_bits_ == kernel_command) {
            ++commands_;
            command_bits_ = 0;
        }
    }
    if ((before & 2) == 0 && (value & 2) != 0) {
        ++latches_;
        // Queued bytes go out before the stream, and the stream before the idle byte. The stream's
        // position does not move while queued bytes are sent.
        if (!bytes_.empty()) {
            shifting_ = bytes_.front();
            bytes_.pop_front();
        } else if (streaming_) {
            shifting_ = stream_[stream_pos_];
            stream_pos_ = (stream_pos_ + 1) % 9;
        } else {
            shifting_ = idle;
        }
        shifted_ = 0;
    }
}

// The data line on bit 4; the other status lines read high, so only the mask decides.
uint8_t test_glove::read_status() {
    std::lock_guard<std::mutex> guard(lock_);
    // The top bit can be read right after the latch, before a clock. 0xA0 reads as 1, 0, 1 and
    // then zeros; after eight clocks the line stays high.
    bool bit = shifted_ < 8 ? ((shifting_ >> (7 - shifted_)) & 1) != 0 : true;
    return bit ? 0xFF : 0xEF;
}

void test_glove::queue(std::initializer_list<uint8_t> bytes) {
    std::lock_guard<std::mutex> guard(lock_);
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
}

void test_glove::queue_packet(int x, int y, int z, int rot, int fingers, int keys, int extra0,
                              int extra1) {
    // The casts keep the low eight bits, so -10 goes out as 0xF6. queue takes the lock itself, so
    // it must not be held here: the mutex is not recursive.
    queue({0xA0, static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(z),
           static_cast<uint8_t>(rot), static_cast<uint8_t>(fingers), static_cast<uint8_t>(keys),
           static_cast<uint8_t>(extra0), static_cast<uint8_t>(extra1)});
}

void test_glove::stream_packets(int x, int y, int z) {
    std::lock_guard<std::mutex> guard(lock_);
    const uint8_t packet[9] = {0xA0,
                               static_cast<uint8_t>(x),
                               static_cast<uint8_t>(y),
                               static_cast<uint8_t>(z),
                               0,
                               0,
                               0xFF,
                               0,
                               0};
    for (int i = 0; i < 9; ++i) {
        stream_[i] = packet[i];
    }
    // Starts at the header even if an earlier stream stopped in mid-packet.
    stream_pos_ = 0;
    streaming_ = true;
}

int test_glove::commands() const {
    std::lock_guard<std::mutex> guard(lock_);
    return commands_;
}

int test_glove::writes() const {
    std::lock_guard<std::mutex> guard(lock_);
    return writes_;
}

int test_glove::latches() const {
    std::lock_guard<std::mutex> guard(lock_);
    return latches_;
}

size_t test_glove::queued() const {
    std::lock_guard<std::mutex> guard(lock_);
    return bytes_.size();
}
