// PNG writing and reading on libpng. libpng reports errors by longjmp, so every call
// into it sits in a small function whose frame holds no C++ object with a destructor.
#include "host/internal/fronts/png_file.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "host/internal/fronts/frame_file.h"
#include "host/internal/fronts/picture.h"

namespace hvr {

namespace {

// Limits each side for writing and reading alike, so the largest RGB buffer is 16384 x 16384 x 3 =
// 805306368 bytes.
constexpr int max_side = 16384;

// Holds libpng's last error text. It lives in the frame of write_rows or read_png, outside the
// functions that are jumped back into, so it can still be read after the failure.
struct png_errors {
    char message[200] = {};
};

// libpng requires that its error handler does not return. The message is copied first, cut to 199
// characters, then the jump lands at the setjmp armed last on this png.
[[noreturn]] void on_error(png_structp png, png_const_charp message) {
    auto* errors = static_cast<png_errors*>(png_get_error_ptr(png));
    std::snprintf(errors->message, sizeof errors->message, "%s", message);
    png_longjmp(png, 1);
}

// Given to libpng because its default handler would print warnings to stderr.
void on_warning(png_structp, png_const_charp) {}

// Writes the whole PNG to an open file, which the caller still has to finish. A null palette means
// RGB rows; otherwise each row holds one index byte per pixel.
bool write_file(std::FILE* file, int width, int height, int color_type, const png_color* palette,
                int palette_size, png_bytep const* rows, png_errors* errors) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, errors, on_error, on_warning);
    if (png == nullptr) {
        std::snprintf(errors->message, sizeof errors->message, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        std::snprintf(errors->message, sizeof errors->message, "out of memory");
        return false;
    }
    // Zero when armed, nonzero when on_error jumps back. png and info are set before this point
    // and not changed after it, so their values are still valid here for the clean-up.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 color_type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (palette != nullptr) {
        png_set_PLTE(png, info, palette, palette_size);
        // Filters predict a byte from its neighbours, which suits colour samples but seldom
        // palette indexes, whose numbers have no such relation.
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    }
    // Writes the header and palette set above, so both must be set by now.
    png_write_info(png, info);
    png_write_image(png, const_cast<png_bytepp>(rows));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

// Through a temporary file beside `path`: the final name holds a whole file or none.
bool write_rows(const std::string& path, int width, int height, int color_type,
                const png_color* palette, int palette_size, const std::vector<png_bytep>& rows,
                std::string* error) {
    frame_file file;
    if (!frame_file_open(path, &file, error)) {
        return false;
    }
    png_errors errors;
    const bool ok = write_file(file.file, width, height, color_type, palette, palette_size,
                               rows.data(), &errors);
    if (!ok) {
        *error = "cannot write " + path + ": " + errors.message;
    }
    // Called after a failed write too, with ok saying which case it is; its result is the one
    // returned.
    return frame_file_finish(&file, ok, error);
}

// True means the size is unusable, so callers stop on true. A side of exactly 16384 is accepted.
bool bad_size(int width, int height, std::string* error) {
    if (width <= 0 || height <= 0 || width > max_side || height > max_side) {
        *error = "bad picture size";
        return true;
    }
    return false;
}

// The header: size, colour type and depth, and the transformations to 8-bit samples.
bool read_header(png_structp png, png_infop info, std::FILE* file, png_uint_32* width,
                 png_uint_32* height, int* color_type) {
    // Each reading step arms its own setjmp, since jumping into a function that has already
    // returned is undefined. Nothing is freed here: read_png owns png and info.
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    int depth = 0;
    png_get_IHDR(png, info, width, height, &depth, color_type, nullptr, nullptr, nullptr);
    if (*width == 0 || *height == 0 || *width > max_side || *height > max_side) {
        // Jumps to the setjmp above, so the function returns false with this text stored. It
        // happens before read_png sizes any buffer from these numbers.
        png_error(png, "bad picture size");
    }
    if (*color_type == PNG_COLOR_TYPE_PALETTE) {
        // Spreads indexes of 1, 2 or 4 bits to one byte each without changing their values.
        png_set_packing(png);
    } else {
        // Together these four turn grey, 16-bit and transparent files into three bytes per pixel.
        // Expanding can turn transparency data into an alpha channel, which is then stripped.
        // *color_type keeps the file's own type.
        png_set_expand(png);
        png_set_strip_16(png);
        png_set_strip_alpha(png);
        png_set_gray_to_rgb(png);
    }
    png_set_interlace_handling(png);
    // Fixes the transformations, so they must all be requested before it; the row size asked for
    // below already includes them.
    png_read_update_info(png, info);
    // read_png allocates rows of exactly this size, so a longer row would be written past its
    // buffer. A 320-pixel row must be 320 bytes indexed or 960 bytes RGB.
    if (png_get_rowbytes(png, info) != *width * (*color_type == PNG_COLOR_TYPE_PALETTE ? 1 : 3)) {
        png_error(png, "unexpected row size");
    }
    return true;
}

// Fills the caller's rows, one pointer per picture line. Reading on to the end chunk makes a file
// cut off after its pixels fail as well.
bool read_body(png_structp png, png_bytep* rows) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    return true;
}

