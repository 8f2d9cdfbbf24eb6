// The key-script parser: plain characters, {named keys} with modifiers and counts, pauses.
#include "host/internal/input/key_script.h"

#include <algorithm>
#include <cctype>

#include "pc/key_table.h"

namespace hvr {

// Turns script text into a flat list of key_step values. parse_script walks the text and passes
// each brace group to parse_group, which tries it as a pointer step, then as a pause, and last as
// a key with modifiers and a count. Whatever they produce goes through add_steps, the one place
// that enforces the total. The function that finds a fault writes the message, parse_script
// supplies the position, and the caller's vector is replaced only after the whole script has
// parsed.
static_assert(sizeof(key_step) <= key_script_step_bytes,
              "host/README.md states the memory a key script may take from this size");

namespace {

// The messages in parse_group spell out 600000 and 1000, so a change to either limit must be made
// there too.
constexpr uint32_t max_wait_ms = 600000;
constexpr uint32_t max_repeat = 1000;

// Where the steps of a script go. The script is read twice: the first time the steps are
// only counted (and the count held to its bound), the second time they are stored, into
// a vector reserved at its final size.
struct step_sink {
    std::vector<key_step>* out = nullptr;  // null while counting
    size_t count = 0;
};

bool add_steps(step_sink* sink, const key_step& step, uint32_t n, std::string* error) {
    // Comparing with the room left avoids overflow: count never passes the maximum, so the
    // subtraction cannot wrap. A refused step leaves the count as it was.
    if (n > key_script_max_steps - sink->count) {
        *error = "more than " + std::to_string(key_script_max_steps) +
                 " steps (keys, pauses and pointer steps; {Name N} is N)";
        return false;
    }
    sink->count += n;
    if (sink->out != nullptr) {
        sink->out->insert(sink->out->end(), n, step);
    }
    return true;
}

// Only the text is lowered, so the word must be given in lower case. The cast matters because
// tolower is undefined for negative char values.
bool starts_with_word(std::string_view text, std::string_view word) {
    if (text.size() < word.size()) {
        return false;
    }
    for (size_t i = 0; i < word.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != word[i]) {
            return false;
        }
    }
    return true;
}

bool parse_count(std::string_view text, uint32_t low, uint32_t high, uint32_t* out) {
    // Nine digits reach at most 999999999, which fits in 32 bits, so the sum below cannot
    // overflow. Leading zeros count towards the nine.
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

// The words of a group, split at blanks.
std::vector<std::string_view> split_words(std::string_view text) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        // The last word has no blank after it; find then returns npos and min cuts it to the end
        // of the text. The words are views into the text and must not outlive it.
        const size_t end = std::min(text.find(' ', i), text.size());
        words.push_back(text.substr(i, end - i));
        i = end;
    }
    return words;
}

bool equals_word(std::string_view text, std::string_view word) {
    return text.size() == word.size() && starts_with_word(text, word);
}

// Takes one optional sign and leaves the digits to parse_count, so "-5" gives -5 while "+-5" is
// refused. The bound of 100000 keeps the negation within int32_t.
bool parse_signed(std::string_view text, int32_t low, int32_t high, int32_t* out) {
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    uint32_t magnitude = 0;
    if (!parse_count(text, 0, 100000, &magnitude)) {
        return false;
    }
    const int32_t v = negative ? -static_cast<int32_t>(magnitude) : static_cast<int32_t>(magnitude);
    if (v < low || v > high) {
        return false;
    }
    *out = v;
    return true;
}

// A pointer step ({mouse X Y}, {wheel N}, {button B down|up}, with Shift+ or Ctrl+ before
// "button"). False when the group is no pointer step; *bad set when it is one, written
// wrongly.
bool parse_pointer_group(std::string_view body, key_step* step, bool* bad, std::string* error) {
    pointer_step p;
    std::string_view rest = body;
    for (;;) {
        // The strict size test demands something after the prefix. Prefixes are taken off rest
        // only: for {Shift+F1} this function returns false, and parse_group reads the modifiers
        // again from the untouched body.
        if (rest.size() > 6 && starts_with_word(rest, "shift+")) {
            p.shift = true;
            rest.remove_prefix(6);
        } else if (rest.size() > 5 && starts_with_word(rest, "ctrl+")) {
            p.ctrl = true;
            rest.remove_prefix(5);
        } else {
            break;
        }
    }
    const std::vector<std::string_view> w = split_words(rest);
    if (w.empty()) {
        return false;
    }
    const std::string group = "{" + std::string(body) + "}";
    const bool is_move = equals_word(w[0], "mouse");
    const bool is_wheel = equals_word(w[0], "wheel");
    if (!is_move && !is_wheel && !equals_word(w[0], "button")) {
        return false;  // a key, perhaps with modifiers
    }
    *bad = true;
    // From here on the group is known to be a pointer step, so *bad stays set through the early
    // returns and is cleared only once the step is complete. Returning true with it set stops
    // parse_group from trying the group as a key.
    if ((is_move || is_wheel) && (p.shift || p.ctrl)) {
        *error = "bad pointer step " + group + ": Shift and Ctrl go with {button ...} only";
        return true;
    }
    if (is_move) {
        p.kind = pointer_step::move;
        if (w.size() != 3 || !parse_signed(w[1], 0, 4095, &p.x) ||
            !parse_signed(w[2], 0, 4095, &p.y)) {
            *error = "bad pointer step " + group + ": expected {mouse X Y}, X and Y 0 to 4095";
            return true;
        }
    } else if (is_wheel) {
        p.kind = pointer_step::wheel;
        if (w.size() != 2 || !parse_signed(w[1], -1000, 1000, &p.notches)) {
            *error = "bad pointer step " + group + ": expected {wheel N}, N -1000 to 1000";
            return true;
        }
    } else {
        p.kind = pointer_step::button;
        const bool named = w.size() == 3;
        if (named && equals_word(w[1], "left")) {
            p.bit = pointer_left;
        } else if (named && equals_word(w[1], "right")) {
            p.bit = pointer_right;
        } else if (named && equals_word(w[1], "middle")) {
            p.bit = pointer_middle;
        }
        const bool down = named && equals_word(w[2], "down");
        const bool up = named && equals_word(w[2], "up");
        // With any number of words other than three, named is false, so bit, down and up all stay
        // unset and this one test also catches a wrong word count.
        if (p.bit == 0 || (!down && !up)) {
            *error = "bad pointer step " + group + ": expected {button left|right|middle down|up}";
            return true;
        }
        p.down = down;
    }
    *bad = false;
    step->pointer = p;
    return true;
}

