// Machine services: speaker, delays, keyboard, memory, command interpreter,
// and text-mode output.
#include "toolkit/device/machine.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "toolkit/device/console.h"
#include "toolkit/device/pump.h"
#include "toolkit/device/video.h"
#include "toolkit/os/os.h"
#include "toolkit/zep5.h"

ZEP_MODULE_ID("machine");

void sound(uint32_t hz) {
    if (hz <= 18) return;
    if (const host_backend* h = zep_host()) h->tone(int(hz));
}

void nosound() {
    if (const host_backend* h = zep_host()) h->tone(0);
}

void delay(uint32_t ms) {
    if (ms == 0) return;
    zep_sleep_ms(ms, false);
}

// A key without a character is queued as 0x100 | scan code and handed out
// as 0 followed by the scan code.
static int pending_scan = -1;

int kbhit() {
    if (pending_scan >= 0 || zep_key_waiting()) return 1;
    zep_poll();
    return pending_scan >= 0 || zep_key_waiting();
}

int getch() {
    for (;;) {
        if (pending_scan >= 0) {
            int s = pending_scan;
            pending_scan = -1;
            return s;
        }
        int k = zep_key_take();
        if (k >= 0) {
            if (k & 0x100) {
                pending_scan = k & 0xFF;
                return 0;
            }
            return k & 0xFF;
        }
        zep_poll();
    }
}

static int text_depth = 0;

void zep_text_wanted(bool on) {
    const int was = text_depth;
    text_depth = on ? text_depth + 1 : (text_depth > 0 ? text_depth - 1 : 0);
    if ((was == 0) == (text_depth == 0)) return;
    if (const host_backend* h = zep_host())
        if (h->text_wanted) h->text_wanted(text_depth > 0);
}

void zep_status_text(const char* text) {
    static std::string shown;
    static const host_backend* shownon = nullptr;
    const host_backend* h = zep_host();
    if (!h || !h->status_text || !text || (h == shownon && shown == text)) return;
    shown = text;
    shownon = h;
    h->status_text(text);
}

uint16_t lock_region(const void*, uint32_t) { return 1; }

uint32_t getmemfree() {
    // Available memory as the OS reports it, capped to what 32 bits hold.
    const uint64_t bytes = os_free_memory();
    return bytes > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32_t(bytes);
}

const char* shell_unavailable() {
#ifdef __EMSCRIPTEN__
    return "The shell is not available in a browser.";
#else
    return nullptr;
#endif
}

int spawnlp_shell() { return os_run_shell(zep_termination_requested); }

static void vprint(const char* fmt, va_list ap) {
    char buf[2048];
    vsnprintf(buf, sizeof buf, fmt, ap);
    fputs(buf, stdout);
    fflush(stdout);
    console_write(buf);
}

void zep_textprint(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    vprint(fmt, ap);
    va_end(ap);
}

void zep_fatal(const char* fmt, ...) {
    wsetmode(3);
    va_list ap;
    va_start(ap, fmt);
    vprint(fmt, ap);
    va_end(ap);
    zep_present_if_changed();
    zep_host_stop();
    exit(1);
}
