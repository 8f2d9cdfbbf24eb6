// The simulated glove: decodes the high-resolution command from the latch line, answers
// latch pulses with the bytes of its packets and shifts them out on the clock.
#include "host/internal/peripherals/sim_glove.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "host/internal/input/script_file.h"

namespace hvr {

namespace {

// Plays the part of a glove on the parallel port by answering line changes bit by bit. write_data
// looks for rising edges: a latch rise loads the next byte, a clock rise moves on to its next bit
// and adds the latch level to the command history, and read_status shows the current bit. Once a
// command is recognised, packets fall due at packet_hz, each filled from the live source or from
// interpolated script frames. The parsing functions turn option text and script files into those
// settings. One mutex guards the changing state.
constexpr uint64_t command_mask = (1ull << 56) - 1;

// Base 0 makes strtol follow the prefix: "0x82" is 130 and "010" is octal 8. Text left over after
// the number, as in "12a", is refused and *value stays untouched.
bool parse_int(const std::string& word, long* value) {
    if (word.empty()) {
        return false;
    }
    char* end = nullptr;
    const long v = std::strtol(word.c_str(), &end, 0);
    if (end == nullptr || *end != '\0') {
        return false;
    }
    *value = v;
    return true;
}

bool parse_double(const std::string& word, double* value) {
    if (word.empty()) {
        return false;
    }
    char* end = nullptr;
    const double v = std::strtod(word.c_str(), &end);
    // strtod also reads "inf" and "nan" and returns infinity on overflow; isfinite refuses them
    // all, so the callers' range checks see ordinary numbers.
    if (end == nullptr || *end != '\0' || !std::isfinite(v)) {
        return false;
    }
    *value = v;
    return true;
}

// Rounds to the nearest integer, halves away from zero: 40 to -40 at f = 0.25 gives 20, and 0 to 5
// at f = 0.5 gives 3.
int mix(int a, int b, double f) {
    return static_cast<int>(std::lround(a + (b - a) * f));
}

}  // namespace

bool sim_glove_parse_script(const std::string& text, std::vector<sim_glove_pose>* poses,
                            std::string* error) {
    // Collected apart from *poses, so a script refused halfway leaves the caller's frames as they
    // were.
    std::vector<sim_glove_pose> result;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Blank and comment lines count too, so that messages give the line number in the script
        // text.
        ++number;
        const size_t hash = line.find('#');
        if (hash != std::string::npos) {
            line.erase(hash);
        }
        std::istringstream words(line);
        std::vector<std::string> w;
        std::string word;
        while (words >> word) {
            w.push_back(word);
        }
        if (w.empty()) {
            continue;
        }
        const std::string where = "glove script line " + std::to_string(number) + ": ";
        if (w.size() != 7) {
            *error = where + "expected TIME X Y Z ROT FINGERS KEYS";
            return false;
        }
        sim_glove_pose pose;
        if (!parse_double(w[0], &pose.t) || pose.t < 0.0) {
            *error = where + "bad time '" + w[0] + "'";
            return false;
        }
        // Equal times are allowed and make a sudden jump. Times that decrease would break the
        // search in sim_glove_pose_at.
        if (!result.empty() && pose.t < result.back().t) {
            *error = where + "time goes backwards";
            return false;
        }
        static const char* const names[6] = {"x", "y", "z", "roll", "fingers", "keys"};
        int* fields[6] = {&pose.x, &pose.y, &pose.z, &pose.rot, &pose.fingers, &pose.keys};
        for (int i = 0; i < 6; ++i) {
            long v = 0;
            // The first four values must fit a signed byte and the last two an unsigned one,
            // because latch_rise sends each as a single byte.
            const long low = i < 4 ? -128 : 0;
            const long high = i < 4 ? 127 : 255;
            if (!parse_int(w[i + 1], &v) || v < low || v > high) {
                *error = where + "bad " + names[i] + " '" + w[i + 1] + "' (" + std::to_string(low) +
                         " to " + std::to_string(high) + ")";
                return false;
            }
            *fields[i] = static_cast<int>(v);
        }
        result.push_back(pose);
    }
    if (result.empty()) {
        *error = "glove script: no key frames";
        return false;
    }
    *poses = std::move(result);
    return true;
}

