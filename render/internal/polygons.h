// One object's polygons through the per-polygon steps into a sort list (polygons.cpp):
// what render runs for every object it does not sort as a unit. Only render/ and its
// tests include this.
#pragma once

#include <cstdint>

#include "objects/objects.h"
#include "render/render.h"

namespace hvr::detail {

// The sorting word of the object whose polygons are being processed.
extern uint16_t current_sorting;

// Clears the object's vertices' per-frame fields, then runs its polygons in order through
// the steps, listing each that survives them in list; stops after any polygon that leaves
// the room flag clear (with the room gone already, only the first polygon is processed),
// counting the polygons it did not reach then, and the one in progress if it was refused
// (count_left_out).
void process_object(OBJECT* obj, SORT_ENTRY* list);

}  // namespace hvr::detail
