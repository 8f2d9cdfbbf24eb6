// Number and field scanning for the PLG, figure and colour-map readers.
#include "files/scan.h"

#include <cstdlib>

namespace hvr {

namespace files_scan {

// Compares characters directly, so neither the locale nor a negative char matters. The terminator
// is not a blank, which is what stops skip_spaces.
bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

const char* skip_spaces(const char* p) {
    while (is_space(*p)) {
        p++;
    }
    return p;
}

int32_t parse_long(const char* p, const char** end) {
    const char* start = p;
    p = skip_spaces(p);
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        p++;
    }
    if (*p < '0' || *p > '9') {
        // Back to before the blanks and sign, so scan_long can tell a missing number from a parsed
        // 0.
        if (end != nullptr) {
            *end = start;
        }
        return 0;
    }
    int64_t v = 0;
    for (; *p >= '0' && *p <= '9'; p++) {
        // Past 2^32 the remaining digits are consumed but not added, so v stays below 2^36. For
        // 99999999999, ten digits give 9999999999, the eleventh is skipped, and the result is
        // INT32_MAX.
        if (v <= INT64_C(0x100000000)) {
            v = v * 10 + (*p - '0');
        }
    }
    if (end != nullptr) {
        *end = p;
    }
    if (negative) {
        v = -v;
    }
    if (v > INT32_MAX) {
        return INT32_MAX;
    }
    if (v < INT32_MIN) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(v);
}

uint16_t parse_word(const char* p) {
    // strtoul is defined for every input (it saturates and negates in unsigned arithmetic).
    return static_cast<uint16_t>(std::strtoul(p, nullptr, 0) & 0xFFFFu);
}

bool scan_match(Cursor* c, const char* pattern) {
    // A cursor that has already failed is not moved; after a mismatch it stays at the offending
    // character.
    for (; c->ok && *pattern != '\0'; pattern++) {
        if (*pattern == ' ') {
            c->p = skip_spaces(c->p);
        } else if (*c->p == *pattern) {
            // The pattern character is not the terminator here, so a match cannot step past the
            // end of the text.
            c->p++;
        } else {
            c->ok = false;
        }
    }
    return c->ok;
}

bool scan_float(Cursor* c, float* v) {
    if (!c->ok) {
        return false;
    }
    char* end = nullptr;
    const float f = std::strtof(c->p, &end);
    if (end == c->p) {
        c->ok = false;
        return false;
    }
    *v = f;
    c->p = end;
    return true;
}

bool scan_long(Cursor* c, int32_t* v) {
    if (!c->ok) {
        return false;
    }
    const char* end = nullptr;
    const int32_t n = parse_long(c->p, &end);
    if (end == c->p) {
        c->ok = false;
        return false;
    }
    *v = n;
    c->p = end;
    return true;
}

bool scan_word(Cursor* c, char* out, size_t cap, size_t* len) {
    if (!c->ok) {
        return false;
    }
    c->p = skip_spaces(c->p);
    size_t n = 0;
    while (c->p[n] != '\0' && !is_space(c->p[n])) {
        // n counts the whole word even after copying stops, so *len >= cap tells the caller it was
        // cut.
        if (n + 1 < cap) {
            out[n] = c->p[n];
        }
        n++;
    }
    if (n == 0) {
        c->ok = false;
        return false;
    }
    // cap must be at least 1. With cap 4, "abcdef" gives "abc" and *len 6.
    out[n + 1 < cap ? n : cap - 1] = '\0';
    *len = n;
    c->p += n;
    return true;
}

}  // namespace files_scan

}  // namespace hvr
