// Fuzz target: the input split at NUL bytes is the argument list. Every value a --keys
// option could take as @FILE (any argument starting with '@', and "--keys=@...") is
// pointed into a private scratch folder: at a small script there, or, for a bare '@', at
// a file that is not there, so that no other file is read. The values kept must be in
// range, and the key script taken in is parsed as the host would.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/common/scratch_dir.h"
#include "host/internal/input/key_script.h"
#include "host/internal/options.h"

using namespace hvr;

namespace {

constexpr char script_text[] = "ab{Enter}{wait 20}{Shift+F1}";

std::string& script_path() {
    static std::string path;
    return path;
}

// The argument with an @FILE value pointed into the scratch folder.
std::string neutralise(const std::string& arg) {
    static const std::string keys_inline = "--keys=@";
    std::string head;
    std::string file;
    if (!arg.empty() && arg[0] == '@') {
        file = arg.substr(1);
    } else if (arg.rfind(keys_inline, 0) == 0) {
        head = "--keys=";
        file = arg.substr(keys_inline.size());
    } else {
        return arg;
    }
    return head + "@" + (file.empty() ? fuzz_scratch::file("absent.txt") : script_path());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    script_path() = fuzz_scratch::write("keys.txt", script_text, sizeof script_text - 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args = {"fuzz_options"};
    size_t start = 0;
    for (size_t i = 0; i <= size; ++i) {
        if (i == size || data[i] == 0) {
            if (i < size || i > start) {
                args.push_back(neutralise(
                    std::string(reinterpret_cast<const char*>(data) + start, i - start)));
            }
            start = i + 1;
        }
    }
    std::vector<const char*> argv;
    for (const std::string& a : args) {
        argv.push_back(a.c_str());
    }
    argv.push_back(nullptr);

    host_config config;
    const std::vector<std::string> messages =
        parse_host_options(static_cast<int>(args.size()), argv.data(), &config);
    for (const std::string& m : messages) {
        if (m.empty()) {
            __builtin_trap();
        }
    }
    if (config.scale < 1 || config.scale > 16 || config.every < 1 || config.every > 1000000 ||
        !(config.time_scale >= 0.001 && config.time_scale <= 1000.0)) {
        __builtin_trap();
    }
    std::vector<key_step> steps;
    std::string error;
    parse_key_script(config.keys, &steps, &error);
    return 0;
}
