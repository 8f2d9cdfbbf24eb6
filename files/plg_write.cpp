// The PLG writer: an object's world coordinates and polygons in the form load_plg reads.
#include <cinttypes>

#include "files/files.h"

namespace hvr {

int save_plg(const OBJECT* obj, FILE* out) {
    char name[PLG_NAME_MAX + 1];
    int16_t nverts = 0;
    int16_t npolys = 0;
    get_obj_info(obj, &nverts, &npolys, name, PLG_NAME_MAX);
    std::fprintf(out, "%s %d %d\n", name, nverts, npolys);
    for (int16_t i = 0; i < nverts; i++) {
        int32_t x = 0, y = 0, z = 0;
        get_vertex_world_info(obj, i, &x, &y, &z);
        std::fprintf(out, "%" PRId32 " %" PRId32 " %" PRId32 "\n", x, y, z);
    }
    // Every corner is written, however many a polygon has (a polygon line longer than the
    // reader's line buffer cannot be read back in one piece).
    for (int16_t i = 0; i < npolys; i++) {
        const POLY& p = obj->polygons[i];
        std::fprintf(out, "0x%04X %d", static_cast<unsigned>(p.color & 0x7FFFu), p.npoints);
        for (int16_t k = 0; k < p.npoints; k++) {
            std::fprintf(out, " %d", static_cast<int>(p.points[k] - obj->vertices));
        }
        std::fputc('\n', out);
    }
    return 0;
}

}  // namespace hvr
