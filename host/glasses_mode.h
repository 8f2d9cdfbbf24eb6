/// \file
/// How the host shows a program's stereo page pair (--glasses): as the pages come, or
/// composed into one picture for red-cyan glasses or a side-by-side viewer.
#pragma once

#include <optional>
#include <string_view>

namespace hvr {

enum class glasses_mode { off, anaglyph, side_by_side, cross };

/// The option's words: "off", "anaglyph", "side-by-side", "cross".
std::optional<glasses_mode> parse_glasses_mode(std::string_view text);
const char* glasses_mode_name(glasses_mode mode);

}  // namespace hvr
