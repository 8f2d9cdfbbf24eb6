/// \file
/// The toolkit in one include: the fixed-point 3-D kernel, the emulated PC it draws on and
/// the Linux host that shows it. Everything is in the namespace hvr.
///
/// - math/fixed.h      number formats (unit fractions 2^29, angles in degrees x 65536,
///   16.16 zoom) and the exact integer helpers
/// - math/matrix.h     4 x 3 fixed-point matrices: rotations, translations, products
/// - math/tables.h     the sine, clip and square-root tables; isine and icosine
/// - objects/objects.h OBJECT, POLY, VERTEX, OBJLIST: building, moving and listing objects
/// - objects/picking.h pointing at objects in space, highlighting, copying
/// - segments/segments.h the segment hierarchy: jointed figures and their joint angles
/// - files/files.h     PLG object files, figure files and colour maps, read and written
/// - colour/colour.h   the 16-bit colour word, hues and shade ramps, the palette
/// - colour/lighting.h the cosine of a polygon with the light
/// - render/view.h     VIEW, the camera record, its screen factors, the standard camera
/// - render/render.h   setup_render and its capacity, render (one frame), the polygon records
/// - render/hooks.h    the calls render makes into the display and colour code
/// - render/pick.h     the polygon under a screen point in the last frame
/// - display/display.h the unchained VGA pages, the fill engines, lines, cursor, PCX files
///   and the glue (enter_graphics, clear_display, ...)
/// - ui/popup.h        pop-up texts, messages, menus and prompts
/// - ui/mouse.h        the polled mouse pointer
/// - devices/devices.h the glove driver, the stereo glasses and the serial pointer
/// - pc/pc.h           the emulated PC: ports, video memory, BIOS keyboard, timer, mouse
/// - pc/bios_keys.h    names for the BIOS key codes (BIOS_KEY_LEFT, BIOS_KEY_ESC, ...)
/// - host/host.h       host_init and the options every program takes (window or headless)
///
/// Not brought in here: glove/glove.h, the glove utilities' own driver, whose names are
/// those of the kernel's driver in hvr::utility_glove; pc/bgi.h, the 640 x 480 BGI
/// graphics of the utilities; pc/backend.h, for writing a host of one's own.
#pragma once

/// \mainpage
/// The reference of every call in the installed headers (include/handview-vr/). hvr.h, under
/// Files, lists what each header holds; the kernel's units are those of math/fixed.h: world
/// units for coordinates, angles in degrees x 65536, unit fractions with 2^29 = 1.0 and
/// 16.16 zoom and aspect factors. Screen positions are pixels of the 320 x 200 page.

/// \namespace hvr
/// The toolkit: the fixed-point kernel, the emulated PC and its Linux host.

/// \namespace hvr::utility_glove
/// The glove utilities' own glove driver (glove/glove.h).

#include "colour/colour.h"
#include "colour/lighting.h"
#include "devices/devices.h"
#include "display/display.h"
#include "files/files.h"
#include "host/host.h"
#include "math/fixed.h"
#include "math/matrix.h"
#include "math/tables.h"
#include "objects/objects.h"
#include "objects/picking.h"
#include "pc/bios_keys.h"
#include "pc/pc.h"
#include "render/hooks.h"
#include "render/pick.h"
#include "render/render.h"
#include "render/view.h"
#include "segments/segments.h"
#include "ui/mouse.h"
#include "ui/popup.h"
