// GIF writing through giflib, into memory.
#include "tools/zeptool/ztgif.h"

#include <gif_lib.h>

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
                   std::vector<uint8_t>& out, std::string& err) {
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

    // Loop for ever.
    static const GifByteType app[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    static const GifByteType loop[] = {1, 0, 0};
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
