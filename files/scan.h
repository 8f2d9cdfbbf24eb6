/// \file
/// Number and field scanning shared by the file readers (internal to files/): the
/// conversions of atoi, atol, strtoul and the sscanf patterns, written so that no input
/// value can overflow or read past its string.
#pragma once

#include <cstddef>
#include <cstdint>

namespace hvr {

namespace files_scan {

/// True for the six blanks of isspace in the C locale: space, tab, line feed, carriage
/// return, vertical tab and form feed.
bool is_space(char c);
/// The first character of p that is not a blank (the terminator at the latest).
const char* skip_spaces(const char* p);

/// Optional blanks, optional sign, decimal digits; the rest is ignored. Saturates at the
/// ends of the 32-bit range (as a 32-bit strtol does). *end (if given) is after the digits,
/// or p when there are none; a missing number gives 0.
int32_t parse_long(const char* p, const char** end);

/// Unsigned number with base prefix: 0x or 0X hexadecimal, leading 0 octal, else decimal,
/// as strtoul with base 0; returns its low 16 bits, 0 when there is no number.
uint16_t parse_word(const char* p);

/// Cursor over a statement for sscanf-like patterns: scan_match follows a literal pattern in
/// which a blank matches any white space (also none) and every other character must match
/// exactly; the value readers skip white space first, as the conversions of sscanf do.
/// Once a step fails every later step fails too.
struct Cursor {
    const char* p{nullptr};  ///< the next character to read
    bool ok{true};           ///< false once a step has failed
};

/// Follows pattern from the cursor; false (and the cursor failed) at the first mismatch.
bool scan_match(Cursor* c, const char* pattern);
/// Reads a number as strtof does into *v; false, *v untouched, when there is none.
bool scan_float(Cursor* c, float* v);
/// Reads a decimal number as parse_long does into *v; false, *v untouched, when there is none.
bool scan_long(Cursor* c, int32_t* v);
/// A word of non-blank characters: copies at most cap - 1 characters into out (terminated)
/// and stores its full length in *len; false, outputs untouched, when no word follows.
bool scan_word(Cursor* c, char* out, size_t cap, size_t* len);

}  // namespace files_scan

}  // namespace hvr
