// Command-line options of the host: parsing and validation of each value, and --help.
#include "host/internal/options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "host/internal/input/script_file.h"

namespace hvr {

namespace {

// Turns argv into host_config fields in a single left-to-right pass, and builds the help text from
// the same table. parse_host_options looks each argument up with find_option, works out its value
// and hands it to apply, which checks it and stores it by option name; flags are stored by the
// parser itself. A problem becomes a message and the pass goes on with the next argument. A new
// option therefore needs both a table row and a branch that stores it.
enum class option_kind { flag, text, whole, real, choice };

// The parser acts only on kind flag (no value) and text (an empty value is refused); the checks
// for whole, real and choice are picked by name in apply. value_name is nullptr for flags only,
// since the messages about missing and empty values append it to a string.
struct option_info {
    const char* name;
    option_kind kind;
    const char* value_name;
    const char* help;
};

// Row order is the order of the help text. The limits quoted in the help strings are plain text,
// so a changed range must be changed in apply too.
constexpr option_info options[] = {
    {"--display", option_kind::choice, "auto|window|headless",
     "where the picture goes (auto: a window when there is a display)"},
    {"--scale", option_kind::whole, "N", "window size 320N x 240N (1 to 16, default 3)"},
    {"--fullscreen", option_kind::flag, nullptr, "start the window in full screen"},
    {"--snapshots", option_kind::text, "DIR", "write every page shown as DIR/frame-NNNNN.png"},
    {"--every", option_kind::whole, "N", "with --snapshots, only every Nth frame"},
    {"--keys", option_kind::text, "SCRIPT", "type the keys of SCRIPT (or of file @FILE)"},
    {"--font", option_kind::text, "FILE", "8 x 8 PSF console font instead of the built-in one"},
    {"--tracker", option_kind::text, "SOURCE", "head-tracker source"},
    {"--glove", option_kind::text, "LINK",
     "glove link: ppdev[:PATH], ports, sim[:SETTINGS], mouse[:SETTINGS], none"},
    {"--serial", option_kind::text, "PATH", "serial device of the pointing device"},
    {"--glasses", option_kind::choice, "off|anaglyph|side-by-side|cross",
     "show stereo pages for red-cyan glasses or side by side (default off)"},
    {"--time-scale", option_kind::real, "F", "run the PC's clock F times faster (tests)"},
    {"--capture-window", option_kind::text, "DIR", "write what the window shows (tests)"},
    {"--data", option_kind::text, "DIR", "run in DIR, as if started there (where hand.fig is)"},
    {"--help", option_kind::flag, nullptr, "show this help and exit"},
    {"--version", option_kind::flag, nullptr, "show the version and exit"},
};

// Matches the whole name exactly, with no abbreviations. The result points into the constant
// table, so it stays valid and is not to be freed.
const option_info* find_option(std::string_view name) {
    for (const option_info& o : options) {
        if (name == o.name) {
            return &o;
        }
    }
    return nullptr;
}

// Accepts the text only if all of it is a decimal number within low..high: "12x" stops at the x
// and fails. *out is written on success only, so a refused value leaves the earlier setting. The
// bounds must fit an int, because the result is narrowed to one.
bool parse_whole(const std::string& text, long low, long high, int* out) {
    if (text.empty()) {
        // With no digits strtol returns 0 and leaves end at the terminator, which would pass for a
        // real 0 in a range that includes it.
        return false;
    }
    // strtol sets errno on overflow but never clears it, so a leftover error would reject a good
    // number.
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < low || v > high) {
        return false;
    }
    *out = static_cast<int>(v);
    return true;
}

// Same contract as parse_whole, for fractions; strtod also takes exponents, so "1e2" is 100.
bool parse_real(const std::string& text, double low, double high, double* out) {
    if (text.empty()) {
        return false;
    }
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // strtod accepts "nan", and NaN compares false with both bounds, so the range test alone would
    // let it through.
    if (errno != 0 || *end != '\0' || !std::isfinite(v) || v < low || v > high) {
        return false;
    }
    *out = v;
    return true;
}

// Stores one option's value; returns an empty string or the message for a bad value.
std::string apply(const option_info& o, const std::string& value, host_config* c) {
    // As a std::string, the name is compared by its characters below, not by pointer.
    const std::string name = o.name;
    const std::string bad = "ignoring " + name + " " + value + ": ";
    if (name == "--display") {
        if (value == "auto") {
            c->display = display_choice::automatic;
        } else if (value == "window") {
            c->display = display_choice::window;
        } else if (value == "headless") {
            c->display = display_choice::headless;
        } else {
            return bad + "expected auto, window or headless";
        }
    } else if (name == "--glasses") {
        if (auto mode = parse_glasses_mode(value)) {
            c->glasses = *mode;
        } else {
            return bad + "expected off, anaglyph, side-by-side or cross";
        }
    } else if (name == "--scale") {
        if (!parse_whole(value, 1, 16, &c->scale)) {
            return bad + "expected a whole number from 1 to 16";
        }
    } else if (name == "--every") {
        if (!parse_whole(value, 1, 1000000, &c->every)) {
            return bad + "expected a whole number from 1 to 1000000";
        }
    } else if (name == "--time-scale") {
        if (!parse_real(value, 0.001, 1000.0, &c->time_scale)) {
            return bad + "expected a number from 0.001 to 1000";
        }
    } else if (name == "--snapshots") {
        c->snapshots_dir = value;
    } else if (name == "--keys") {
        // The last --keys counts. A file that cannot be read is no value to ignore: the
        // program would run without its keys, so it ends there (host_read_key_script).
        c->keys_error.clear();
        // "@demo.txt" reads the file demo.txt; anything else is the script itself.
        if (!value.empty() && value[0] == '@') {
            switch (read_script_file(value.substr(1), &c->keys)) {
                case script_file_status::ok:
                    break;
                case script_file_status::unreadable:
                    c->keys_error = "--keys " + value + ": cannot read the script file";
                    break;
                case script_file_status::too_large:
                    c->keys_error = "--keys " + value + ": the script file is larger than " +
                                    script_file_limit_text;
                    break;
            }
        } else {
            c->keys = value;
        }
    } else if (name == "--font") {
        c->font_file = value;
    } else if (name == "--tracker") {
        c->tracker = value;
    } else if (name == "--glove") {
        c->glove = value;
    } else if (name == "--serial") {
        c->serial = value;
    } else if (name == "--capture-window") {
        c->capture_dir = value;
    } else if (name == "--data") {
        c->data_dir = value;
    }
    // Also reached when a key script could not be read: that error is left in keys_error and not
    // returned as a message.
    return {};
}

}  // namespace

