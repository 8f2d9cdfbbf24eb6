/// \file
/// The Linux side of the emulated PC: the options every program accepts, the window or
/// headless display, keyboard, mouse and scripted keys. Each program calls host_init first.
#pragma once

#include <string>

#include "host/glasses_mode.h"

namespace hvr {

/// Where the pictures go (--window, --headless, or neither).
enum class display_choice {
    automatic,  ///< a window when a display is present, else headless
    window,     ///< a window; headless with a message when none can be opened
    headless,   ///< no window
};

/// The platform configuration, filled once by host_init from the command line.
struct host_config {
    display_choice display = display_choice::automatic;  ///< --window or --headless
    int scale = 3;                                       ///< window size: 320 x 240 times this
    bool fullscreen = false;                             ///< start the window in full screen
    std::string snapshots_dir;  ///< headless: write each shown page here (empty: none)
    int every = 1;              ///< with snapshots_dir: only every Nth frame
    std::string keys;           ///< key script text (an \@FILE argument is read in)
    std::string keys_error;     ///< why the --keys script file could not be read (empty: it could)
    std::string font_file;      ///< 8 x 8 PSF font in place of the built-in one
    std::string tracker;        ///< head-tracker source
    std::string glove;          ///< glove link
    std::string serial;         ///< serial device path
    double time_scale = 1.0;    ///< PC time runs this many times faster (tests)
    std::string capture_dir;    ///< window: write what the window shows here (tests)
    /// Virtual shutter glasses: how a program's stereo page pair is shown.
    glasses_mode glasses = glasses_mode::off;
    std::string data_dir;  ///< run in this folder, as if started there (empty: here)
    bool help = false;     ///< --help was given
    bool version = false;  ///< --version was given
};

/// The exit status of a run that lost frames it was asked to write (--snapshots,
/// --capture-window: a folder that cannot be made, frames that cannot be written) where
/// the program would have ended with 0; a program's own failure status stands.
constexpr int frames_lost_status = 4;

/// The configuration in force, valid after host_init.
extern host_config host_settings;

/// Parses the options (reporting unknown ones on standard error), answers --help and
/// --version, attaches the display, input and device backends to the PC, arranges for
/// them to be released at exit and, with --data, changes into that folder last (folders
/// named by other options stay where they were meant). Called first in every program's
/// main; a second call does nothing. Unknown options are reported and ignored; --help and
/// --version print their answer and end the program with status 0; a --keys script that
/// cannot be read or parsed is reported and ends it with status 2. `program_help` is what
/// --help says of the program itself before the options that every program shares: what
/// it does, its keys and its mouse use, one line or more, each ending in a newline
/// (nullptr: nothing of its own).
void host_init(int argc, char** argv, const char* program_name, const char* program_help = nullptr);

/// The folder of the installed hand model (hand.fig and its files), to pass with --data:
/// share/handview-vr beside the bin/ folder of this program when it is there, wherever
/// the installed tree was put, otherwise the folder that this build installs it to.
std::string host_model_dir();

/// Attaches the device backends named by the configuration (tracker, glove, serial).
/// Defined in host/internal/peripherals/attach.cpp; called by host_init.
void host_attach_devices(const host_config& config);

/// True when the display is a window (decided by host_init).
bool host_windowed();

/// The mouse over the window's picture in driver units (x 0..639, y 0..199) and its
/// buttons (bit 0 left, bit 1 right, bit 2 middle). False while no window is open.
bool host_window_mouse(int* x, int* y, int* buttons);

}  // namespace hvr