// One {...} group without its braces.
bool parse_group(std::string_view body, step_sink* out, std::string* error) {
    while (!body.empty() && body.front() == ' ') {
        body.remove_prefix(1);
    }
    while (!body.empty() && body.back() == ' ') {
        body.remove_suffix(1);
    }
    {
        key_step step;
        bool bad = false;
        if (parse_pointer_group(body, &step, &bad, error)) {
            return !bad && add_steps(out, step, 1, error);
        }
    }
    // The character after "wait" must be a blank or the end, so a longer name that merely begins
    // with it is still looked up as a key. A bare {wait} has an empty argument, which parse_count
    // refuses.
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
        return add_steps(out, step, 1, error);
    }
    uint32_t repeat = 1;
    const size_t space = body.find(' ');
    // Without a blank, space is npos and substr takes the whole body. {Down 3} splits into the
    // name "Down" and a repeat of 3.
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
    // Takes off one modifier per turn. {Shift++} first yields "Shift" and leaves "+", whose plus
    // sign has nothing after it and so ends the loop as the key.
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
    // Key names come first; only a single character that is no name is looked up as a typed
    // character, and the shift it needs is added to the modifiers written.
    if (scan == 0 && name.size() == 1) {
        uint8_t char_shift = 0;
        if (pc_key_for_char(name[0], &scan, &char_shift)) {
            shift |= char_shift;
        }
    }
    const uint16_t word = scan != 0 ? pc_key_word(scan, shift) : 0;
    // Zero stands for an unknown name as well as for a known key that has no word with these
    // modifiers.
    if (word == 0) {
        *error = "unknown key {" + std::string(body) + "}";
        return false;
    }
    key_step step;
    step.key = word;
    step.shift_state = shift;
    return add_steps(out, step, repeat, error);
}

bool parse_script(std::string_view text, step_sink* out, std::string* error) {
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        // Line breaks between steps type nothing, so a long script can be spread over several
        // lines.
        if (c == '\n' || c == '\r') {
            ++i;
            continue;
        }
        if (c == '{') {
            // A doubled brace types one {. It has to be tested before the search for }, which
            // would otherwise take the second brace as the start of a group's body.
            if (i + 1 < text.size() && text[i + 1] == '{') {
                key_step step;
                uint8_t scan = 0;
                pc_key_for_char('{', &scan, &step.shift_state);
                step.key = pc_key_word(scan, step.shift_state);
                if (!add_steps(out, step, 1, error)) {
                    *error += " at position " + std::to_string(i);
                    return false;
                }
                i += 2;
                continue;
            }
            const size_t close = text.find('}', i + 1);
            if (close == std::string_view::npos) {
                *error = "unclosed { at position " + std::to_string(i);
                return false;
            }
            // For "{Up}" at position 0, close is 3, the body is the two characters "Up", and
            // reading resumes at 4. The first } ends the group, so a body cannot contain one.
            if (!parse_group(text.substr(i + 1, close - i - 1), out, error)) {
                *error += " at position " + std::to_string(i);
                return false;
            }
            i = close + 1;
            continue;
        }
        key_step step;
        uint8_t scan = 0;
        // A } outside a group also arrives here as an ordinary character. The message gives the
        // byte's number, cast to unsigned so that bytes above 127 do not show as negative.
        if (!pc_key_for_char(c, &scan, &step.shift_state)) {
            *error = "no key types character " + std::to_string(static_cast<uint8_t>(c)) +
                     " at position " + std::to_string(i);
            return false;
        }
        step.key = pc_key_word(scan, step.shift_state);
        if (!add_steps(out, step, 1, error)) {
            *error += " at position " + std::to_string(i);
            return false;
        }
        ++i;
    }
    return true;
}

}  // namespace

bool parse_key_script(std::string_view text, std::vector<key_step>* steps, std::string* error) {
    // With out left null this pass stores no steps, so a script that is too long or malformed is
    // refused before memory is reserved for it.
    step_sink counted;
    if (!parse_script(text, &counted, error)) {
        return false;
    }
    std::vector<key_step> out;
    out.reserve(counted.count);
    step_sink stored;
    stored.out = &out;
    parse_script(text, &stored, error);  // the same script again: it parses as it did
    *steps = std::move(out);
    return true;
}

}  // namespace hvr
