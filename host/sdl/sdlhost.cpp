// The SDL2 backend: a resizable window showing the indexed frame integer-
// scaled and letterboxed, our own pointer drawn on top, keys turned into
// DOS-style codes, and a square-wave tone.  Drawing goes straight into the
// window surface: no GPU is assumed.
#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/sdl/sdlkeys.h"

#ifdef ZEP_HAVE_X11
#include <X11/Xlib.h>
#endif

namespace {

SDL_Window* window = nullptr;
const char* const TITLE = "Zep Sprite Editor";
SDL_AudioDeviceID audio = 0;
volatile int tone_hz = 0;
bool audio_failed = false;  // tried once, no device
uint64_t tone_off_us = 0;    // when the tone last stopped
// A device silent this long is closed, and the audio subsystem with it: its
// threads (device hot-plug watching) would wake an idle program ten times a
// second.  The next tone opens it again.
constexpr uint64_t AUDIO_IDLE_US = 2000000;
double tone_phase = 0;
int buttons = 0;
std::deque<host_event> pending;
int32_t pointer_x = 160, pointer_y = 100;  // the last pointer position, in frame coordinates
void (*lost_handler)(const char*) = nullptr;
bool close_seen = false;  // a window close, whose quit event may follow
Uint32 close_ms = 0;

// The last image shown, kept to redraw on expose and resize.
std::vector<uint8_t> last_pixels;
int last_w = 320, last_h = 200;
uint8_t last_palette[768];
host_pointer last_pointer;
bool have_image = false;

// Where the 320x200 picture sits in the window.
int scale = 1, off_x = 0, off_y = 0;
int surf_w = 960, surf_h = 600;  // the window surface in pixels, as last drawn
Uint64 perf_freq = 1;

void audio_callback(void*, Uint8* stream, int len) {
    int16_t* out = reinterpret_cast<int16_t*>(stream);
    int n = len / 2;
    int hz = tone_hz;
    for (int i = 0; i < n; i++) {
        if (hz <= 0) {
            out[i] = 0;
            continue;
        }
        tone_phase += double(hz) / 44100.0;
        if (tone_phase >= 1.0) tone_phase -= 1.0;
        out[i] = tone_phase < 0.5 ? 2500 : -2500;
    }
}

// Places the 320x200 picture in a surface of sw x sh pixels.  The text
// console (640x400) takes the same room at half the scale.
void layout(int sw, int sh) {
    int s = std::min(sw / 320, sh / 200);
    if (s < 1) s = 1;
    scale = s;
    off_x = std::max(0, (sw - 320 * s) / 2);
    off_y = std::max(0, (sh - 200 * s) / 2);
    surf_w = sw;
    surf_h = sh;
}

// The frame's part in window columns ox0..ox1 and rows oy0..oy1 (relative
// to the picture's corner) into a 4-byte surface through the colour table.
void convert_rect(SDL_Surface* surf, const uint8_t* pixels, int w, int h, const Uint32* lut, int ox0, int oy0, int ox1,
                  int oy1) {
    const int out_h = 200 * scale;
    // Pixels per source pixel: scale for the frame, scale/2 for the console.
    const int px_scale_num = scale * 320, px_scale_den = w;
    std::vector<int> col_src(size_t(ox1 - ox0));
    for (int x = ox0; x < ox1; x++) col_src[size_t(x - ox0)] = x * px_scale_den / px_scale_num;
    const Uint32* done = nullptr;  // the last row converted, and its source row
    int done_sy = -1;
    for (int y = oy0; y < oy1; y++) {
        int sy = y * h / out_h;
        Uint32* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surf->pixels) + (off_y + y) * surf->pitch) + off_x + ox0;
        if (sy == done_sy) {
            // A repeated source row (scale > 1) is the row above again.
            memcpy(row, done, size_t(ox1 - ox0) * sizeof(Uint32));
            continue;
        }
        const uint8_t* src = pixels + sy * w;
        for (int x = 0; x < ox1 - ox0; x++) row[x] = lut[src[col_src[size_t(x)]]];
        done = row;
        done_sy = sy;
    }
}

