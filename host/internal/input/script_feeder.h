// Pacing a key script: the next key is typed only when the previous one has been read
// and the program has since shown a picture or waited (a delay or a wait for a key), so
// a script drives a program frame by frame however fast the machine is. A program that
// reads a key and then neither shows nor waits gets the next one after `stall_ms`.
// Pointer steps are paced like keys but need no reading: the steps after one follow at once.
// They move the live pointer and the PC's mouse driver alike.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "host/internal/input/key_script.h"
#include "pc/backend.h"

namespace hvr {

struct script_feeder {
    std::vector<key_step> steps;
    size_t next = 0;
    bool started = false;   // the program has asked for a key once
    bool key_out = false;   // a typed key not yet read
    bool answered = false;  // shown or waited since the last key was read
    int64_t read_ms = 0;    // when the last key was seen read
    bool pausing = false;
    int64_t pause_end_ms = 0;
    int64_t stall_ms = 1000;
};

// One pump of the program: why it pumps, whether a picture was shown since the last
// call, whether the keyboard buffer still holds a key, and the time. Returns the key to
// type now, if any, or a pointer step to play now; after a pointer step the caller asks
// again at once, since the steps behind it may be due as well.
std::optional<key_step> feed_script(script_feeder* f, pump_reason reason, bool shown,
                                    bool key_pending, int64_t now_ms);

// True when every step has been typed.
bool script_done(const script_feeder& f);

// True when the script has a pointer step: then a headless run has a mouse.
bool script_moves_pointer(const std::vector<key_step>& steps);

// Plays a pointer step of a script on the live pointer (a position taken in a picture of
// width x height pixels) and hands the live pointer's position and buttons to the PC's
// mouse driver, so that a program reading the mouse sees the step as the mouse glove does.
void play_pointer_step(const pointer_step& step, int width, int height);

}  // namespace hvr
