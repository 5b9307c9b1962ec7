#include "tests/refscreens/refpng.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <memory>

bool ref_read_png(const std::string& path, ref_picture& out, std::string& why) {
    std::unique_ptr<FILE, int (*)(FILE*)> f(fopen(path.c_str(), "rb"), fclose);
    if (!f) {
        why = "cannot open " + path;
        return false;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        why = "out of memory";
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        why = "not a readable PNG: " + path;
        return false;
    }
    png_init_io(png, f.get());
    png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE || png_get_bit_depth(png, info) != 8) {
        png_destroy_read_struct(&png, &info, nullptr);
        why = "not an 8-bit palettised PNG: " + path;
        return false;
    }
    out.width = int(png_get_image_width(png, info));
    out.height = int(png_get_image_height(png, info));
    png_colorp pal = nullptr;
    int n = 0;
    png_get_PLTE(png, info, &pal, &n);
    out.colours = n;
    out.palette.fill(0);
    for (int i = 0; i < n && i < 256; i++) {
        out.palette[3 * i] = pal[i].red;
        out.palette[3 * i + 1] = pal[i].green;
        out.palette[3 * i + 2] = pal[i].blue;
    }
    png_bytepp rows = png_get_rows(png, info);
    out.indices.assign(size_t(out.width) * size_t(out.height), 0);
    for (int y = 0; y < out.height; y++)
        for (int x = 0; x < out.width; x++) out.indices[size_t(y) * size_t(out.width) + size_t(x)] = rows[y][x];
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

std::string ref_compare(const ref_picture& a, const ref_picture& e) {
    char line[200];
    if (a.width != e.width || a.height != e.height) {
        snprintf(line, sizeof line, "size %dx%d, reference %dx%d", a.width, a.height, e.width, e.height);
        return line;
    }
    std::string what;
    int entries = 0, first = -1;
    for (int i = 0; i < 256; i++)
        if (a.palette[3 * i] != e.palette[3 * i] || a.palette[3 * i + 1] != e.palette[3 * i + 1] ||
            a.palette[3 * i + 2] != e.palette[3 * i + 2]) {
            if (first < 0) first = i;
            entries++;
        }
    if (entries) {
        snprintf(line, sizeof line, "%d palette entries differ, first %d: (%d,%d,%d), reference (%d,%d,%d); ", entries,
                 first, a.palette[3 * first], a.palette[3 * first + 1], a.palette[3 * first + 2],
                 e.palette[3 * first], e.palette[3 * first + 1], e.palette[3 * first + 2]);
        what += line;
    }
    long pixels = 0;
    size_t at = 0;
    for (size_t i = 0; i < a.indices.size(); i++)
        if (a.indices[i] != e.indices[i] && pixels++ == 0) at = i;
    if (pixels) {
        snprintf(line, sizeof line, "%ld pixels differ, first at (%zu,%zu): index %d, reference %d", pixels,
                 at % size_t(a.width), at / size_t(a.width), a.indices[at], e.indices[at]);
        what += line;
    }
    return what;
}
