// The recording and scripted backends.
#include "tests/support/recording.h"

#include "pc/backend.h"

namespace hvr {

// Records what the PC sends to its devices and replays what a test queued beforehand. Outgoing
// calls are appended to containers in call order, and scripted keys, statuses and serial bytes are
// taken from the front of their queues. The tracker, parallel and serial recorders lock a mutex in
// each method, and their log getters return copies made under it; the display and key input take
// no lock.
void recording_display::set_mode(int width, int height) {
    modes.emplace_back(width, height);
}

void recording_display::present(const pc_frame& frame, bool page_flip) {
    recorded_frame f;
    f.width = frame.width;
    f.height = frame.height;
    f.page_flip = page_flip;
    // A frame without pixels is still recorded, with an empty vector, so the count of presents
    // stays right.
    if (frame.pixels != nullptr && frame.width > 0 && frame.height > 0) {
        f.pixels.assign(frame.pixels, frame.pixels + frame.width * frame.height);
    }
    if (frame.palette != nullptr && frame.palette_size > 0) {
        // Each palette entry has three components, so 256 entries copy 768 bytes.
        f.palette.assign(&frame.palette[0][0], &frame.palette[0][0] + frame.palette_size * 3);
    }
    frames.push_back(std::move(f));
}

void scripted_input::pump(pump_reason reason) {
    ++pumps[static_cast<int>(reason)];
    // One key is delivered per wait; pumps for other reasons are only counted.
    if (reason == pump_reason::key_wait && !keys.empty()) {
        pc_push_key(keys.front());
        keys.pop_front();
    }
}

uint8_t recording_tracker::read_channel(int channel) {
    std::lock_guard<std::mutex> guard(lock);
    channels_read.push_back(channel);
    // The mask keeps the index inside the table: channel 256 reads entry 0, while the log keeps
    // 256.
    return value[channel & 0xFF];
}

void recording_tracker::set(int channel, uint8_t reading) {
    std::lock_guard<std::mutex> guard(lock);
    value[channel & 0xFF] = reading;
}

std::vector<int> recording_tracker::reads() const {
    std::lock_guard<std::mutex> guard(lock);
    return channels_read;
}

void recording_parallel::write_data(uint8_t value) {
    std::lock_guard<std::mutex> guard(lock);
    events.push_back({'d', value});
}

uint8_t recording_parallel::read_status() {
    std::lock_guard<std::mutex> guard(lock);
    uint8_t v = idle_status;
    if (!statuses.empty()) {
        v = statuses.front();
        statuses.pop_front();
    }
    // Logged with the writes in one list, so their relative order is kept.
    events.push_back({'s', v});
    return v;
}

void recording_parallel::write_control(uint8_t value) {
    std::lock_guard<std::mutex> guard(lock);
    events.push_back({'c', value});
}

std::vector<recording_parallel::event> recording_parallel::log() const {
    std::lock_guard<std::mutex> guard(lock);
    return events;
}

void recording_serial::configure(uint8_t bios_params) {
    std::lock_guard<std::mutex> guard(lock);
    configured.push_back(bios_params);
}

bool recording_serial::send(uint8_t byte) {
    std::lock_guard<std::mutex> guard(lock);
    sent.push_back(byte);
    return true;
}

bool recording_serial::receive(uint8_t* byte, int timeout_ms) {
    std::lock_guard<std::mutex> guard(lock);
    receive_timeouts.push_back(timeout_ms);
    // Reports a timeout at once, without waiting, and leaves *byte unwritten.
    if (incoming.empty()) {
        return false;
    }
    *byte = incoming.front();
    incoming.pop_front();
    return true;
}

void recording_serial::set_modem_control(uint8_t mcr) {
    std::lock_guard<std::mutex> guard(lock);
    modem_control.push_back(mcr);
}

std::vector<uint8_t> recording_serial::modem_log() const {
    std::lock_guard<std::mutex> guard(lock);
    return modem_control;
}

}  // namespace hvr