// Our pointer over the converted frame (4-byte surface, 320x200 frame).
void draw_pointer(SDL_Surface* surf, const host_pointer& ptr, Uint32 white, Uint32 black) {
    for (int r = 0; r < 16; r++)
        for (int c = 0; c < 16; c++) {
            int fx = ptr.x - ptr.hotx + c, fy = ptr.y - ptr.hoty + r;
            if (fx < 0 || fy < 0 || fx >= 320 || fy >= 200) continue;
            bool sbit = ptr.masks[r] & (0x8000 >> c), cbit = ptr.masks[16 + r] & (0x8000 >> c);
            if (sbit && !cbit) continue;
            for (int yy = 0; yy < scale; yy++) {
                Uint32* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surf->pixels) +
                                                        (off_y + fy * scale + yy) * surf->pitch) +
                              off_x + fx * scale;
                for (int xx = 0; xx < scale; xx++) {
                    if (!sbit) row[xx] = cbit ? white : black;
                    else row[xx] = ~row[xx] & (surf->format->Rmask | surf->format->Gmask | surf->format->Bmask);
                }
            }
        }
}

// What the window shows, when it is a 320x200 frame drawn whole into a
// 4-byte surface: a frame that differs only in part is drawn and sent in
// that part alone (with the pointer's squares, where it was and where it
// is).  Cleared whenever anything else is drawn.
struct shown_frame {
    bool valid = false;
    SDL_Surface* surf = nullptr;
    int surf_w = 0, surf_h = 0;
    uint8_t pixels[64000];
    uint8_t pal[768];
    host_pointer ptr;
    Uint32 lut[256], white = 0, black = 0;
};
shown_frame shown;

void make_lut(SDL_Surface* surf, const uint8_t* pal, Uint32* lut) {
    for (int i = 0; i < 256; i++) {
        auto up = [](uint8_t c) { return Uint8(((c & 63) << 2) | ((c & 63) >> 4)); };
        lut[i] = SDL_MapRGB(surf->format, up(pal[i * 3]), up(pal[i * 3 + 1]), up(pal[i * 3 + 2]));
    }
}

void draw(const uint8_t* pixels, int w, int h, const uint8_t* pal, const host_pointer* ptr) {
    shown.valid = false;
    SDL_Surface* surf = SDL_GetWindowSurface(window);
    if (!surf) return;
    // The surface, not the window size, bounds every write: the two differ
    // for a moment while the window changes size or goes fullscreen.
    layout(surf->w, surf->h);
    if (surf->w < 320 || surf->h < 200) {
        SDL_FillRect(surf, nullptr, SDL_MapRGB(surf->format, 0, 0, 0));
        SDL_UpdateWindowSurface(window);
        return;
    }
    Uint32 lut[256];
    make_lut(surf, pal, lut);
    const Uint32 white = SDL_MapRGB(surf->format, 255, 255, 255), black = SDL_MapRGB(surf->format, 0, 0, 0);
    const int out_w = 320 * scale, out_h = 200 * scale;
    if (surf->format->BytesPerPixel == 4) {
        // The picture covers its rectangle; only the letterbox around it is cleared.
        SDL_Rect bars[4] = {{0, 0, surf->w, off_y},
                            {0, off_y + out_h, surf->w, surf->h - off_y - out_h},
                            {0, off_y, off_x, out_h},
                            {off_x + out_w, off_y, surf->w - off_x - out_w, out_h}};
        for (const SDL_Rect& r : bars)
            if (r.w > 0 && r.h > 0) SDL_FillRect(surf, &r, black);
    } else {
        SDL_FillRect(surf, nullptr, black);
    }
    if (SDL_MUSTLOCK(surf)) SDL_LockSurface(surf);
    if (surf->format->BytesPerPixel == 4) {
        convert_rect(surf, pixels, w, h, lut, 0, 0, out_w, out_h);
        if (ptr && ptr->visible && w == 320) draw_pointer(surf, *ptr, white, black);
    }
    if (SDL_MUSTLOCK(surf)) SDL_UnlockSurface(surf);
    SDL_UpdateWindowSurface(window);
    if (surf->format->BytesPerPixel == 4 && w == 320 && h == 200 && !SDL_MUSTLOCK(surf)) {
        shown.valid = true;
        shown.surf = surf;
        shown.surf_w = surf->w;
        shown.surf_h = surf->h;
        memcpy(shown.pixels, pixels, sizeof shown.pixels);
        memcpy(shown.pal, pal, sizeof shown.pal);
        shown.ptr = ptr ? *ptr : host_pointer{};
        memcpy(shown.lut, lut, sizeof lut);
        shown.white = white;
        shown.black = black;
    }
}

