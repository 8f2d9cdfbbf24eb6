// The figure writer: a segment tree as nested, tab-indented statements.
#include <cinttypes>

#include "files/files.h"

namespace hvr {

namespace {

// Writes a segment and its descendants as the statements that the figure reader parses.
// write_segment prints one segment's braces and statements, then calls itself for each child one
// level deeper. Both public functions go through it and differ only in whether extras are passed.
void indent(FILE* out, int level) {
    for (int i = 0; i < level; i++) {
        std::fputc('\t', out);
    }
}

// Inverse of the reader's degrees_to_angle: 2949120 gives 45.
double to_degrees(int32_t angle) {
    return angle / 65536.0;
}

void write_limits(FILE* out, const SEGMENT* seg, int level) {
    // The order must follow the LIM_ indices, because k selects the name, the mask bit and the
    // value alike.
    static const char* const names[SEG_LIMIT_COUNT] = {"minx",  "maxx",  "miny",  "maxy",
                                                       "minz",  "maxz",  "minrx", "maxrx",
                                                       "minry", "maxry", "minrz", "maxrz"};
    if (seg->limits == nullptr) {
        return;
    }
    for (int k = 0; k < SEG_LIMIT_COUNT; k++) {
        if ((seg->limits->mask & (1u << k)) == 0) {
            continue;
        }
        indent(out, level);
        // Entries below LIM_MINRX are whole world units; the rest are angles and are written in
        // degrees.
        if (k < LIM_MINRX) {
            std::fprintf(out, "%s = %" PRId32 ";\n", names[k], seg->limits->values[k]);
        } else {
            std::fprintf(out, "%s = %f;\n", names[k], to_degrees(seg->limits->values[k]));
        }
    }
}

void write_segment(FILE* out, const SEGMENT* seg, int level, const FIGURE_EXTRAS* extras) {
    indent(out, level);
    std::fputs("{\n", out);
    if (seg->name != nullptr) {
        indent(out, level);
        std::fprintf(out, "name = %s;\n", seg->name);
    }
    if (extras != nullptr) {
        for (int n = 0; n < extras->nslots; n++) {
            // There is no break, so a segment held in several slots gets a segnum statement for
            // each.
            if (extras->slots[n] == seg) {
                indent(out, level);
                std::fprintf(out, "segnum = %d;\n", n);
            }
        }
    }
    // Position and rotation come before the limits, so a reader places the segment before it meets
    // the limits written here.
    indent(out, level);
    std::fprintf(out, "pos = %" PRId32 ",%" PRId32 ",%" PRId32 ";\n", seg->x, seg->y, seg->z);
    indent(out, level);
    std::fprintf(out, "rot = %f,%f,%f;\n", to_degrees(seg->rx), to_degrees(seg->ry),
                 to_degrees(seg->rz));
    write_limits(out, seg, level);
    if (seg->plgfile != nullptr) {
        indent(out, level);
        // Every clause is written, even at its default, because the reader stops at the first one
        // it does not find. The sort word comes from the attached object, or is 0 without one.
        std::fprintf(
            out, "plgfile = %s scale %f,%f,%f shift %" PRId32 ",%" PRId32 ",%" PRId32 " sort %d",
            seg->plgfile, seg->load_scale[0], seg->load_scale[1], seg->load_scale[2],
            seg->load_shift[0], seg->load_shift[1], seg->load_shift[2],
            seg->rep != nullptr ? get_object_sorting(seg->rep) : 0);
        if (extras != nullptr && extras->map != nullptr) {
            std::fprintf(out, " map %s", extras->map);
        }
        std::fputs(";\n", out);
    }
    // Only the children's sibling links are followed, so siblings of the segment first passed in
    // are not written.
    for (const SEGMENT* c = seg->child; c != nullptr; c = c->sibling) {
        write_segment(out, c, level + 1, extras);
    }
    indent(out, level);
    std::fputs("}\n", out);
}

}  // namespace

int writeseg(FILE* out, const SEGMENT* seg, int level) {
    write_segment(out, seg, level, nullptr);
    return 0;
}

int write_figure(FILE* out, const SEGMENT* seg, int level, const FIGURE_EXTRAS* extras) {
    write_segment(out, seg, level, extras);
    return 0;
}

}  // namespace hvr
