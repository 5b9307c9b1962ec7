// GIF writing through giflib, into memory.
#include "tools/zeptool/ztgif.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>

#include "tools/zeptool/ztfiles.h"

// giflib's words for an error code; it has none for some codes (a read that
// failed with no code set), so those get plain ones.
static const char* gif_reason(int code) {
    const char* why = GifErrorString(code);
    return why ? why : "damaged GIF data";
}

static int put_bytes(GifFileType* gif, const GifByteType* bytes, int n) {
    std::vector<uint8_t>* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), bytes, bytes + n);
    return n;
}

static bool failed(GifFileType* gif, std::string& err) {
    err = gif_reason(gif->Error);
    int e = 0;
    EGifCloseFile(gif, &e);
    return false;
}

bool zt_gif_encode(int32_t width, int32_t height, const uint8_t* pal6, const std::vector<zt_gif_frame>& frames,
                   uint16_t loop_count, std::vector<uint8_t>& out, std::string& err) {
    out.clear();
    if (width < 1 || height < 1 || width > 65535 || height > 65535 || frames.empty()) {
        err = "nothing to write";
        return false;
    }
    int e = 0;
    GifFileType* gif = EGifOpen(&out, put_bytes, &e);
    if (!gif) {
        err = gif_reason(e);
        return false;
    }
    EGifSetGifVersion(gif, true);
    GifColorType colours[256];
    for (int i = 0; i < 256; i++) {
        colours[i].Red = zt_to8(pal6[i * 3]);
        colours[i].Green = zt_to8(pal6[i * 3 + 1]);
        colours[i].Blue = zt_to8(pal6[i * 3 + 2]);
    }
    ColorMapObject* map = GifMakeMapObject(256, colours);
    if (!map) {
        EGifCloseFile(gif, &e);
        err = "out of memory";
        return false;
    }
    int ok = EGifPutScreenDesc(gif, width, height, 8, 0, map);
    GifFreeMapObject(map);  // the screen description keeps its own copy
    if (ok != GIF_OK) return failed(gif, err);

    // The loop count, in the application extension players read it from.
    static const GifByteType app[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    const GifByteType loop[] = {1, GifByteType(loop_count & 0xFF), GifByteType(loop_count >> 8)};
    if (EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
        EGifPutExtensionBlock(gif, sizeof app, app) != GIF_OK ||
        EGifPutExtensionBlock(gif, sizeof loop, loop) != GIF_OK || EGifPutExtensionTrailer(gif) != GIF_OK)
        return failed(gif, err);

    for (const zt_gif_frame& f : frames) {
        GraphicsControlBlock gcb;
        gcb.DisposalMode = DISPOSE_BACKGROUND;
        gcb.UserInputFlag = false;
        gcb.DelayTime = f.delay_cs;
        gcb.TransparentColor = 0;
        GifByteType ext[4];
        size_t n = EGifGCBToExtension(&gcb, ext);
        if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(n), ext) != GIF_OK) return failed(gif, err);
        if (EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) != GIF_OK) return failed(gif, err);
        for (int32_t y = 0; y < height; y++)
            if (EGifPutLine(gif, const_cast<GifPixelType*>(f.pixels + size_t(y) * width), width) != GIF_OK)
                return failed(gif, err);
    }
    if (EGifCloseFile(gif, &e) != GIF_OK) {
        err = gif_reason(e);
        return false;
    }
    return true;
}

bool zt_gif_signature(const uint8_t* data, size_t size) {
    return size >= 6 && (!memcmp(data, "GIF87a", 6) || !memcmp(data, "GIF89a", 6));
}

namespace {

struct gif_source {
    const uint8_t* data;
    size_t size, pos;
};

int get_bytes(GifFileType* gif, GifByteType* to, int n) {
    gif_source* s = static_cast<gif_source*>(gif->UserData);
    size_t k = std::min(size_t(n < 0 ? 0 : n), s->size - s->pos);
    memcpy(to, s->data + s->pos, k);
    s->pos += k;
    return int(k);
}

// A GIF in memory opened for reading; null with the reason in err.
GifFileType* open_gif(gif_source& src, std::string& err) {
    int e = 0;
    GifFileType* gif = DGifOpen(&src, get_bytes, &e);
    if (!gif) err = gif_reason(e);
    return gif;
}

}  // namespace