// A box of frame pixels, x0..x1 by y0..y1, grown to hold others.
struct frame_box {
    int x0 = 320, y0 = 200, x1 = 0, y1 = 0;
    void add(int ax0, int ay0, int ax1, int ay1) {
        ax0 = std::max(ax0, 0), ay0 = std::max(ay0, 0), ax1 = std::min(ax1, 320), ay1 = std::min(ay1, 200);
        if (ax0 >= ax1 || ay0 >= ay1) return;
        x0 = std::min(x0, ax0), y0 = std::min(y0, ay0), x1 = std::max(x1, ax1), y1 = std::max(y1, ay1);
    }
    void add_pointer(const host_pointer& p) {
        if (p.visible) add(p.x - p.hotx, p.y - p.hoty, p.x - p.hotx + 16, p.y - p.hoty + 16);
    }
    bool empty() const { return x0 >= x1 || y0 >= y1; }
};

// Draws a 320x200 frame over the one shown when only part of it changed
// (same surface, same palette): that part and the pointer's squares are
// converted and sent; the window ends as a whole draw would leave it.
// False when the whole must be drawn.
bool draw_changes(const uint8_t* pixels, int w, int h, const uint8_t* pal, const host_pointer* ptr) {
    if (!shown.valid || w != 320 || h != 200 || memcmp(pal, shown.pal, sizeof shown.pal)) return false;
    SDL_Surface* surf = SDL_GetWindowSurface(window);
    if (!surf || surf != shown.surf || surf->w != shown.surf_w || surf->h != shown.surf_h) return false;
    frame_box box;
    for (int y = 0; y < 200; y++) {
        const uint8_t *a = pixels + y * 320, *b = shown.pixels + y * 320;
        if (!memcmp(a, b, 320)) continue;
        int x0 = 0, x1 = 320;
        while (a[x0] == b[x0]) x0++;
        while (a[x1 - 1] == b[x1 - 1]) x1--;
        box.add(x0, y, x1, y + 1);
    }
    const host_pointer now = ptr ? *ptr : host_pointer{};
    if (memcmp(&now, &shown.ptr, sizeof now)) box.add_pointer(shown.ptr);
    // The pointer is drawn over freshly converted pixels only (its inverting
    // part would undo itself drawn twice): its whole square goes with any change.
    if (!box.empty() || memcmp(&now, &shown.ptr, sizeof now)) box.add_pointer(now);
    if (!box.empty()) {
        convert_rect(surf, pixels, w, h, shown.lut, box.x0 * scale, box.y0 * scale, box.x1 * scale, box.y1 * scale);
        if (now.visible) draw_pointer(surf, now, shown.white, shown.black);
        const SDL_Rect r = {off_x + box.x0 * scale, off_y + box.y0 * scale, (box.x1 - box.x0) * scale,
                            (box.y1 - box.y0) * scale};
        SDL_UpdateWindowSurfaceRects(window, &r, 1);
        for (int y = box.y0; y < box.y1; y++)
            memcpy(shown.pixels + y * 320 + box.x0, pixels + y * 320 + box.x0, size_t(box.x1 - box.x0));
    }
    shown.ptr = now;
    return true;
}

// The display is gone: nothing may touch it again, not even to close the
// window.  The program's handler keeps the work and ends the process.
[[noreturn]] void display_gone(const char* why) {
    window = nullptr;
    if (lost_handler) lost_handler(why);
    fprintf(stderr, "zepsprite: %s\n", why);
    _exit(1);
}

#ifdef ZEP_HAVE_X11
// Xlib calls this when the connection to the X server breaks (the server
// ended, or the client was killed off it); it must not return to Xlib.
int x_io_error(Display*) { display_gone("the connection to the X display was lost"); }
#endif

void s_set_lost_handler(void (*lost)(const char*)) { lost_handler = lost; }

int s_open(const uint8_t*, const uint8_t*, const char** why) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        *why = "no display available";
        return 0;
    }
    // Without a display the library falls back on drivers that show
    // nothing; an editor nobody can see would run on unnoticed.  Such a
    // driver is taken only when SDL_VIDEODRIVER asks for it by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && !getenv("SDL_VIDEODRIVER"))
        for (const char* unseen : {"offscreen", "dummy", "evdev"})
            if (!strcmp(driver, unseen)) {
                *why = "no display available";
                SDL_Quit();
                return 0;
            }
    window = SDL_CreateWindow(TITLE, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 960, 600,
                              SDL_WINDOW_RESIZABLE);
    if (!window) {
        *why = "cannot open a window";
        SDL_Quit();
        return 0;
    }
