/// \file
/// Model files: PLG object files (load_plg, save_plg and the load settings), figure files
/// (readseg, writeseg and the reader settings) and the colour-map files figures name.
///
/// Streams are opened and closed by the caller; the figure reader itself opens the PLG and
/// colour-map files that a figure names, relative to the current directory.
#pragma once

#include <cstdint>
#include <cstdio>

#include "objects/objects.h"
#include "segments/segments.h"

// ---- PLG object files ----------------------------------------------------------------

namespace hvr {

// Results of the last load_plg (load_err).
inline constexpr int16_t PLG_OK = 0;               ///< the object loaded
inline constexpr int16_t PLG_ERR_HEADER = -1;      ///< header with fewer than three fields
inline constexpr int16_t PLG_ERR_CREATE = -2;      ///< object not created (memory, bad count)
inline constexpr int16_t PLG_ERR_VERTEX_EOF = -4;  ///< stream ended inside the vertex lines
inline constexpr int16_t PLG_ERR_VERTEX = -5;      ///< vertex line with fewer than three numbers
inline constexpr int16_t PLG_ERR_POLY_EOF = -6;    ///< stream ended inside the polygon lines
inline constexpr int16_t PLG_ERR_NO_COUNT = -8;    ///< polygon line without a corner count
inline constexpr int16_t PLG_ERR_POLY = -9;  ///< polygon not created, or too few vertex numbers
/// A polygon names a vertex number outside 0 to nverts - 1: the whole object is rejected.
inline constexpr int16_t PLG_ERR_BAD_VERTEX = -10;
/// Result of the last load_plg that read a header: PLG_OK or one of the PLG_ERR_... codes.
/// Start value 0.
extern int16_t load_err;

/// Longest line the reader takes in one piece; a longer line is read as several lines.
inline constexpr int PLG_LINE_MAX = 999;
/// Longest object name kept from a header (a longer name is cut to this length).
inline constexpr int PLG_NAME_MAX = 99;

/// Reads one object from in and leaves the stream after its last polygon line. Returns
/// none with load_err set on failure; at the end of the stream before any header it returns
/// none and leaves load_err unchanged.
OBJECT* load_plg(FILE* in);
/// Writes obj (its world coordinates) in PLG form: header, vertex lines, polygon lines.
/// Returns 0; write errors are not reported.
int save_plg(const OBJECT* obj, FILE* out);

/// Scale of the next loads: each vertex coordinate is multiplied by it before the offset is
/// added (start 1, 1, 1). Kept until set again; the figure reader sets it per PLG file.
void set_loadplg_scale(float x, float y, float z);
/// Offset of the next loads in world units, added to each scaled coordinate with 32-bit
/// wrapping (start 0, 0, 0). Kept until set again.
void set_loadplg_offset(int32_t x, int32_t y, int32_t z);
/// Depth-sort word (SORT_... bits) given to each object loaded next (start 0). Kept until
/// set again.
void set_loadplg_depthsort(uint16_t type);
/// Colour map of the next loads, msize entries (none: no map). The map stays the caller's;
/// only colours with bit 15 set are looked up in it: index colour & 0x7FFF gives the map's
/// entry, and an index beyond the map gives the index itself.
void set_loadplg_colormap(const uint16_t* map, int16_t msize);

/// Cuts buff in place at its first line feed, '#' or '*'.
void strip_comment(char* buff);

// ---- Colour-map files ----------------------------------------------------------------

inline constexpr int COLORMAP_MAX = 1000;     ///< entries a figure's colour map holds
inline constexpr int COLORMAP_LINE_MAX = 99;  ///< longer lines are read in pieces
/// Reads one entry per line (hex with 0x, octal with a leading 0, else decimal; low 16
/// bits; 0 for a line not starting with a number) into map, at most max entries. Returns
/// the number of entries read.
int read_colormap(FILE* in, uint16_t* map, int max);

// ---- Figure files --------------------------------------------------------------------

// Figure reader errors (readseg_err).
inline constexpr int16_t FIG_ERR_FILE = -1;     ///< no file name, name too long, not opened
inline constexpr int16_t FIG_ERR_LOAD = -2;     ///< the PLG file did not load (see load_err)
inline constexpr int16_t FIG_ERR_NAME = -3;     ///< name statement without '='
inline constexpr int16_t FIG_ERR_NESTING = -4;  ///< braces nested deeper than FIGURE_MAX_DEPTH
/// Last error met by the figure reader (a FIG_ERR_... code), 0 at start; readseg never
/// resets it, so clear it before a read to learn about that read.
extern int16_t readseg_err;

/// Deepest nesting of segments a figure may use below the segment readseg creates; a '{'
/// that would go deeper is an error and everything up to its matching '}' is skipped.
inline constexpr int FIGURE_MAX_DEPTH = 64;
inline constexpr int FIGURE_STATEMENT_MAX = 255;  ///< longer statements are cut
inline constexpr int FIGURE_PLGNAME_MAX = 99;     ///< longer PLG file names are rejected
inline constexpr int FIGURE_MAPNAME_MAX = 51;     ///< longer map file names are rejected

/// Creates a segment under parent (a root for none), reads its statements and child
/// segments from in up to its closing '}' or the end of the stream, and returns it; none
/// only when the segment cannot be created.
SEGMENT* readseg(FILE* in, SEGMENT* parent);
/// The object list that readseg adds each loaded object to (none: the objects are only
/// attached to their segments). Kept until set again.
void set_readseg_objlist(OBJLIST* list);
/// The table of count segment slots that "segnum = n;" statements fill (slot n, 0 to
/// count - 1; other numbers are ignored); none for no table. The table stays the caller's.
void set_readseg_seglist(SEGMENT** slots, int16_t count);

/// Writes seg and its subtree in figure form at nesting level level (tabs per line).
/// Returns 0; write errors are not reported.
int writeseg(FILE* out, const SEGMENT* seg, int level);

/// writeseg with two additions for programs that make figures: a "segnum = n;" statement
/// for every slot that holds a segment, and a map file named on every plgfile statement.
struct FIGURE_EXTRAS {
    SEGMENT* const* slots{nullptr};  ///< segment slots to name, or none
    int nslots{0};                   ///< entries in slots
    const char* map{nullptr};        ///< map file named on every plgfile statement, or none
};
/// writeseg with the additions of extras (none: exactly writeseg). Returns 0; write errors
/// are not reported.
int write_figure(FILE* out, const SEGMENT* seg, int level, const FIGURE_EXTRAS* extras);

}  // namespace hvr