bool sim_glove_parse_settings(const std::string& settings, sim_glove_options* options,
                              std::string* error) {
    // Begins with the defaults and replaces *options as a whole on success, so a caller that wants
    // to set live must do so after this call. On failure *options is unchanged.
    sim_glove_options o;
    std::istringstream in(settings);
    std::string item;
    while (std::getline(in, item, ',')) {
        // "demo" needs no action: the constructor fills in the demo when the script is left empty.
        if (item.empty() || item == "demo") {
            continue;
        }
        const size_t eq = item.find('=');
        if (eq == std::string::npos) {
            std::string text;
            const script_file_status status = read_script_file(item, &text);
            if (status == script_file_status::too_large) {
                *error = "glove script '" + item + "' is larger than " + script_file_limit_text;
                return false;
            }
            if (status != script_file_status::ok) {
                *error = "glove script '" + item + "' cannot be read";
                return false;
            }
            if (!sim_glove_parse_script(text, &o.script, error)) {
                *error = item + ": " + *error;
                return false;
            }
            continue;
        }
        const std::string key = item.substr(0, eq);
        const std::string value = item.substr(eq + 1);
        bool ok = false;
        if (key == "rate") {
            // Zero is refused because the packet period is 1 / packet_hz.
            ok = parse_double(value, &o.packet_hz) && o.packet_hz > 0.0 && o.packet_hz <= 1000.0;
        } else if (key == "flip") {
            // std::bernoulli_distribution requires a probability from 0 to 1; 0.01 inverts about
            // one shown bit in a hundred.
            ok = parse_double(value, &o.flip_rate) && o.flip_rate >= 0.0 && o.flip_rate <= 1.0;
        } else if (key == "drop") {
            ok = parse_double(value, &o.drop_rate) && o.drop_rate >= 0.0 && o.drop_rate <= 1.0;
        } else if (key == "off") {
            // "off=5+2" gives off_start 5 and off_length 2: no power from second 5 up to second 7.
            const size_t plus = value.find('+');
            ok = plus != std::string::npos && parse_double(value.substr(0, plus), &o.off_start) &&
                 parse_double(value.substr(plus + 1), &o.off_length) && o.off_start >= 0.0 &&
                 o.off_length >= 0.0;
        } else if (key == "seed") {
            long v = 0;
            ok = parse_int(value, &v) && v >= 0 && v <= 0xFFFFFFFFl;
            o.seed = static_cast<uint32_t>(v);
        } else {
            *error = "unknown glove simulation option '" + key + "'";
            return false;
        }
        if (!ok) {
            *error = "bad value in glove simulation option '" + item + "'";
            return false;
        }
    }
    *options = std::move(o);
    return true;
}

std::vector<sim_glove_pose> sim_glove_demo() {
    // t, x, y, z, rot, fingers, keys
    return {
        {0.0, 0, 0, 0, 0, 0x00, 0xFF},   {1.0, 0, 0, 0, 0, 0x00, 0xFF},
        {2.0, 40, 0, 0, 0, 0x00, 0xFF},  {3.0, -40, 0, 0, 0, 0x00, 0xFF},
        {4.0, 0, 30, 0, 0, 0x00, 0xFF},  {5.0, 0, -20, 20, 0, 0x00, 0xFF},
        {6.0, 0, 0, 0, 0, 0x00, 0xFF},   {6.5, 10, 0, 0, 0, 0xFF, 0xFF},
        {7.5, -10, 0, 0, 0, 0xFF, 0xFF}, {8.0, 0, 0, 0, 0, 0x00, 0xFF},
        {8.5, 10, 0, 0, 6, 0x00, 0xFF},  {9.5, -10, 10, 0, 6, 0x00, 0xFF},
        {10.0, 0, 0, 0, 0, 0x00, 0xFF},  {11.0, 5, 5, 5, 0, 0x00, 0xFF},
        {11.5, 5, 5, 5, 0, 0x00, 0x82},
    };
}