#ifdef ZEP_HAVE_X11
    // Set after the window exists, so it replaces whatever handler the
    // library set up while it opened the display.
    if (const char* driver = SDL_GetCurrentVideoDriver(); driver && !strcmp(driver, "x11")) XSetIOErrorHandler(x_io_error);
#endif
    SDL_SetWindowMinimumSize(window, 320, 200);
    SDL_ShowCursor(SDL_DISABLE);
    SDL_StartTextInput();
    perf_freq = SDL_GetPerformanceFrequency();
    layout(960, 600);
    return 1;
}

void s_close() {
    if (audio) SDL_CloseAudioDevice(audio);
    audio = 0;
    if (window) SDL_DestroyWindow(window);
    window = nullptr;
    SDL_Quit();
}

uint64_t s_now() { return uint64_t(double(SDL_GetPerformanceCounter()) * 1e6 / double(perf_freq)); }

// Window points to surface pixels (the same unless the display scales).
void window_scale(int* num_x, int* den_x, int* num_y, int* den_y) {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    *num_x = surf_w;
    *den_x = ww > 0 ? ww : surf_w;
    *num_y = surf_h;
    *den_y = wh > 0 ? wh : surf_h;
}

void to_frame(int wx, int wy, int32_t* x, int32_t* y) {
    int nx, dx, ny, dy;
    window_scale(&nx, &dx, &ny, &dy);
    int fx = wx * nx / dx - off_x, fy = wy * ny / dy - off_y;
    *x = fx >= 0 ? fx / scale : (fx - scale + 1) / scale;
    *y = fy >= 0 ? fy / scale : (fy - scale + 1) / scale;
}

void toggle_fullscreen() {
    Uint32 flags = SDL_GetWindowFlags(window);
    SDL_SetWindowFullscreen(window, (flags & SDL_WINDOW_FULLSCREEN_DESKTOP) ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void redraw() {
    if (have_image) draw(last_pixels.data(), last_w, last_h, last_palette, &last_pointer);
}

// Turns one SDL event into host events; false when it has none.
bool translate(const SDL_Event& e, host_event* ev) {
    memset(ev, 0, sizeof *ev);
    switch (e.type) {
        case SDL_QUIT:
            // Closing the only window also sends a quit event right behind
            // the window's own close event: both are the same close.
            if (close_seen && e.quit.timestamp - close_ms < 1000) {
                close_seen = false;
                return false;
            }
            ev->type = HOST_EV_QUIT;
            return true;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                close_seen = true;
                close_ms = e.window.timestamp;
                ev->type = HOST_EV_QUIT;
                return true;
            }
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                e.window.event == SDL_WINDOWEVENT_RESIZED)
                redraw();
            return false;
        case SDL_MOUSEMOTION: {
            // Fold queued motion into the newest position.
            SDL_Event more;
            int mx = e.motion.x, my = e.motion.y;
            // Only motion directly behind this one: a button event keeps its place.
            while (SDL_PeepEvents(&more, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0 &&
                   more.type == SDL_MOUSEMOTION) {
                SDL_PeepEvents(&more, 1, SDL_GETEVENT, SDL_MOUSEMOTION, SDL_MOUSEMOTION);
                mx = more.motion.x;
                my = more.motion.y;
            }
            ev->type = HOST_EV_MOUSE;
            to_frame(mx, my, &ev->x, &ev->y);
            ev->buttons = buttons;
            pointer_x = ev->x;
            pointer_y = ev->y;
            return true;
        }
        case SDL_MOUSEWHEEL: {
            int steps = e.wheel.y;
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) steps = -steps;
            if (!steps) return false;
            *ev = {HOST_EV_WHEEL, pointer_x, pointer_y, buttons, steps};
            return true;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            int bit = e.button.button == SDL_BUTTON_LEFT ? 1 : e.button.button == SDL_BUTTON_RIGHT ? 2
                      : e.button.button == SDL_BUTTON_MIDDLE ? 4 : 0;
            if (!bit) return false;
            buttons = e.type == SDL_MOUSEBUTTONDOWN ? (buttons | bit) : (buttons & ~bit);
            ev->type = HOST_EV_MOUSE;
            to_frame(e.button.x, e.button.y, &ev->x, &ev->y);
            ev->buttons = buttons;
            pointer_x = ev->x;
            pointer_y = ev->y;
            return true;
        }
        case SDL_KEYDOWN: {
            const sdl_key key = sdl_key_press(e.key.keysym.sym, e.key.keysym.mod & KMOD_CTRL, e.key.keysym.mod & KMOD_ALT,
                                              e.key.keysym.mod & KMOD_SHIFT);
            if (key.action == sdl_key_action::fullscreen) {
                if (!e.key.repeat) toggle_fullscreen();
                return false;
            }
            if (key.action == sdl_key_action::ignore) return false;
            ev->type = HOST_EV_KEY;
            ev->key = key.code;
            return true;
        }
        case SDL_TEXTINPUT: {
            for (const char* p = e.text.text; *p; p++) {
                const int c = sdl_text_code(static_cast<unsigned char>(*p));
                if (c >= 0) pending.push_back({HOST_EV_KEY, 0, 0, buttons, c});
            }
            if (pending.empty()) return false;
            *ev = pending.front();
            pending.pop_front();
            return true;
        }
        default: return false;
    }
}

