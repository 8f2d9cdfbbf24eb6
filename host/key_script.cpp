// The key-script parser: plain characters, {named keys} with modifiers and counts, pauses.
#include "host/key_script.h"

#include <cctype>

#include "host/pc_keys.h"

namespace {

// Turns a key script into key_step records, each a key with its shift state or a pause.
// parse_key_script walks the text from left to right, makes a step of each plain character and
// hands what stands between braces to parse_group, which adds one pause or one or more copies of a
// key. The steps gather in a local list that replaces the caller's only after the whole text has
// parsed, so a bad script leaves *steps as it was. For a bad group, parse_group writes the message
// and parse_key_script appends the position.
constexpr uint32_t max_wait_ms = 600000;
constexpr uint32_t max_repeat = 1000;

// Only text is lowered, so word must be given in lower case. This is a prefix test: callers check
// the length as well, or "shifty" would pass for "shift".
bool starts_with_word(std::string_view text, std::string_view word) {
    if (text.size() < word.size()) {
        return false;
    }
    for (size_t i = 0; i < word.size(); ++i) {
        // The cast matters: tolower is undefined for negative values, which a plain char above
        // 0x7F can have.
        if (std::tolower(static_cast<unsigned char>(text[i])) != word[i]) {
            return false;
        }
    }
    return true;
}

// Digits only, no sign or spaces. The limit of nine characters keeps v at or below 999999999, so
// the sum cannot overflow 32 bits; leading zeros count towards it. *out is written only on
// success.
bool parse_count(std::string_view text, uint32_t low, uint32_t high, uint32_t* out) {
    if (text.empty() || text.size() > 9) {
        return false;
    }
    uint32_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        v = v * 10 + static_cast<uint32_t>(c - '0');
    }
    if (v < low || v > high) {
        return false;
    }
    *out = v;
    return true;
}

// One {...} group without its braces.
bool parse_group(std::string_view body, std::vector<key_step>* out, std::string* error) {
    while (!body.empty() && body.front() == ' ') {
        body.remove_prefix(1);
    }
    // Without this, {F1 } would seem to have a count, an empty one, and be refused.
    while (!body.empty() && body.back() == ' ') {
        body.remove_suffix(1);
    }
    // The size test comes first so that body[4] is read only when it exists. A bare {wait} also
    // enters here, and its empty argument is reported as a bad pause.
    if (starts_with_word(body, "wait") && (body.size() == 4 || body[4] == ' ')) {
        std::string_view arg = body.substr(4);
        while (!arg.empty() && arg.front() == ' ') {
            arg.remove_prefix(1);
        }
        uint32_t ms = 0;
        if (!parse_count(arg, 0, max_wait_ms, &ms)) {
            *error = "bad pause {" + std::string(body) + "}: expected {wait MS}, MS up to 600000";
            return false;
        }
        key_step step;
        step.wait_ms = ms;
        out->push_back(step);
        return true;
    }
    uint32_t repeat = 1;
    // A space ends the key name: "F1 3" gives F1 and a count of 3. Without a space, find returns
    // npos and substr takes the whole body.
    const size_t space = body.find(' ');
    std::string_view name = body.substr(0, space);
    if (space != std::string_view::npos) {
        std::string_view count = body.substr(space + 1);
        while (!count.empty() && count.front() == ' ') {
            count.remove_prefix(1);
        }
        if (!parse_count(count, 1, max_repeat, &repeat)) {
            *error = "bad count in {" + std::string(body) + "}: expected 1 to 1000";
            return false;
        }
    }
    uint8_t shift = 0;
    // Each round takes one modifier off the front: Ctrl+Shift+F1 becomes Shift+F1, then F1, which
    // has no plus and ends the loop. Naming a modifier twice does no harm, as the bits are ORed.
    for (;;) {
        const size_t plus = name.find('+');
        if (plus == std::string_view::npos || plus + 1 >= name.size()) {
            break;  // a trailing + is the key name itself ({+}, {Shift++})
        }
        const std::string_view modifier = name.substr(0, plus);
        if (modifier.size() == 5 && starts_with_word(modifier, "shift")) {
            shift |= shift_left;
        } else if (modifier.size() == 4 && starts_with_word(modifier, "ctrl")) {
            shift |= shift_ctrl;
        } else if (modifier.size() == 3 && starts_with_word(modifier, "alt")) {
            shift |= shift_alt;
        } else {
            *error = "unknown modifier " + std::string(modifier) + " in {" + std::string(body) +
                     "}: expected Shift, Ctrl or Alt";
            return false;
        }
        name.remove_prefix(plus + 1);
    }
    uint8_t scan = pc_key_by_name(name);
    // Key names are tried first; only a single character that is no name is looked up as a typed
    // character. The shift it needs is added to the modifiers written in the group.
    if (scan == 0 && name.size() == 1) {
        uint8_t char_shift = 0;
        if (pc_key_for_char(name[0], &scan, &char_shift)) {
            shift |= char_shift;
        }
    }
    const uint16_t word = scan != 0 ? pc_key_word(scan, shift) : 0;
    if (word == 0) {
        *error = "unknown key {" + std::string(body) + "}";
        return false;
    }
    for (uint32_t i = 0; i < repeat; ++i) {
        key_step step;
        step.key = word;
        step.shift_state = shift;
        out->push_back(step);
    }
    return true;
}

}  // namespace

bool parse_key_script(std::string_view text, std::vector<key_step>* steps, std::string* error) {
    std::vector<key_step> out;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        // Line breaks type nothing, so a long script can be spread over lines; the Enter key is
        // written {Enter}.
        if (c == '\n' || c == '\r') {
            ++i;
            continue;
        }
        if (c == '{') {
            // A doubled brace types one {. This must be tested before the search for }, which
            // would take the second brace as part of a group.
            if (i + 1 < text.size() && text[i + 1] == '{') {
                key_step step;
                uint8_t scan = 0;
                pc_key_for_char('{', &scan, &step.shift_state);
                step.key = pc_key_word(scan, step.shift_state);
                out.push_back(step);
                i += 2;
                continue;
            }
            const size_t close = text.find('}', i + 1);
            if (close == std::string_view::npos) {
                *error = "unclosed { at position " + std::to_string(i);
                return false;
            }
            // The first } ends the group. For {F1} at position 0, close is 3 and the length 3 - 0
            // - 1 = 2 leaves "F1".
            if (!parse_group(text.substr(i + 1, close - i - 1), &out, error)) {
                *error += " at position " + std::to_string(i);
                return false;
            }
            i = close + 1;
            continue;
        }
        key_step step;
        uint8_t scan = 0;
        if (!pc_key_for_char(c, &scan, &step.shift_state)) {
            *error = "no key types character " + std::to_string(static_cast<uint8_t>(c)) +
                     " at position " + std::to_string(i);
            return false;
        }
        step.key = pc_key_word(scan, step.shift_state);
        out.push_back(step);
        ++i;
    }
    *steps = std::move(out);
    return true;
}