// The palette pointer returned refers to memory owned by info, so the colours must be copied
// before the read structure is destroyed.
bool read_palette(png_structp png, png_infop info, png_colorp* palette, int* count) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    return png_get_PLTE(png, info, palette, count) != 0;
}

}  // namespace

bool write_indexed_png(const std::string& path, const uint8_t* pixels, int width, int height,
                       const uint8_t (*palette)[3], int palette_size, std::string* error) {
    if (bad_size(width, height, error)) {
        return false;
    }
    if (palette == nullptr || palette_size < 1 || palette_size > 256) {
        *error = "bad palette";
        return false;
    }
    png_color colours[256] = {};
    for (int i = 0; i < palette_size; ++i) {
        // Widens 6 bits to 8: 63 becomes 255 and 32 becomes 130.
        colours[i].red = dac_6_to_8(palette[i][0]);
        colours[i].green = dac_6_to_8(palette[i][1]);
        colours[i].blue = dac_6_to_8(palette[i][2]);
    }
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        // Rows point straight into pixels, which must hold width x height bytes without gaps
        // between lines. The cast is there because libpng's row type is not const.
        rows[static_cast<size_t>(y)] =
            const_cast<png_bytep>(pixels + static_cast<size_t>(y) * static_cast<size_t>(width));
    }
    return write_rows(path, width, height, PNG_COLOR_TYPE_PALETTE, colours, palette_size, rows,
                      error);
}

bool write_rgb_png(const std::string& path, const uint32_t* rgba, int width, int height,
                   std::string* error) {
    if (bad_size(width, height, error)) {
        return false;
    }
    const size_t w = static_cast<size_t>(width);
    std::vector<uint8_t> rgb(w * static_cast<size_t>(height) * 3);
    for (size_t i = 0; i < w * static_cast<size_t>(height); ++i) {
        uint8_t bytes[4];
        // Copying through memory keeps the R, G, B order whatever the machine's byte order; the
        // fourth byte, alpha, is dropped.
        std::memcpy(bytes, &rgba[i], 4);
        std::memcpy(&rgb[i * 3], bytes, 3);
    }
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (size_t y = 0; y < rows.size(); ++y) {
        rows[y] = rgb.data() + y * w * 3;
    }
    return write_rows(path, width, height, PNG_COLOR_TYPE_RGB, nullptr, 0, rows, error);
}

// Runs header, pixels and palette in turn, each only if the step before succeeded, then converts
// the result. *image is replaced only on full success, and the clean-up at the end serves both
// outcomes.
bool read_png(const std::string& path, png_picture* image, std::string* error) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        *error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    png_errors errors;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &errors, on_error, on_warning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    bool ok = info != nullptr;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int color_type = 0;
    ok = ok && read_header(png, info, file, &width, &height, &color_type);
    const bool indexed = color_type == PNG_COLOR_TYPE_PALETTE;
    // Both vectors belong to this frame, which no jump skips, so they are released normally when
    // read_body fails.
    std::vector<uint8_t> data;
    std::vector<png_bytep> rows;
    if (ok) {
        const size_t row_bytes = static_cast<size_t>(width) * (indexed ? 1 : 3);
        data.resize(row_bytes * height);
        rows.resize(height);
        for (size_t y = 0; y < height; ++y) {
            rows[y] = data.data() + y * row_bytes;
        }
        ok = read_body(png, rows.data());
    }
    png_colorp colours = nullptr;
    int colour_count = 0;
    if (ok && indexed) {
        ok = read_palette(png, info, &colours, &colour_count);
        // A missing palette is reported by the return value alone, without a call to on_error, so
        // a message is supplied here.
        if (!ok && errors.message[0] == '\0') {
            std::snprintf(errors.message, sizeof errors.message, "no palette");
        }
    }
    if (ok) {
        *image = png_picture{};
        image->width = static_cast<int>(width);
        image->height = static_cast<int>(height);
        if (indexed) {
            for (int i = 0; i < colour_count; ++i) {
                image->palette.push_back({colours[i].red, colours[i].green, colours[i].blue});
            }
            image->rgb.resize(data.size());
            for (size_t i = 0; i < data.size(); ++i) {
                const int index = data[i];
                // An index beyond the palette shows as black in rgb, while indexes keeps the value
                // from the file.
                image->rgb[i] = index < colour_count ? image->palette[static_cast<size_t>(index)]
                                                     : std::array<uint8_t, 3>{0, 0, 0};
            }
            // Moved only after the loop above has read it.
            image->indexes = std::move(data);
        } else {
            image->rgb.resize(data.size() / 3);
            for (size_t i = 0; i < image->rgb.size(); ++i) {
                image->rgb[i] = {data[i * 3], data[i * 3 + 1], data[i * 3 + 2]};
            }
        }
    } else {
        *error = "cannot read " + path + ": " +
                 (errors.message[0] != '\0' ? errors.message : "not a PNG file");
    }
    if (png != nullptr) {
        // Also frees the palette that colours points to, which has been copied by now.
        png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
    }
    std::fclose(file);
    return ok;
}

}  // namespace hvr
