// The browser backend.  The page (page.js) owns the canvas, the input
// listeners, the sound and the file store; this side converts frames,
// draws the pointer and waits.  Waiting yields to the browser: the program
// keeps its blocking shape, and while it waits the page sleeps until an
// input event or the deadline, whichever comes first.
#include <emscripten.h>

#include <cstring>

#include "host/host.h"
#include "host/web/webkeys.h"

// The page's side of the interface: every browser call is made there.
EM_JS(int, page_take_event, (int32_t* out), {
    const ev = Module.zepPage.takeEvent();
    if (!ev) return 0;
    HEAP32.set(ev, out >> 2);
    return 1;
});

EM_ASYNC_JS(void, page_block, (double timeout_ms), { await Module.zepPage.block(timeout_ms); });

// cost_ms: the time the conversion took, for the page's figures.
EM_JS(void, page_show, (const uint32_t* rgba, int w, int h, double cost_ms), { Module.zepPage.show(rgba, w, h, cost_ms); });

EM_JS(void, page_tone, (int hz), { Module.zepPage.tone(hz); });

EM_JS(void, page_opened, (), { Module.zepPage.opened(); });

EM_JS(void, page_text_wanted, (int on), { Module.zepPage.textWanted(on); });

EM_JS(int, page_min_hit, (), { return Module.zepPage.minHit(); });

EM_JS(void, page_status_text, (const char* text), { Module.zepPage.statusText(UTF8ToString(text)); });

namespace {

// One converted image, RGBA in memory order, read by the page when it draws.
uint32_t rgba[640 * 400];

uint64_t w_now() { return uint64_t(emscripten_get_now() * 1000.0); }

int w_open(const uint8_t*, const uint8_t*, const char**) {
    page_opened();
    return 1;
}

void w_close() { page_tone(0); }

int w_wait(host_event* ev, uint64_t deadline, int) {
    for (;;) {
        int32_t raw[5];
        if (page_take_event(raw)) {
            ev->type = raw[0];
            ev->x = raw[1];
            ev->y = raw[2];
            ev->buttons = raw[3];
            ev->key = raw[4];
            return 1;
        }
        const uint64_t now = w_now();
        if (now >= deadline) return 0;
        // Far deadlines need no timer: the next event wakes the page.
        const uint64_t left = deadline - now;
        page_block(left > 3600ull * 1000000 ? -1.0 : double(left) / 1000.0);
    }
}

uint32_t pack(uint8_t r, uint8_t g, uint8_t b) { return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | 0xFF000000u; }

void w_present(const uint8_t* pixels, int w, int h, const uint8_t* pal, const host_pointer* ptr) {
    if (w * h > int(sizeof rgba / sizeof rgba[0])) return;
    const double t0 = emscripten_get_now();
    uint32_t lut[256];
    auto up = [](uint8_t c) { return uint8_t(((c & 63) << 2) | ((c & 63) >> 4)); };
    for (int i = 0; i < 256; i++) lut[i] = pack(up(pal[i * 3]), up(pal[i * 3 + 1]), up(pal[i * 3 + 2]));
    const int n = w * h;
    for (int i = 0; i < n; i++) rgba[i] = lut[pixels[i]];
    if (ptr && ptr->visible && w == 320) {
        // The pointer as the window draws it: the screen mask keeps, the
        // cursor mask sets; both set inverts.
        for (int r = 0; r < 16; r++)
            for (int c = 0; c < 16; c++) {
                const int fx = ptr->x - ptr->hotx + c, fy = ptr->y - ptr->hoty + r;
                if (fx < 0 || fy < 0 || fx >= 320 || fy >= 200) continue;
                const bool sbit = ptr->masks[r] & (0x8000 >> c), cbit = ptr->masks[16 + r] & (0x8000 >> c);
                uint32_t& p = rgba[fy * 320 + fx];
                if (!sbit) p = cbit ? pack(255, 255, 255) : pack(0, 0, 0);
                else if (cbit) p = ~p | 0xFF000000u;
            }
    }
    page_show(rgba, w, h, emscripten_get_now() - t0);
}

void w_set_mode(int) {}

// The browser does not let a page move or hold the system pointer; the
// program's own pointer follows the next real move.
void w_warp(int, int) {}
void w_confine(int, int, int, int) {}

void w_tone(int hz) { page_tone(hz); }

void w_text_wanted(int on) { page_text_wanted(on); }

int (*keep_handler)(int) = nullptr;
void w_set_keep_handler(int (*keep)(int)) { keep_handler = keep; }

int32_t w_min_hit() { return page_min_hit(); }

void w_status_text(const char* text) { page_status_text(text); }

int (*export_handler)(const char*, const char*) = nullptr;
void w_set_export_handler(int (*write)(const char*, const char*)) { export_handler = write; }

// A page does not lose its display: no lost handler.
const host_backend backend = {"web",  w_open,  w_close, w_now,   w_wait, w_present,     w_set_mode,
                              w_warp, w_confine, w_tone, nullptr, 1,     w_text_wanted, w_set_keep_handler,
                              w_min_hit, w_status_text, w_set_export_handler};

}  // namespace

const host_backend* host_web_backend() { return &backend; }

// Called by the page for each key press: the key's name as the browser
// gives it and the modifiers.  Returns the host key code, or -1 for keys the
// program does not take.
extern "C" EMSCRIPTEN_KEEPALIVE int zep_web_key_code(const char* key, int ctrl, int alt) {
    return web_key_code(key, ctrl != 0, alt != 0);
}

// Called by the page when it may be hidden or unloaded with no further
// notice: write 1 keeps unsaved work now.  Returns 1 while work is unsaved.
extern "C" EMSCRIPTEN_KEEPALIVE int zep_web_keep(int write) { return keep_handler ? keep_handler(write) : 0; }

// Called by the page before it converts the work in hand: the set and the
// animation sequence written to the two files.  0 when both were written.
extern "C" EMSCRIPTEN_KEEPALIVE int zep_web_export(const char* set, const char* seq) {
    return export_handler ? export_handler(set, seq) : 1;
}
