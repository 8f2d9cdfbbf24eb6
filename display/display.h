/// \file
/// The display subsystem in one include: the unchained VGA core, lines and the cursor,
/// the fill engines, PCX images and the display glue.
#pragma once

#include "display/fill.h"
#include "display/glue.h"
#include "display/lines.h"
#include "display/pcx.h"
#include "display/vga.h"

namespace hvr {}  // namespace hvr