void close_idle_audio() {
    if (!audio || tone_hz > 0 || s_now() - tone_off_us < AUDIO_IDLE_US) return;
    SDL_CloseAudioDevice(audio);
    audio = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int s_wait(host_event* ev, uint64_t deadline, int) {
    close_idle_audio();
    if (!pending.empty()) {
        *ev = pending.front();
        pending.pop_front();
        return 1;
    }
    for (;;) {
        uint64_t now = s_now();
        SDL_Event e;
        int got;
        if (deadline <= now) {
            got = SDL_PollEvent(&e);
        } else {
            uint64_t ms = (deadline - now + 999) / 1000;
            got = SDL_WaitEventTimeout(&e, int(ms > 1000 ? 1000 : ms));
        }
        if (got && translate(e, ev)) return 1;
        if (!got && s_now() >= deadline) return 0;
        if (deadline <= now) return 0;
    }
}

void s_present(const uint8_t* pixels, int w, int h, const uint8_t* pal, const host_pointer* ptr) {
    last_pixels.assign(pixels, pixels + size_t(w) * h);
    last_w = w;
    last_h = h;
    memcpy(last_palette, pal, 768);
    if (ptr) last_pointer = *ptr;
    have_image = true;
    if (!draw_changes(pixels, w, h, pal, ptr)) draw(pixels, w, h, pal, ptr);
}

void s_set_mode(int) {}

void s_warp(int x, int y) {
    if (!window) return;
    int nx, dx, ny, dy;
    window_scale(&nx, &dx, &ny, &dy);
    SDL_WarpMouseInWindow(window, (off_x + x * scale + scale / 2) * dx / nx, (off_y + y * scale + scale / 2) * dy / ny);
}

void s_confine(int, int, int, int) {}

void s_tone(int hz) {
    if (hz > 0 && !audio && !audio_failed) {
        // A machine without sound makes the audio libraries complain on
        // standard error; the tone is only a courtesy, so keep them quiet.
        fflush(stderr);
        int saved = dup(2), null = open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, 2);
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
            SDL_AudioSpec want{}, have{};
            want.freq = 44100;
            want.format = AUDIO_S16SYS;
            want.channels = 1;
            want.samples = 512;
            want.callback = audio_callback;
            audio = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
            // Without a device the subsystem's threads would only keep waking.
            if (!audio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
        if (saved >= 0) {
            dup2(saved, 2);
            close(saved);
        }
        if (null >= 0) close(null);
        audio_failed = audio == 0;
    }
    if (hz <= 0 && tone_hz > 0) tone_off_us = s_now();
    tone_hz = hz;
    // A silent device is paused so an idle program costs nothing.
    if (audio) SDL_PauseAudioDevice(audio, hz > 0 ? 0 : 1);
}

// The line of help goes into the window's title, after the program's name.
void s_status_text(const char* text) {
    if (!window) return;
    std::string title = TITLE;
    if (*text) title += std::string(" - ") + text;
    SDL_SetWindowTitle(window, title.c_str());
}

const host_backend backend = {"sdl",   s_open,     s_close,   s_now,     s_wait,  s_present,
                               s_set_mode, s_warp, s_confine, s_tone, s_set_lost_handler, 0, nullptr, nullptr,
                               nullptr, s_status_text, nullptr};

}  // namespace

const host_backend* host_sdl_backend() { return &backend; }
