// PNG reading and writing through libpng, to and from memory.  libpng reports
// errors by longjmp; the functions that call it keep only objects made before
// the setjmp, and the callbacks are plain C-style functions.
#include "tools/zeptool/ztpng.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "toolkit/formats/picture.h"
#include "tools/zeptool/ztfiles.h"

namespace {

// Decodes PNG data held in memory and encodes indexed pixels back to PNG bytes, with this struct
// as the state shared with the libpng callbacks. Decoding takes input through data, size and pos,
// while encoding appends to out. Both directions register the same struct as error pointer and I/O
// pointer, so a message stored in err by the error callback is still there after the longjmp back
// into the calling function. Transformations have to be requested before the row layout is updated
// and checked, and only then are rows read.
struct png_io {
    const uint8_t* data;
    size_t size;
    size_t pos;
    std::vector<uint8_t>* out;
    char err[256];
};

void on_error(png_structp png, png_const_charp msg) {
    png_io* io = static_cast<png_io*>(png_get_error_ptr(png));
    // Only the first message is kept, cut to 255 characters; this relies on err starting out
    // empty.
    if (!io->err[0]) snprintf(io->err, sizeof io->err, "%s", msg);
    // libpng requires that an error handler never returns, so control goes back to the setjmp of
    // the decoder or encoder.
    png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

void read_bytes(png_structp png, png_bytep dst, size_t n) {
    png_io* io = static_cast<png_io*>(png_get_io_ptr(png));
    // pos never passes size, so the subtraction cannot wrap. With size 100 and pos 96, a request
    // for 8 bytes exceeds the 4 left and fails before anything is copied.
    if (n > io->size - io->pos) png_error(png, "the file ends early");
    memcpy(dst, io->data + io->pos, n);
    io->pos += n;
}

void write_bytes(png_structp png, png_bytep src, size_t n) {
    png_io* io = static_cast<png_io*>(png_get_io_ptr(png));
    io->out->insert(io->out->end(), src, src + n);
}

// Given a null flush callback, libpng may fall back to its stdio one, which would treat the png_io
// pointer as a FILE.
void flush_nothing(png_structp) {}

// Truecolour pictures take four bytes a pixel; their size is bounded
// lower than an indexed picture's.
constexpr uint64_t TRUECOLOUR_MAX_PIXELS = uint64_t(1) << 26;

}  // namespace

const char* zt_png_type_name(int t) {
    switch (t) {
        case PNG_COLOR_TYPE_GRAY: return "greyscale";
        case PNG_COLOR_TYPE_GRAY_ALPHA: return "greyscale with alpha";
        case PNG_COLOR_TYPE_RGB: return "RGB";
        case PNG_COLOR_TYPE_RGB_ALPHA: return "RGBA";
        case PNG_COLOR_TYPE_PALETTE: return "palettised";
        default: return "unknown colour type";
    }
}

// The length is tested first because png_sig_cmp reads 8 bytes; it returns 0 on a match.
bool zt_png_signature(const uint8_t* data, size_t size) { return size >= 8 && png_sig_cmp(data, 0, 8) == 0; }

bool zt_png_decode(const uint8_t* data, size_t size, zt_png_image& img, std::string& err) {
    if (!zt_png_signature(data, size)) {
        err = "not a PNG file";
        return false;
    }
    png_io io = {data, size, 0, nullptr, {0}};
    std::vector<png_bytep> rows;
    std::vector<uint8_t> row;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &io, on_error, on_warning);
    if (!png) {
        err = "out of memory";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    // Every later png_error lands here with a nonzero result, including those raised directly in
    // this function. img may be partly filled by then, so its contents count only when the
    // function returns true.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        err = io.err[0] ? io.err : "out of memory";
        return false;
    }
    png_set_read_fn(png, &io, read_bytes);
    png_set_user_limits(png, ZEP_MAX_PICTURE_SIDE, ZEP_MAX_PICTURE_SIDE);
    png_read_info(png, info);

