// Key code names of the browser to HID usages: letters, digits, F keys by pattern, the
// rest by table.
#include "host/internal/input/dom_keys.h"

namespace hvr {

namespace {

// Turns a key name into a number by testing the regular families by length and prefix, then
// scanning the table for an exact, case-sensitive match; a name that fits neither gives 0.
struct named_usage {
    std::string_view name;
    int usage;
};

// The keypad digits and decimal point have usages here, but the scan table in hid_keys.cpp holds 0
// for them, so they type nothing.
constexpr named_usage named[] = {
    {"Enter", 40},
    {"Escape", 41},
    {"Backspace", 42},
    {"Tab", 43},
    {"Space", 44},
    {"Minus", 45},
    {"Equal", 46},
    {"BracketLeft", 47},
    {"BracketRight", 48},
    {"Backslash", 49},
    {"Semicolon", 51},
    {"Quote", 52},
    {"Backquote", 53},
    {"Comma", 54},
    {"Period", 55},
    {"Slash", 56},
    {"Insert", 73},
    {"Home", 74},
    {"PageUp", 75},
    {"Delete", 76},
    {"End", 77},
    {"PageDown", 78},
    {"ArrowRight", 79},
    {"ArrowLeft", 80},
    {"ArrowDown", 81},
    {"ArrowUp", 82},
    {"NumpadDivide", 84},
    {"NumpadMultiply", 85},
    {"NumpadSubtract", 86},
    {"NumpadAdd", 87},
    {"NumpadEnter", 88},
    {"Numpad1", 89},
    {"Numpad2", 90},
    {"Numpad3", 91},
    {"Numpad4", 92},
    {"Numpad5", 93},
    {"Numpad6", 94},
    {"Numpad7", 95},
    {"Numpad8", 96},
    {"Numpad9", 97},
    {"Numpad0", 98},
    {"NumpadDecimal", 99},
};

bool starts_with(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

}  // namespace

int hid_usage_from_dom_code(std::string_view code) {
    if (code.size() == 4 && starts_with(code, "Key") && code[3] >= 'A' && code[3] <= 'Z') {
        return 4 + (code[3] - 'A');
    }
    if (code.size() == 6 && starts_with(code, "Digit") && code[5] >= '0' && code[5] <= '9') {
        // HID places 0 after 9: Digit1 is 30, Digit9 is 38 and Digit0 is 39.
        return code[5] == '0' ? 39 : 30 + (code[5] - '1');
    }
    // F5 gives 57 + 5 = 62 and F12 gives 69; F0 and F13 give 0. A short name such as "Fn" ends
    // here too, which loses nothing because no table entry starts with F.
    if (starts_with(code, "F") && (code.size() == 2 || code.size() == 3)) {
        int n = 0;
        for (char c : code.substr(1)) {
            if (c < '0' || c > '9') {
                return 0;
            }
            n = n * 10 + (c - '0');
        }
        return n >= 1 && n <= 12 ? 57 + n : 0;
    }
    for (const named_usage& e : named) {
        if (e.name == code) {
            return e.usage;
        }
    }
    return 0;
}

}  // namespace hvr