sim_glove_pose sim_glove_pose_at(const std::vector<sim_glove_pose>& script, double t) {
    if (script.empty()) {
        return sim_glove_pose{};
    }
    if (t <= script.front().t) {
        sim_glove_pose p = script.front();
        p.t = t;
        return p;
    }
    for (size_t i = 0; i + 1 < script.size(); ++i) {
        const sim_glove_pose& a = script[i];
        const sim_glove_pose& b = script[i + 1];
        // Times never decrease, so the first frame later than t ends the stretch that holds it. In
        // the demo, t = 2.25 falls between 2.0 and 3.0, f is 0.25, and x on its way from 40 to -40
        // is 20.
        if (t < b.t) {
            const double f = b.t > a.t ? (t - a.t) / (b.t - a.t) : 1.0;
            sim_glove_pose p;
            p.t = t;
            p.x = mix(a.x, b.x, f);
            p.y = mix(a.y, b.y, f);
            p.z = mix(a.z, b.z, f);
            p.rot = mix(a.rot, b.rot, f);
            p.fingers = mix(a.fingers, b.fingers, f);
            // Keys are held, not blended: the demo shows 0xFF right up to 11.5 and 0x82 from then
            // on.
            p.keys = a.keys;
            return p;
        }
    }
    // Past the last frame its pose is held; the script does not repeat.
    sim_glove_pose p = script.back();
    p.t = t;
    return p;
}

sim_glove_clock sim_glove_steady_clock(double scale) {
    // Written as a negation so that NaN is caught along with zero and negative scales.
    if (!(scale > 0.0)) {
        scale = 1.0;
    }
    const auto base = std::chrono::steady_clock::now();
    return [scale, base]() {
        const auto real = std::chrono::steady_clock::now() - base;
        // With a scale of 2, one real second comes out as 2,000,000,000 ns, so script and packets
        // run twice as fast.
        const int64_t ns = std::chrono::duration_cast<std::chrono::nanoseconds>(real).count();
        return static_cast<int64_t>(static_cast<double>(ns) * scale);
    };
}

// The seed is read from options_, since the parameter of similar name has already been moved from.
sim_glove::sim_glove(sim_glove_options options, sim_glove_clock clock)
    : options_(std::move(options)),
      clock_(clock ? std::move(clock) : sim_glove_steady_clock(1.0)),
      random_(options_.seed) {
    // A live source takes precedence over a script, so the demo is needed only when both are
    // absent.
    if (options_.script.empty() && !options_.live) {
        options_.script = sim_glove_demo();
    }
    // Script times, packet times and the switched-off period all count from this moment.
    start_ns_ = clock_();
}

double sim_glove::seconds_now() const {
    return static_cast<double>(clock_() - start_ns_) * 1e-9;
}

// A negative off_start means the power stays on. The start belongs to the off period, the end does
// not.
bool sim_glove::switched_off(double t) const {
    return options_.off_start >= 0.0 && t >= options_.off_start &&
           t < options_.off_start + options_.off_length;
}

// The highest bit goes first: 0xA0 appears as 1, 0, 1, 0, 0, 0, 0, 0, and after the eighth clock
// the line stays high, apart from flips. A flip is drawn once per shown bit and kept in line_, so
// repeated status reads agree.
void sim_glove::show_bit() {
    bool bit = shifted_ < 8 ? ((shifting_ >> (7 - shifted_)) & 1) != 0 : true;
    if (options_.flip_rate > 0.0) {
        std::bernoulli_distribution flip(options_.flip_rate);
        if (flip(random_)) {
            bit = !bit;
        }
    }
    line_ = bit;
}

