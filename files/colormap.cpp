// Colour-map files: one 16-bit colour word per line.
#include <cstring>

#include "files/files.h"
#include "files/scan.h"

namespace hvr {

int read_colormap(FILE* in, uint16_t* map, int max) {
    char line[COLORMAP_LINE_MAX + 1];
    int n = 0;
    while (n < max && std::fgets(line, sizeof line, in) != nullptr) {
        // A full piece without its line feed: when the line feed comes next, it belongs
        // to this line; otherwise the rest of the line is read as the next entry.
        if (std::strlen(line) == COLORMAP_LINE_MAX && line[COLORMAP_LINE_MAX - 1] != '\n') {
            const int c = std::fgetc(in);
            if (c != '\n' && c != EOF) {
                std::ungetc(c, in);
            }
        }
        map[n++] = files_scan::parse_word(line);
    }
    return n;
}

}  // namespace hvr
