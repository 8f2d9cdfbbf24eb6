// Fuzz target for the simulated glove's readers. The input is an option list, a NUL byte,
// then a motion script. The script is parsed and sampled; in the option list every item
// naming a file is pointed at a copy of the script in a private scratch folder (or, when
// it starts with '-', at a file that is not there), so that nothing else is opened. A
// glove made from the options is then driven for a few packets on a simulated clock.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/common/scratch_dir.h"
#include "host/internal/peripherals/sim_glove.h"

using namespace hvr;

namespace {

bool in_range(const sim_glove_pose& p) {
    const auto signed_byte = [](int v) { return v >= -128 && v <= 127; };
    return signed_byte(p.x) && signed_byte(p.y) && signed_byte(p.z) && signed_byte(p.rot) &&
           p.fingers >= 0 && p.fingers <= 255 && p.keys >= 0 && p.keys <= 255;
}

bool same_poses(const std::vector<sim_glove_pose>& a, const std::vector<sim_glove_pose>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::memcmp(&a[i].t, &b[i].t, sizeof a[i].t) != 0 || a[i].x != b[i].x ||
            a[i].y != b[i].y || a[i].z != b[i].z || a[i].rot != b[i].rot ||
            a[i].fingers != b[i].fingers || a[i].keys != b[i].keys) {
            return false;
        }
    }
    return true;
}

// A parsed script: times never go backwards, every key frame and every pose sampled
// between, before and after them is in range.
void check_script(const std::vector<sim_glove_pose>& script) {
    if (script.empty()) {
        __builtin_trap();
    }
    for (size_t i = 0; i < script.size(); ++i) {
        const sim_glove_pose& p = script[i];
        if (!in_range(p) || !(p.t >= 0.0) || (i > 0 && p.t < script[i - 1].t)) {
            __builtin_trap();
        }
        const double next = i + 1 < script.size() ? script[i + 1].t : p.t + 1.0;
        const double times[] = {p.t - 1.0, p.t, p.t + (next - p.t) / 3.0, next};
        for (double t : times) {
            if (!in_range(sim_glove_pose_at(script, t))) {
                __builtin_trap();
            }
        }
    }
}

// The option list with file items pointed into the scratch folder; *names_file is set
// when one of them names the script copy.
std::string rewrite_items(const std::string& list, const std::string& script_path,
                          const std::string& missing_path, bool* names_file) {
    std::string out;
    size_t start = 0;
    for (;;) {
        const size_t comma = list.find(',', start);
        const std::string item =
            list.substr(start, comma == std::string::npos ? comma : comma - start);
        if (item.empty() || item == "demo" || item.find('=') != std::string::npos) {
            out += item;
        } else if (item[0] == '-') {
            out += missing_path;
        } else {
            out += script_path;
            *names_file = true;
        }
        if (comma == std::string::npos) {
            return out;
        }
        out += ',';
        start = comma + 1;
    }
}

// Sends the high-resolution command and reads a few packets, bit by bit as the driver does.
void drive(const sim_glove_options& options) {
    int64_t now_ns = 0;
    sim_glove glove(options, [&now_ns]() { return now_ns; });
    for (int bit = 55; bit >= 0; --bit) {
        const uint8_t latch = static_cast<uint8_t>(((sim_glove::command_kernel >> bit) & 1) << 1);
        glove.write_data(latch);
        glove.write_data(static_cast<uint8_t>(latch | 1));
        now_ns += 10000;
    }
    for (int byte = 0; byte < 40; ++byte) {
        glove.write_data(1);
        glove.write_data(3);  // latch pulse: the next byte
        glove.write_data(1);
        for (int bit = 0; bit < 8; ++bit) {
            glove.read_status();
            glove.write_data(0);
            glove.write_data(1);
        }
        now_ns += 2000000;
    }
    if (glove.commands_decoded() < 0) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    const void* nul = std::memchr(data, 0, size);
    const size_t list_size =
        nul != nullptr ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - data) : size;
    const std::string list(text, list_size);
    const std::string script_text =
        list_size < size ? std::string(text + list_size + 1, size - list_size - 1) : std::string();

    sim_glove_pose marker;
    marker.t = 99.0;
    std::vector<sim_glove_pose> script = {marker};
    std::string error;
    const bool script_ok = sim_glove_parse_script(script_text, &script, &error);
    if (script_ok) {
        check_script(script);
    } else if (error.empty() || script.size() != 1 || script[0].t != 99.0) {
        __builtin_trap();
    }

    const std::string script_path = fuzz_scratch::file("motion.txt");
    bool names_file = false;
    const std::string rewritten =
        rewrite_items(list, script_path, fuzz_scratch::file("absent.txt"), &names_file);
    if (names_file) {
        fuzz_scratch::write("motion.txt", script_text.data(), script_text.size());
    }
    sim_glove_options options;
    options.packet_hz = -1.0;  // a marker: must survive a failed parse
    error.clear();
    const bool options_ok = sim_glove_parse_settings(rewritten, &options, &error);
    if (names_file) {
        std::remove(script_path.c_str());
    }
    if (!options_ok) {
        if (error.empty() || options.packet_hz != -1.0) {
            __builtin_trap();
        }
        return 0;
    }
    if (!(options.packet_hz > 0.0 && options.packet_hz <= 1000.0) ||
        !(options.flip_rate >= 0.0 && options.flip_rate <= 1.0) ||
        !(options.drop_rate >= 0.0 && options.drop_rate <= 1.0) ||
        (names_file && (!script_ok || !same_poses(options.script, script))) ||
        (!names_file && !options.script.empty())) {
        __builtin_trap();
    }
    drive(options);
    return 0;
}
