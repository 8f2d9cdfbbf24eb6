// The figure reader: readseg's brace-structured statement parser and the statements that
// name, place, limit, number and load the object of each segment.
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "files/files.h"
#include "files/scan.h"
#include "math/fixed.h"

namespace hvr {

// Turns the text of a figure into a tree of segments. read_segment collects characters up to each
// ';' into one statement and hands it to interpret, which picks a handler by its first letters; a
// '{' recurses into a child segment. The object list, slot table and colour map sit in one shared
// reader object, so the two set_ calls must come before readseg. A failed statement only leaves
// its code in readseg_err and reading goes on, so a later error replaces an earlier one.
int16_t readseg_err = 0;

namespace {

using files_scan::Cursor;
using files_scan::scan_float;
using files_scan::scan_long;
using files_scan::scan_match;
using files_scan::scan_word;

struct ReaderSettings {
    OBJLIST* objlist{nullptr};
    SEGMENT** slots{nullptr};
    int16_t nslots{0};
    // Shared by every plgfile statement; the PLG loader reads it by reference.
    uint16_t cmap[COLORMAP_MAX]{};
    int16_t mapsize{0};
};
ReaderSettings reader;

// Only s is folded, so keyword must be given in lower case. If s is shorter than keyword, its
// terminating zero differs from the keyword's letter and ends the loop.
bool starts_with_ignoring_case(const char* s, const char* keyword) {
    for (; *keyword != '\0'; s++, keyword++) {
        if (std::tolower(static_cast<unsigned char>(*s)) != *keyword) {
            return false;
        }
    }
    return true;
}

// Degrees to degrees x 65536, truncated toward zero (saturating).
int32_t degrees_to_angle(double degrees) {
    // 90.5 degrees gives 5931008.
    return trunc_to_int32(degrees * 65536.0);
}

// "plgfile = %s scale %f,%f,%f shift %ld,%ld,%ld sort %d map %s"
void plgfile_statement(SEGMENT* seg, const char* s) {
    // Both buffers can hold a whole statement, so an overlong name is still uncut when its length
    // is checked below.
    char file[FIGURE_STATEMENT_MAX + 1];
    char map[FIGURE_STATEMENT_MAX + 1];
    size_t file_len = 0;
    size_t map_len = 0;
    float scale[3]{1.0f, 1.0f, 1.0f};
    int32_t shift[3]{};
    int32_t sort = 0;

    Cursor c{s};
    scan_match(&c, "plgfile =");
    if (!scan_word(&c, file, sizeof file, &file_len)) {
        readseg_err = FIG_ERR_FILE;
        return;
    }
    // Each step reads only while every step before it matched, as sscanf does.
    scan_match(&c, " scale");
    // Values not reached keep their defaults: "scale 2,3" gives 2, 3, 1 and no shift. The clauses
    // must therefore come in this order, and a map is read only after scale, shift and sort.
    scan_float(&c, &scale[0]);
    scan_match(&c, ",");
    scan_float(&c, &scale[1]);
    scan_match(&c, ",");
    scan_float(&c, &scale[2]);
    scan_match(&c, " shift");
    scan_long(&c, &shift[0]);
    scan_match(&c, ",");
    scan_long(&c, &shift[1]);
    scan_match(&c, ",");
    scan_long(&c, &shift[2]);
    scan_match(&c, " sort");
    scan_long(&c, &sort);
    scan_match(&c, " map");
    const bool have_map = scan_word(&c, map, sizeof map, &map_len);

    // Names longer than the reader's name buffers are refused rather than cut, so that
    // they can never open some other file.
    if (file_len > static_cast<size_t>(FIGURE_PLGNAME_MAX) ||
        (have_map && map_len > static_cast<size_t>(FIGURE_MAPNAME_MAX))) {
        readseg_err = FIG_ERR_FILE;
        return;
    }

    // Cleared first so that a statement without a map does not reuse the entries of the one
    // before.
    reader.mapsize = 0;
    if (have_map) {
        FILE* mf = std::fopen(map, "r");
        if (mf == nullptr) {
            readseg_err = FIG_ERR_FILE;
            return;
        }
        reader.mapsize = static_cast<int16_t>(read_colormap(mf, reader.cmap, COLORMAP_MAX));
        std::fclose(mf);
    }

    // load_plg takes no settings as arguments, so all four must be set before the call. They stay
    // in force for later loads, which is why each statement sets every one, defaults included.
    set_loadplg_scale(scale[0], scale[1], scale[2]);
    set_loadplg_offset(shift[0], shift[1], shift[2]);
    set_loadplg_depthsort(static_cast<uint16_t>(sort));
    set_loadplg_colormap(reader.cmap, reader.mapsize);
    // Done before the file is opened, so the segment is given its load details even if opening or
    // loading then fails.
    seg_set_load_info(seg, file, scale[0], scale[1], scale[2], shift[0], shift[1], shift[2]);

    FILE* in = std::fopen(file, "r");
    if (in == nullptr) {
        readseg_err = FIG_ERR_FILE;
        return;
    }
    OBJECT* obj = load_plg(in);
    if (obj == nullptr) {
        // An empty file also ends here, and in that case load_plg leaves load_err as it was.
        readseg_err = FIG_ERR_LOAD;
    } else {
        // Segment and object are linked in both directions.
        seg_setrep(seg, obj);
        set_object_owner(obj, seg);
        if (reader.objlist != nullptr) {
            add_to_objlist(reader.objlist, obj);
        }
    }
    std::fclose(in);
}

// "pos = %ld,%ld,%ld" and "rot = %f,%f,%f": values the statement does not deliver keep
// the segment's current ones; the segment is placed (and clamped) in any case.
void pos_statement(SEGMENT* seg, const char* s) {
    int32_t v[3]{seg->x, seg->y, seg->z};
    Cursor c{s};
    scan_match(&c, "pos =");
    scan_long(&c, &v[0]);
    scan_match(&c, ",");
    scan_long(&c, &v[1]);
    scan_match(&c, ",");
    scan_long(&c, &v[2]);
    abs_move_segment(seg, v[0], v[1], v[2]);
}

void rot_statement(SEGMENT* seg, const char* s) {
    int32_t a[3]{seg->rx, seg->ry, seg->rz};
    float f = 0.0f;
    Cursor c{s};
    scan_match(&c, "rot =");
    // The comma is required only before the second and third angle, and the first mismatch ends
    // the loop: "rot = 90,45" sets 5898240 and 2949120 and keeps the current rz.
    for (int i = 0; i < 3 && (i == 0 || scan_match(&c, ",")) && scan_float(&c, &f); i++) {
        a[i] = degrees_to_angle(f);
    }
    abs_rot_segment(seg, a[0], a[1], a[2]);
}

// minx ... maxrz: the fourth character names the axis, "r" and a fifth one a rotation.
void limit_statement(SEGMENT* seg, const char* s, bool is_max) {
    const char* eq = std::strchr(s, '=');
    if (eq == nullptr) {
        return;
    }
    bool rotation = false;
    // The three letters of "min" or "max" have matched, so s[3] is at worst the terminating zero;
    // s[4] is read only once s[3] is an 'r'.
    int axis_char = std::tolower(static_cast<unsigned char>(s[3]));
    if (axis_char == 'r') {
        rotation = true;
        axis_char = std::tolower(static_cast<unsigned char>(s[4]));
    }
    const char* axes = "xyz";
    // strchr would find the string's own terminator for a zero character, so zero is ruled out
    // first.
    const char* a = axis_char != 0 ? std::strchr(axes, axis_char) : nullptr;
    if (a == nullptr) {
        return;
    }
    // Limits lie in min, max pairs by axis: "maxry" is LIM_MINRX + 2 * 1 + 1.
    const int index =
        (rotation ? LIM_MINRX : LIM_MINX) + 2 * static_cast<int>(a - axes) + (is_max ? 1 : 0);
    int32_t values[SEG_LIMIT_COUNT]{};
    if (rotation) {
        values[index] = degrees_to_angle(std::strtod(eq + 1, nullptr));
    } else {
        values[index] = files_scan::parse_long(eq + 1, nullptr);
    }
    // The mask names just the one entry filled in above; the zeros in the others are not limits.
    set_seg_limits(seg, values, static_cast<uint16_t>(1u << index));
}

void name_statement(SEGMENT* seg, const char* s) {
    const char* eq = std::strchr(s, '=');
    if (eq == nullptr) {
        readseg_err = FIG_ERR_NAME;
        return;
    }
    // The name is all the text left in the statement, inner and trailing blanks included.
    seg_setname(seg, files_scan::skip_spaces(eq + 1));
}

void segnum_statement(SEGMENT* seg, const char* s) {
    int32_t n = 0;
    Cursor c{s};
    if (scan_match(&c, "segnum =") && scan_long(&c, &n) && reader.slots != nullptr && n >= 0 &&
        n < reader.nslots) {
        // If two segments give the same number, the later one takes the slot.
        reader.slots[n] = seg;
    }
}

// A statement that matches no keyword is passed over without an error. No keyword begins another,
// so the order of the tests does not matter.
void interpret(SEGMENT* seg, const char* stmt) {
    const char* s = files_scan::skip_spaces(stmt);
    if (starts_with_ignoring_case(s, "plgfile")) {
        plgfile_statement(seg, s);
    } else if (starts_with_ignoring_case(s, "pos")) {
        pos_statement(seg, s);
    } else if (starts_with_ignoring_case(s, "rot")) {
        rot_statement(seg, s);
    } else if (starts_with_ignoring_case(s, "min")) {
        limit_statement(seg, s, false);
    } else if (starts_with_ignoring_case(s, "max")) {
        limit_statement(seg, s, true);
    } else if (starts_with_ignoring_case(s, "name")) {
        name_statement(seg, s);
    } else if (starts_with_ignoring_case(s, "segnum")) {
        segnum_statement(seg, s);
    }
}

// Skips a segment nested too deep: everything up to its matching '}' (or the end).
void skip_segment(FILE* in) {
    // Starts at 1 because the caller has already read the opening '{'. For "a{b}c}" the count goes
    // 2, 1, 0 and the stream is left after the last brace.
    long open = 1;
    for (int c = std::fgetc(in); c != EOF; c = std::fgetc(in)) {
        if (c == '{') {
            open++;
        } else if (c == '}' && --open == 0) {
            return;
        }
    }
}

// The segment's own '{' must already be consumed, since one met here opens a child. Reading a
// written figure from its very start thus gives a new segment with the written one as its child.
SEGMENT* read_segment(FILE* in, SEGMENT* parent, int depth) {
    SEGMENT* seg = new_seg(parent);
    if (seg == nullptr) {
        return nullptr;
    }
    char stmt[FIGURE_STATEMENT_MAX + 1];
    size_t len = 0;
    for (int c = std::fgetc(in); c != EOF; c = std::fgetc(in)) {
        if (c == '{') {
            if (depth >= FIGURE_MAX_DEPTH) {
                readseg_err = FIG_ERR_NESTING;
                skip_segment(in);
            } else {
                read_segment(in, seg, depth + 1);
            }
        } else if (c == '}') {
            // Text after the last ';' is dropped, as a statement takes effect only at its ';'.
            break;
        } else if (c == ';') {
            stmt[len] = '\0';
            interpret(seg, stmt);
            len = 0;
        } else if (len < static_cast<size_t>(FIGURE_STATEMENT_MAX)) {
            // Characters past the limit are dropped up to the ';', which leaves room for the
            // terminating zero.
            stmt[len++] = static_cast<char>(c);
        }
    }
    return seg;
}

}  // namespace

SEGMENT* readseg(FILE* in, SEGMENT* parent) {
    return read_segment(in, parent, 0);
}

void set_readseg_objlist(OBJLIST* list) {
    reader.objlist = list;
}

// The table is kept by pointer, so it must outlive the reads that fill it.
void set_readseg_seglist(SEGMENT** slots, int16_t count) {
    reader.slots = slots;
    reader.nslots = count;
}

}  // namespace hvr