bool zt_gif_describe(const uint8_t* data, size_t size, zt_gif_summary& info, std::string& err) {
    info = zt_gif_summary();
    gif_source src = {data, size, 0};
    int e = 0;
    GifFileType* gif = open_gif(src, err);
    if (!gif) return false;
    info.width = gif->SWidth;
    info.height = gif->SHeight;
    info.global_palette = gif->SColorMap != nullptr;
    int delay = 0;  // of the next frame, from its graphics control extension
    bool ok = true;
    GifRecordType type;
    do {
        if (DGifGetRecordType(gif, &type) != GIF_OK) {
            ok = false;
            break;
        }
        if (type == IMAGE_DESC_RECORD_TYPE) {
            if (DGifGetImageDesc(gif) != GIF_OK) {
                ok = false;
                break;
            }
            // Skip the compressed pixels block by block.
            int code_size;
            GifByteType* block = nullptr;
            if (DGifGetCode(gif, &code_size, &block) != GIF_OK) {
                ok = false;
                break;
            }
            while (block)
                if (DGifGetCodeNext(gif, &block) != GIF_OK) {
                    ok = false;
                    break;
                }
            if (!ok) break;
            info.frames++;
            info.total_cs += delay;
            if (delay < 2) info.short_frames++;
            delay = 0;
        } else if (type == EXTENSION_RECORD_TYPE) {
            int code;
            GifByteType* ext = nullptr;
            if (DGifGetExtension(gif, &code, &ext) != GIF_OK) {
                ok = false;
                break;
            }
            bool first = true, netscape = false;
            while (ext) {
                if (code == GRAPHICS_EXT_FUNC_CODE && first && ext[0] >= 4) delay = ext[2] | ext[3] << 8;
                if (code == APPLICATION_EXT_FUNC_CODE && first) netscape = ext[0] >= 11 && !memcmp(ext + 1, "NETSCAPE2.0", 11);
                else if (netscape && ext[0] >= 3 && ext[1] == 1) info.loop = ext[2] | ext[3] << 8;
                first = false;
                if (DGifGetExtensionNext(gif, &ext) != GIF_OK) {
                    ok = false;
                    break;
                }
            }
            if (!ok) break;
        }
    } while (type != TERMINATE_RECORD_TYPE);
    if (!ok) err = gif_reason(gif->Error);
    DGifCloseFile(gif, &e);
    return ok;
}

namespace {

// Frames held at once, colours and indices together.  Every frame is a whole
// screen, so a header of a few bytes can ask for all of it; the fuzzer gets a
// small budget so that each of its runs costs little (the refusals are the
// same code either way).
#ifndef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
constexpr uint64_t GIF_MAX_FRAME_BYTES = uint64_t(256) << 20;
#else
constexpr uint64_t GIF_MAX_FRAME_BYTES = uint64_t(4) << 20;
#endif

struct image_rect {
    int32_t x = 0, y = 0, w = 0, h = 0;
};

// The movie's colour table from a colour map (at most 256 entries).
void take_table(const ColorMapObject* map, zt_gif_movie& m) {
    m.table_entries = std::min(map->ColorCount, 256);
    for (int i = 0; i < m.table_entries; i++) {
        m.table[i * 3] = map->Colors[i].Red;
        m.table[i * 3 + 1] = map->Colors[i].Green;
        m.table[i * 3 + 2] = map->Colors[i].Blue;
    }
}

// Clears (disposal 2) the part of a rectangle on the screen to transparent.
void clear_rect(zt_gif_movie& m, std::vector<uint8_t>& rgba, std::vector<uint8_t>& index, const image_rect& r) {
    for (int32_t y = std::max(r.y, 0); y < std::min(r.y + r.h, m.height); y++)
        for (int32_t x = std::max(r.x, 0); x < std::min(r.x + r.w, m.width); x++) {
            const size_t i = size_t(y) * size_t(m.width) + size_t(x);
            memset(rgba.data() + i * 4, 0, 4);
            index[i] = 0;
        }
}

}  // namespace

