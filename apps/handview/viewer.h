// handview's program state and operations, in one module so that tests can drive them.
#pragma once

#include <cstdint>

#include "objects/objects.h"
#include "render/view.h"
#include "segments/segments.h"

namespace handview {

using namespace hvr;

inline constexpr int hand_slot_count = 14;

extern VIEW our_view;
extern VIEW* current_view;
extern OBJLIST* objlist;
extern SEGMENT* hand_segment;
extern SEGMENT* hand_array[hand_slot_count];
extern int16_t execution;
extern int16_t redraw;
extern int16_t visual_page;
extern int16_t shifted;
extern uint8_t tiltmiddle, panmiddle, tiltcurrent, pancurrent;
extern int32_t center_x, center_y, center_z, center_d;
extern int32_t latitude, longitude, center_roll;

// Start values of the camera: the toolkit's standard camera (set_default_camera).
void init_view();
// Whole program: start-up, main loop, shut-down; returns the exit status.
int viewer_main(int argc, char** argv);
void main_loop();
// One pass of the main loop (key, redraw, tilt channel, pan channel).
void main_loop_pass();
void polar_compute();
void process_tilt(uint8_t reading);
void process_pan(uint8_t reading);
void handle_key(uint16_t key);
void new_display();
void load_hand();
void closeall();

// What the main loop calls for a key, for a pending redraw and at the end of every pass.
// handview's own are below; a viewer built on this one (the stereo viewer) puts its own
// in place before viewer_main.
struct viewer_operations {
    void (*key)(uint16_t key) = handle_key;
    void (*display)() = new_display;
    void (*pass_end)() = nullptr;
};
extern viewer_operations viewer_ops;

// For the viewers built on this one: the current camera moved `offset` world units
// sideways along its own x axis (an eye of a stereo pair), its factors computed.
VIEW sideways_view(int32_t offset);
// For the viewers built on this one: goes to the folder of hand.fig, looked for here (the
// current folder, or --data's), then in the installed model's folder, then in
// `fallback_dir`. False, after one line on standard error naming `program`, when none has it.
bool enter_hand_folder(const char* program, const char* fallback_dir);

}  // namespace handview
