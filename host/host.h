// The narrow interface between the program and the machine it runs on.
// A backend turns native events into host_event records, shows the frame,
// keeps time and plays tones.  Everything else (pointer bounds, buttons,
// the visibility counter, pacing) lives in the toolkit's device services.
#pragma once
#include <cstdint>

enum host_event_type : int32_t {
    HOST_EV_NONE = 0,
    HOST_EV_MOUSE = 1,  // x, y (320x200 coordinates, may lie outside), buttons
    HOST_EV_KEY = 2,    // key: DOS-style code, 0x100 | scan for keys without a character
    HOST_EV_QUIT = 3,   // the user asked to close the window
    HOST_EV_WHEEL = 4,  // key: wheel steps, positive turned away from the user (up); x, y, buttons as for MOUSE
    HOST_EV_CONTRAST = 5,  // key: 1 the high-contrast display mode, 0 the normal one (a page control)
    HOST_EV_TERMINATE = 6,  // the system asks the program to end, as a termination signal does: keep the work and stop
    HOST_EV_STORE = 7,  // key: 0 the host could not keep the files the program wrote, 1 it keeps them again
    HOST_EV_CANCEL = 8,  // the stroke just released is cancelled (a second finger on a touch screen): take it back
};

struct host_event {
    int32_t type;
    int32_t x, y;
    int32_t buttons;  // bit 0 left, bit 1 right, bit 2 middle
    int32_t key;
};

// What the backend needs to draw the pointer as an overlay.
struct host_pointer {
    int32_t visible;
    int32_t x, y;        // hot spot position in 320x200 coordinates
    int32_t hotx, hoty;  // hot spot inside the 16x16 shape
    uint16_t masks[32];  // 16 screen-mask words, then 16 cursor-mask words
};

struct host_backend {
    const char* name;
    // Opens the display.  frame (64000 bytes) and palette (768 six-bit
    // components) stay valid until close.  Returns 1, or 0 with a reason.
    int (*open)(const uint8_t* frame, const uint8_t* palette, const char** why);
    void (*close)();
    uint64_t (*now_us)();
    // Delivers one pending event (returns 1) or waits until one arrives or the
    // clock reaches deadline_us (returns 0).  input = 0 means the program is
    // not polling input (a delay or a retrace wait): a scripted backend then
    // only lets time pass.  The deadline may lie up to a second ahead (an
    // input poll while the program waits only for input): a backend sleeps
    // until the event or the deadline, not in frame ticks; a scripted one
    // lets time pass only up to its next input.
    int (*wait_event)(host_event* ev, uint64_t deadline_us, int input);
    // Shows an indexed image (the 320x200 frame, or the 640x400 text
    // console) through a palette of 6-bit components, pointer on top.
    void (*present)(const uint8_t* pixels, int w, int h, const uint8_t* palette, const host_pointer* ptr);
    // 0x13 graphics, 3 text console.
    void (*set_mode)(int mode);
    // Moves the visible pointer (320x200 coordinates).
    void (*warp)(int x, int y);
    // Confines the visible pointer to the inclusive rectangle.
    void (*confine)(int x1, int y1, int x2, int y2);
    // Square-wave tone; 0 stops it.
    void (*tone)(int hz);
    // May be null.  Registers what the backend calls when its display is
    // gone for good (the display server died or dropped the connection, the
    // window system failed).  The call comes from inside the window system's
    // error path and does not return: the program keeps its work there and
    // ends the process without touching the display again.
    void (*set_lost_handler)(void (*lost)(const char* why));
    // 1 when the program needs no wake-up to notice a termination signal
    // (the host has none, as in a browser); 0 keeps every idle sleep to at
    // most a second, since a signal does not end the backend's wait.
    int32_t no_signals;
    // May be null.  The program reads typed text (1: a name box, a number
    // field, the text tool) or has stopped reading it (0).  A host whose
    // keyboard is shown on demand (a touch screen) raises it for 1 and
    // lowers it for 0; others may do nothing.
    void (*text_wanted)(int on);
    // May be null.  Registers what the backend calls, outside the program's
    // own flow, when the program may be ended with no further notice (a page
    // being hidden or unloaded).  keep(1) writes the recovery copy of unsaved
    // work now; keep(0) only asks.  Both return 1 when there is work not yet
    // saved.  The call does not draw or wait.
    void (*set_keep_handler)(int (*keep)(int write));
    // May be null (none).  The smallest width and height, in 320x200 pixels,
    // the host wants the area a click must hit to have: a fingertip on a
    // touch screen covers more than a small button.  0 asks for none, and
    // the program tests its areas as they are.  Asked at each click, so the
    // answer may change while the program runs (a pointing device plugged in
    // or taken away, the window resized).
    int32_t (*min_hit)();
    // May be null.  A line of help about what the program is doing (the
    // current tool and what the next click does), for the host to show
    // outside the frame: a window's title, a page's status line.  UTF-8,
    // valid only during the call; sent again only when it changes.
    void (*status_text)(const char* text);
    // May be null.  Registers what the backend calls, outside the program's
    // own flow, to have the work in hand written out for the host's
    // converters: the sprite set with its palette as a sprite file at set,
    // the animation sequence as a sequence file at seq.  0 when both were
    // written, 1 otherwise.  The call does not draw or wait.
    void (*set_export_handler)(int (*write)(const char* set, const char* seq));
};

// Backends.  main picks one: ZEP_HOST=headless selects the scripted host;
// the browser build has only its own.
const host_backend* host_sdl_backend();
const host_backend* host_headless_backend();
const host_backend* host_web_backend();