bool zt_gif_decode(const uint8_t* data, size_t size, size_t max_frames, zt_gif_movie& m, std::string& err) {
    m = zt_gif_movie();
    gif_source src = {data, size, 0};
    int e = 0;
    GifFileType* gif = open_gif(src, err);
    if (!gif) return false;
    m.width = gif->SWidth;
    m.height = gif->SHeight;
    if (m.width < 1 || m.height < 1) {
        DGifCloseFile(gif, &e);
        err = "a screen of no size";
        return false;
    }
    if (gif->SColorMap) take_table(gif->SColorMap, m);
    const size_t screen = size_t(m.width) * size_t(m.height);
    if (uint64_t(screen) * 5 * 2 > GIF_MAX_FRAME_BYTES) {
        DGifCloseFile(gif, &e);
        err = "a screen of " + std::to_string(m.width) + "x" + std::to_string(m.height) + ", more than the tool holds";
        return false;
    }
    // The screen is made at the first image: a file without one costs no
    // more than its own bytes, whatever size its header gives.
    std::vector<uint8_t> rgba, index, saved_rgba, saved_index;
    // The graphics control of the next image, and what the last one asks
    // to be done with its area.
    int disposal = 0, transparent = -1;
    uint16_t delay = 0;
    int last_disposal = 0;
    image_rect last;
    bool ok = true, done = false;
    std::vector<GifPixelType> line;
    while (!done && m.frames.size() < max_frames) {
        GifRecordType type;
        if (DGifGetRecordType(gif, &type) != GIF_OK) {
            ok = false;
            break;
        }
        if (type == TERMINATE_RECORD_TYPE) break;
        if (type == EXTENSION_RECORD_TYPE) {
            int code;
            GifByteType* ext = nullptr;
            if (DGifGetExtension(gif, &code, &ext) != GIF_OK) {
                ok = false;
                break;
            }
            bool first = true;
            while (ext) {
                if (code == GRAPHICS_EXT_FUNC_CODE && first && ext[0] >= 4) {
                    disposal = (ext[1] >> 2) & 7;
                    transparent = (ext[1] & 1) ? ext[4] : -1;
                    delay = uint16_t(ext[2] | ext[3] << 8);
                }
                first = false;
                if (DGifGetExtensionNext(gif, &ext) != GIF_OK) {
                    ok = false;
                    break;
                }
            }
            if (!ok) break;
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) continue;
        if (DGifGetImageDesc(gif) != GIF_OK) {
            ok = false;
            break;
        }
        const GifImageDesc& d = gif->Image;
        const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
        if (!map) {
            err = "an image without a colour table";
            DGifCloseFile(gif, &e);
            return false;
        }
        if (d.ColorMap) {
            if (m.frames.empty() && !gif->SColorMap) {
                take_table(map, m);
            } else {
                m.local_tables = true;
            }
        }
        // The frames, the screen and what disposal 3 keeps.
        if ((m.frames.size() + 3) * uint64_t(screen) * 5 > GIF_MAX_FRAME_BYTES) {
            err = "more frames than the tool holds at once";
            DGifCloseFile(gif, &e);
            return false;
        }
        if (rgba.empty()) {
            rgba.assign(screen * 4, 0);
            index.assign(screen, 0);
        }
        if (transparent >= 0 && m.transparent < 0) m.transparent = transparent;
        // What the previous image left.
        if (last_disposal == 2) clear_rect(m, rgba, index, last);
        if (last_disposal == 3 && !saved_rgba.empty()) {
            rgba = saved_rgba;
            index = saved_index;
        }
        if (disposal == 3) {
            saved_rgba = rgba;
            saved_index = index;
        }
        // Interlaced rows come in four passes.
        static const int pass_start[] = {0, 4, 2, 1}, pass_step[] = {8, 8, 4, 2};
        std::vector<int32_t> rows;
        if (d.Interlace) {
            for (int p = 0; p < 4; p++)
                for (int32_t y = pass_start[p]; y < d.Height; y += pass_step[p]) rows.push_back(y);
        } else {
            for (int32_t y = 0; y < d.Height; y++) rows.push_back(y);
        }
        line.resize(size_t(std::max(d.Width, 1)));
        for (int32_t row : rows) {
            if (DGifGetLine(gif, line.data(), d.Width) != GIF_OK) {
                ok = false;
                break;
            }
            const int32_t y = d.Top + row;
            if (y < 0 || y >= m.height) continue;
            for (int32_t x = 0; x < d.Width; x++) {
                const int32_t sx = d.Left + x;
                const int p = line[size_t(x)];
                if (sx < 0 || sx >= m.width || p == transparent) continue;
                const size_t i = size_t(y) * size_t(m.width) + size_t(sx);
                uint8_t* o = rgba.data() + i * 4;
                if (p < map->ColorCount) {
                    o[0] = map->Colors[p].Red;
                    o[1] = map->Colors[p].Green;
                    o[2] = map->Colors[p].Blue;
                } else {
                    o[0] = o[1] = o[2] = 0;
                }
                o[3] = 255;
                index[i] = uint8_t(p);
            }
        }
        if (!ok) {
            // A file cut inside an image keeps the frames before it.
            if (!m.frames.empty()) m.cut_short = true;
            break;
        }
        zt_gif_movie::frame f;
        f.delay_cs = delay;
        f.rgba = rgba;
        f.index = index;
        m.frames.push_back(std::move(f));
        last_disposal = disposal;
        last = {d.Left, d.Top, d.Width, d.Height};
        disposal = 0;
        transparent = -1;
        delay = 0;
    }
    if (!ok && m.frames.empty()) err = gif_reason(gif->Error);
    if (!ok && !m.frames.empty()) m.cut_short = true;
    DGifCloseFile(gif, &e);
    if (m.frames.empty()) {
        if (err.empty()) err = "no frames";
        return false;
    }
    return true;
}
