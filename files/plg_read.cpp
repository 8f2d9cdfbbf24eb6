// The PLG reader: load settings, comment stripping, colour mapping and load_plg.
#include <cstring>

#include "files/files.h"
#include "files/scan.h"
#include "math/fixed.h"

namespace hvr {

int16_t load_err = 0;

namespace {

using files_scan::parse_long;
using files_scan::parse_word;

struct LoadSettings {
    float scale[3]{1.0f, 1.0f, 1.0f};
    int32_t shift[3]{};
    uint16_t depthsort{0};
    const uint16_t* cmap{nullptr};
    int16_t mapsize{0};
};
LoadSettings settings;

// A line buffer: PLG_LINE_MAX characters and the terminator.
using Line = char[PLG_LINE_MAX + 1];

// Reads the next line that is not empty after comment stripping. A carriage return before
// the line feed is dropped. Returns false at the end of the stream.
bool next_line(FILE* in, Line buf) {
    while (std::fgets(buf, PLG_LINE_MAX + 1, in) != nullptr) {
        const size_t n = std::strlen(buf);
        if (n >= 2 && buf[n - 2] == '\r' && buf[n - 1] == '\n') {
            buf[n - 2] = '\n';
            buf[n - 1] = '\0';
        }
        strip_comment(buf);
        if (buf[0] != '\0') {
            return true;
        }
    }
    return false;
}

// Splits off the next field of *p separated by any of seps; the field is terminated in
// place. Returns none when no field is left.
char* next_field(char** p, const char* seps) {
    char* s = *p + std::strspn(*p, seps);
    if (*s == '\0') {
        *p = s;
        return nullptr;
    }
    char* e = s + std::strcspn(s, seps);
    if (*e != '\0') {
        *e++ = '\0';
    }
    *p = e;
    return s;
}

uint16_t map_color(uint16_t c) {
    if ((c & 0x8000u) == 0 || settings.cmap == nullptr) {
        return c;
    }
    const uint16_t i = c & 0x7FFFu;
    if (i < settings.mapsize) {
        return settings.cmap[i];
    }
    return i;
}

// Vertex coordinate: value times scale in single precision, truncated toward zero to 32
// bits (saturating), plus the shift in 32-bit arithmetic.
int32_t place(float value, int axis) {
    const float product = value * settings.scale[axis];
    return wrap_add32(trunc_to_int32(product), settings.shift[axis]);
}

// Reads the three numbers of a vertex line; false when there are fewer.
bool parse_vertex(const char* line, float v[3]) {
    files_scan::Cursor c{line};
    return files_scan::scan_float(&c, &v[0]) && files_scan::scan_float(&c, &v[1]) &&
           files_scan::scan_float(&c, &v[2]);
}

// Reads one polygon line into obj; returns 0 or the load_err code.
int16_t parse_polygon(OBJECT* obj, char* line) {
    static const char seps[] = " \t";
    char* p = line;
    const char* color_field = next_field(&p, seps);
    const char* count_field = color_field != nullptr ? next_field(&p, seps) : nullptr;
    if (count_field == nullptr) {
        return PLG_ERR_NO_COUNT;
    }
    const uint16_t color = map_color(parse_word(color_field));
    const int32_t n = parse_long(count_field, nullptr);
    if (n < 1 || n > MAX_POLY_POINTS) {
        return PLG_ERR_POLY;
    }
    POLY* poly = add_poly(obj, color, static_cast<int16_t>(n));
    if (poly == nullptr) {
        return PLG_ERR_POLY;
    }
    for (int32_t i = 0; i < n; i++) {
        const char* field = next_field(&p, seps);
        if (field == nullptr) {
            return PLG_ERR_POLY;
        }
        const int32_t v = parse_long(field, nullptr);
        if (v < 0 || v >= obj->nvertices) {
            return PLG_ERR_BAD_VERTEX;
        }
        add_point(obj, poly, static_cast<int16_t>(v));
    }
    return PLG_OK;
}

// Object count from a header field, or 0 when it cannot be a count.
int16_t header_count(const char* field) {
    const int32_t n = parse_long(field, nullptr);
    return n >= 1 && n <= INT16_MAX ? static_cast<int16_t>(n) : 0;
}

}  // namespace

void set_loadplg_scale(float x, float y, float z) {
    settings.scale[0] = x;
    settings.scale[1] = y;
    settings.scale[2] = z;
}

void set_loadplg_offset(int32_t x, int32_t y, int32_t z) {
    settings.shift[0] = x;
    settings.shift[1] = y;
    settings.shift[2] = z;
}

void set_loadplg_depthsort(uint16_t type) {
    settings.depthsort = type;
}

void set_loadplg_colormap(const uint16_t* map, int16_t msize) {
    settings.cmap = map;
    settings.mapsize = msize;
}

void strip_comment(char* buff) {
    buff[std::strcspn(buff, "\n#*")] = '\0';
}

OBJECT* load_plg(FILE* in) {
    Line line;
    if (!next_line(in, line)) {
        return nullptr;
    }

    // Header: name, vertex count, polygon count. A name longer than PLG_NAME_MAX is cut.
    static const char blanks[] = " \t\n\r\v\f";
    char* p = line;
    char* name = next_field(&p, blanks);
    const char* nv_field = name != nullptr ? next_field(&p, blanks) : nullptr;
    const char* np_field = nv_field != nullptr ? next_field(&p, blanks) : nullptr;
    if (np_field == nullptr) {
        load_err = PLG_ERR_HEADER;
        return nullptr;
    }
    if (std::strlen(name) > static_cast<size_t>(PLG_NAME_MAX)) {
        name[PLG_NAME_MAX] = '\0';
    }
    const int16_t nverts = header_count(nv_field);
    const int16_t npolys = header_count(np_field);
    OBJECT* obj = nverts > 0 && npolys > 0 ? new_obj(nverts, npolys, name) : nullptr;
    if (obj == nullptr) {
        load_err = PLG_ERR_CREATE;
        return nullptr;
    }

    int16_t err = PLG_OK;
    for (int i = 0; i < nverts && err == PLG_OK; i++) {
        float v[3];
        if (!next_line(in, line)) {
            err = PLG_ERR_VERTEX_EOF;
        } else if (!parse_vertex(line, v)) {
            err = PLG_ERR_VERTEX;
        } else {
            add_vertex(obj, place(v[0], 0), place(v[1], 1), place(v[2], 2));
        }
    }
    for (int i = 0; i < npolys && err == PLG_OK; i++) {
        if (!next_line(in, line)) {
            err = PLG_ERR_POLY_EOF;
        } else {
            err = parse_polygon(obj, line);
        }
    }
    if (err != PLG_OK) {
        delete_obj(obj);
        load_err = err;
        return nullptr;
    }

    compute_obj(obj);
    set_object_sorting(obj, settings.depthsort);
    load_err = PLG_OK;
    return obj;
}

}  // namespace hvr