// Messages come out in argument order. When a plain value option is repeated, the last valid value
// wins: "--scale 4 --scale 99" keeps 4 and reports 99.
std::vector<std::string> parse_host_options(int argc, const char* const* argv,
                                            host_config* config) {
    std::vector<std::string> messages;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i] != nullptr ? argv[i] : "";
        std::string name = arg;
        std::string value;
        bool inline_value = false;
        const size_t eq = arg.find('=');
        // Only the first '=' splits, so "--keys=a=b" gives the value "a=b". "--keys=" counts as an
        // inline empty value and does not swallow the next argument.
        if (arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            inline_value = true;
        }
        const option_info* o = find_option(name);
        // Only this argument is skipped; a value following an unknown option is then looked up,
        // and reported, on its own.
        if (o == nullptr) {
            messages.push_back("ignoring unknown argument " + arg);
            continue;
        }
        if (o->kind == option_kind::flag) {
            if (inline_value) {
                messages.push_back("ignoring " + arg + ": " + name + " takes no value");
                continue;
            }
            if (name == "--fullscreen") {
                config->fullscreen = true;
            } else if (name == "--help") {
                config->help = true;
            } else if (name == "--version") {
                config->version = true;
            }
            continue;
        }
        if (!inline_value) {
            if (i + 1 >= argc || argv[i + 1] == nullptr) {
                messages.push_back("ignoring " + name + ": missing value " + o->value_name);
                continue;
            }
            // The next argument is taken whatever it looks like, so "--keys --help" types
            // "--help"; advancing i keeps it from being parsed again as an option.
            value = argv[++i];
        }
        // An empty path, script or source would silently stand for "not given".
        if (o->kind == option_kind::text && value.empty()) {
            messages.push_back("ignoring " + name + ": empty value " + o->value_name);
            continue;
        }
        std::string message = apply(*o, value, config);
        if (!message.empty()) {
            messages.push_back(std::move(message));
        }
    }
    return messages;
}

// A null program_name becomes "program", and a null or empty program_help drops its paragraph.
std::string host_usage(const char* program_name, const char* program_help) {
    std::string text = "usage: ";
    text += program_name != nullptr ? program_name : "program";
    text += " [options]\n\n";
    if (program_help != nullptr && *program_help != '\0') {
        text += program_help;
        // Ends the program's text with a newline if it lacks one, so that the newline added next
        // makes a blank line.
        if (text.back() != '\n') {
            text += '\n';
        }
        text += '\n';
    }
    text +=
        "Options (every program of the toolkit takes these; they set up the PC it runs on,\n"
        "and the program itself takes no arguments):\n";
    for (const option_info& o : options) {
        std::string left = std::string("  ") + o.name;
        if (o.value_name != nullptr) {
            left += std::string(" ") + o.value_name;
        }
        // Help starts at column 32: "  --scale N" is 11 characters and gets 21 spaces. The
        // --display entry is exactly 32 long, so it takes the other branch, where two spaces keep
        // it apart from its help.
        if (left.size() < 32) {
            left.append(32 - left.size(), ' ');
        } else {
            left += "  ";
        }
        text += left + o.help + "\n";
    }
    // The glove values here are literals; changing the mouse_glove_ constants means changing this
    // text as well.
    text +=
        "\nKey scripts: plain characters, {Enter}, {Esc}, {F1}..{F12}, {Left}, {Shift+F1},\n"
        "{wait 500} (next key half a second later), pointer steps {mouse X Y}, {wheel N},\n"
        "{button left|right|middle down|up} (the PC's mouse and the mouse glove's pointer;\n"
        "a script with one gives a headless run a mouse); see host/README.md.\n"
        "\nThe mouse glove (--glove mouse) follows the pointer:\n"
        "  pointer over the picture   x and y (centre 0; the picture spans -128 to 127)\n"
        "  wheel                      z, 4 a notch (towards you: nearer)\n"
        "  left button                fingers curled (fingers 0xFF)\n"
        "  right button               wrist rolled (rot 6)\n"
        "  middle button, Ctrl+click  keypad key 0x02: glovetrack's square freezes\n"
        "  Shift+click                keypad key 0x82\n";
    return text;
}

}  // namespace hvr
