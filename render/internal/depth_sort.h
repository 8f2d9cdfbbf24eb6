// The depth sort of the polygon lists: largest key (farthest) first. Only render/ and its
// tests and benchmarks include this.
#pragma once

#include "render/render.h"

namespace hvr::detail {

// Partition-exchange sort of list[lo..hi] by key, largest first. Its exact steps fix the
// order of equal keys, and with it which of two coincident polygons is drawn last.
// Entries outside lo..hi are neither read past list[hi] nor written.
void sort_range(SORT_ENTRY* list, int lo, int hi);

}  // namespace hvr::detail
