/// \file
/// How the host shows a program's stereo page pair (--glasses): as the pages come, or
/// composed into one picture for red-cyan glasses or a side-by-side viewer.
#pragma once

#include <optional>
#include <string_view>

namespace hvr {

/// How a stereo page pair is shown.
enum class glasses_mode {
    off,           ///< each page as it is shown (no composing)
    anaglyph,      ///< both eyes in one grey picture for red-cyan glasses
    side_by_side,  ///< left eye's page on the left, right eye's on the right, half width
    cross,         ///< side by side with the eyes swapped, for cross-eyed viewing
};

/// The mode an option word names: "off", "anaglyph", "side-by-side", "cross"; none for
/// any other text.
std::optional<glasses_mode> parse_glasses_mode(std::string_view text);
/// The option word of mode (the inverse of parse_glasses_mode).
const char* glasses_mode_name(glasses_mode mode);

}  // namespace hvr
