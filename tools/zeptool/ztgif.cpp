// GIF writing through giflib, into memory.
#include "tools/zeptool/ztgif.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>

#include "tools/zeptool/ztfiles.h"

static int put_bytes(GifFileType* gif, const GifByteType* bytes, int n) {
    std::vector<uint8_t>* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), bytes, bytes + n);
    return n;
}

static bool failed(GifFileType* gif, std::string& err) {
    err = GifErrorString(gif->Error);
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
        err = GifErrorString(e);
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
        err = GifErrorString(e);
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

}  // namespace

bool zt_gif_describe(const uint8_t* data, size_t size, zt_gif_summary& info, std::string& err) {
    info = zt_gif_summary();
    gif_source src = {data, size, 0};
    int e = 0;
    GifFileType* gif = DGifOpen(&src, get_bytes, &e);
    if (!gif) {
        err = GifErrorString(e);
        return false;
    }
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
    if (!ok) err = GifErrorString(gif->Error);
    DGifCloseFile(gif, &e);
    return ok;
}