// A latch pulse loads the next byte: the rest of the packet in progress, the header of
// a new packet when one is due, or the idle byte.
void sim_glove::latch_rise(double t) {
    uint8_t next = idle_byte;
    if (switched_off(t)) {
        hires_ = false;  // power lost: back in low-resolution mode when it returns
        // 9 is one past the last packet byte and means that no packet is in progress, so an
        // interrupted packet is not resumed.
        packet_pos_ = 9;
    } else if (packet_pos_ < 9) {
        next = packet_[packet_pos_++];
    } else if (hires_ && t >= next_packet_) {
        const double period = 1.0 / options_.packet_hz;
        // Adding the period to the due time, not to t, keeps the average rate when latches come
        // late. At 50 Hz a packet due at 1.00 and latched at 1.01 leaves the next due at 1.02;
        // latched at 2.00, it finds 1.02 below 1.98 and restarts from 2.00.
        next_packet_ += period;
        if (next_packet_ < t - period) {
            next_packet_ = t;  // nobody read for a while: no burst of old packets
        }
        // A dropped packet still uses up its slot: the idle byte goes out, and the next packet
        // waits for next_packet_.
        bool dropped = false;
        if (options_.drop_rate > 0.0) {
            std::bernoulli_distribution drop(options_.drop_rate);
            dropped = drop(random_);
        }
        if (!dropped) {
            // The pose is taken once, so the whole packet describes one moment although later
            // latches send the rest. live runs with lock_ held and must not call back into methods
            // that lock it.
            const sim_glove_pose p =
                options_.live ? options_.live(t) : sim_glove_pose_at(options_.script, t);
            packet_[0] = 0xA0;
            // Masking keeps the two's complement low byte: -20 goes out as 0xEC.
            packet_[1] = static_cast<uint8_t>(p.x & 0xFF);
            packet_[2] = static_cast<uint8_t>(p.y & 0xFF);
            packet_[3] = static_cast<uint8_t>(p.z & 0xFF);
            packet_[4] = static_cast<uint8_t>(p.rot & 0xFF);
            packet_[5] = static_cast<uint8_t>(p.fingers & 0xFF);
            packet_[6] = static_cast<uint8_t>(p.keys & 0xFF);
            packet_[7] = 0x00;
            packet_[8] = 0x00;
            next = packet_[0];
            packet_pos_ = 1;
            ++packets_;
        }
    }
    shifting_ = next;
    shifted_ = 0;
    // Puts bit 7 on the line now, so that it can be read before the first clock.
    show_bit();
}

// A clock rise shifts the next bit out and takes the latch line as one bit of a command.
void sim_glove::clock_rise(double t) {
    // Stops at 8, the count at which show_bit has no bits of the byte left.
    if (shifted_ < 8) {
        ++shifted_;
    }
    show_bit();
    if (switched_off(t)) {
        return;
    }
    const uint64_t latch = (lines_ >> 1) & 1;
    // Only the last 56 bits are kept, so a command is recognised wherever it begins in the stream;
    // without the mask, older bits would spoil the comparison.
    command_bits_ = ((command_bits_ << 1) | latch) & command_mask;
    if (command_bits_ == command_utility || command_bits_ == command_kernel) {
        // Cleared so that bits already used cannot count towards another match.
        command_bits_ = 0;
        hires_ = true;
        ++commands_;
        // Abandons a packet under way; the first new one is due a full period later, 20 ms at 50
        // Hz.
        packet_pos_ = 9;
        next_packet_ = t + 1.0 / options_.packet_hz;
    }
}

void sim_glove::write_data(uint8_t value) {
    // Held throughout clock_rise and latch_rise, which must not lock it again, as std::mutex is
    // not recursive.
    std::lock_guard<std::mutex> guard(lock_);
    const double t = seconds_now();
    const uint8_t before = lines_;
    lines_ = value;
    // The clock is handled before the latch: when one write raises both, the shift applies to the
    // old byte and the newly loaded one keeps its first bit on the line.
    if ((before & 1) == 0 && (value & 1) != 0) {
        clock_rise(t);  // sampled with the latch level now on the line
    }
    if ((before & 2) == 0 && (value & 2) != 0) {
        latch_rise(t);
    }
}

uint8_t sim_glove::read_status() {
    std::lock_guard<std::mutex> guard(lock_);
    if (switched_off(seconds_now())) {
        return 0x10;  // an unpowered glove's line floats high
    }
    return line_ ? 0x10 : 0x00;
}

void sim_glove::write_control(uint8_t) {}

bool sim_glove::high_resolution() const {
    std::lock_guard<std::mutex> guard(lock_);
    return hires_;
}

int sim_glove::commands_decoded() const {
    std::lock_guard<std::mutex> guard(lock_);
    return commands_;
}

uint64_t sim_glove::packets_started() const {
    std::lock_guard<std::mutex> guard(lock_);
    return packets_;
}

// Items without "=" would name a script file or the demo, so they are refused before the shared
// parser can open a file. "rate=30,,seed=1" passes, as empty items are skipped.
bool live_glove_parse_settings(const char* source, const std::string& settings,
                               sim_glove_options* options, std::string* error) {
    std::istringstream in(settings);
    std::string item;
    while (std::getline(in, item, ',')) {
        if (!item.empty() && item.find('=') == std::string::npos) {
            *error = std::string(source) + ": unknown setting '" + item +
                     "' (rate=, flip=, drop=, off=, seed=)";
            return false;
        }
    }
    return sim_glove_parse_settings(settings, options, error);
}

}  // namespace hvr