    png_uint_32 w = 0, h = 0;
    int depth = 0, type = 0, interlace = 0;
    png_get_IHDR(png, info, &w, &h, &depth, &type, &interlace, nullptr, nullptr);
    if (!zep_picture_size_ok(int64_t(w), int64_t(h))) png_error(png, "picture too large");
    img.colour_type = type;
    img.depth = depth;
    img.indexed = type == PNG_COLOR_TYPE_PALETTE;
    if (!img.indexed) {
        // Everything else becomes 8-bit RGBA.
        if (depth == 16) png_set_strip_16(png);
        if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
        if (depth < 8) png_set_expand_gray_1_2_4_to_8(png);
        // Either branch supplies the fourth channel: tRNS becomes real alpha, otherwise a constant
        // 255 is added after the colour. Types that already carry alpha need neither.
        if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
        else if (!(type & PNG_COLOR_MASK_ALPHA)) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        if (interlace != PNG_INTERLACE_NONE) png_set_interlace_handling(png);
        // Applies the requested transformations to info, so that the row size tested next is that
        // of the output, four bytes a pixel.
        png_read_update_info(png, info);
        if (png_get_rowbytes(png, info) != size_t(w) * 4) png_error(png, "unexpected row layout");
        img.width = int32_t(w);
        img.height = int32_t(h);
        // Tested before any pixel memory is taken. 8192 x 8192 is exactly 2^26 pixels and passes
        // this test, needing 256 MiB as RGBA.
        if (uint64_t(w) * h > TRUECOLOUR_MAX_PIXELS) png_error(png, "picture too large for a truecolour picture");
        if (interlace == PNG_INTERLACE_NONE) {
            // Row by row, so that a file that ends early fails before the
            // whole picture's memory is taken.
            row.resize(size_t(w) * 4);
            for (png_uint_32 y = 0; y < h; y++) {
                png_read_row(png, row.data(), nullptr);
                img.rgba.insert(img.rgba.end(), row.begin(), row.end());
            }
        } else {
            // Interlaced passes revisit rows, so the whole picture must be in memory at once.
            img.rgba.assign(size_t(w) * h * 4, 0);
            rows.resize(h);
            for (png_uint_32 y = 0; y < h; y++) rows[y] = img.rgba.data() + size_t(y) * w * 4;
            png_read_image(png, rows.data());
        }
        png_read_end(png, nullptr);
        png_destroy_read_struct(&png, &info, nullptr);
        return true;
    }
    png_colorp plte = nullptr;
    int entries = 0;
    if (!png_get_PLTE(png, info, &plte, &entries) || entries < 1) png_error(png, "no palette");
    if (entries > 256) png_error(png, "more than 256 colours");
    memset(img.pal, 0, sizeof img.pal);
    memset(img.pal8, 0, sizeof img.pal8);
    // plte points into memory owned by info, so the colours are copied out before the read struct
    // is destroyed. A file with 3 entries fills bytes 0 to 8 and leaves the rest zero.
    for (int i = 0; i < entries; i++) {
        img.pal8[i * 3] = plte[i].red;
        img.pal8[i * 3 + 1] = plte[i].green;
        img.pal8[i * 3 + 2] = plte[i].blue;
    }
    for (int i = 0; i < entries * 3; i++) img.pal[i] = zt_to6(img.pal8[i]);
    img.entries = entries;
    // Unpacks 1, 2 and 4-bit indices to one byte each without scaling them: the 2-bit byte 0x1B
    // gives 0, 1, 2, 3. Without it a 4-bit row of 10 pixels would take 5 bytes and fail the row
    // check below.
    if (depth < 8) png_set_packing(png);
    if (interlace != PNG_INTERLACE_NONE) png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != w) png_error(png, "unexpected row layout");

    img.width = int32_t(w);
    img.height = int32_t(h);
    img.pixels.assign(size_t(w) * h, 0);
    rows.resize(h);
    for (png_uint_32 y = 0; y < h; y++) rows[y] = img.pixels.data() + size_t(y) * w;
    png_read_image(png, rows.data());
    // Reads on to the end chunk, so a file cut off after its pixel data still fails.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// pixels must hold width * height bytes and pal6 three bytes for each entry. out is emptied first
// and may hold a partial file after a failure.
bool zt_png_encode(const uint8_t* pixels, int32_t width, int32_t height, const uint8_t* pal6, int entries,
                   bool transparent0, std::vector<uint8_t>& out, std::string& err) {
    out.clear();
    if (width < 1 || height < 1 || entries < 1 || entries > 256) {
        err = "nothing to write";
        return false;
    }
    // Only a starting guess to limit regrowth: 320 x 200 reserves 17024 bytes, and out still grows
    // past that if needed.
    out.reserve(size_t(width) * height / 4 + 1024);
    png_io io = {nullptr, 0, 0, &out, {0}};
    png_color plte[256];
    for (int i = 0; i < entries; i++) {
        plte[i].red = zt_to8(pal6[i * 3]);
        plte[i].green = zt_to8(pal6[i * 3 + 1]);
        plte[i].blue = zt_to8(pal6[i * 3 + 2]);
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &io, on_error, on_warning);
    if (!png) {
        err = "out of memory";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        err = io.err[0] ? io.err : "out of memory";
        return false;
    }
    png_set_write_fn(png, &io, write_bytes, flush_nothing);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, plte, entries);
    png_byte alpha0 = 0;
    // A tRNS chunk may be shorter than the palette, and entries it does not cover are opaque, so
    // one zero byte affects index 0 alone. It has to be set before png_write_info writes the
    // header chunks.
    if (transparent0) png_set_tRNS(png, info, &alpha0, 1, nullptr);
    // Indexed pictures compress best unfiltered.
    png_set_filter(png, 0, PNG_FILTER_NONE);
    png_write_info(png, info);
    for (int32_t y = 0; y < height; y++) png_write_row(png, pixels + size_t(y) * width);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}
