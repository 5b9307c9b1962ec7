// The headless host.  Time is virtual: waiting advances the clock at once.
// Input comes from a script consumed by the program's own input polls, one
// command per poll; when the script has run out and the program polls for
// input again, the run ends with exit status 3.
#include "host/headless/headless.h"

#include <png.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <sstream>
#include <thread>

#include "host/headless/script.h"
#include "host/host.h"

namespace {

using command = script_command;

std::deque<command> script;
std::string preset_script;
bool have_preset = false;
uint64_t clock_us = 0;
uint64_t hold_until = 0;
int32_t px = 160, py = 100, buttons = 0;
const uint8_t* frame = nullptr;
const uint8_t* palette = nullptr;
int mode = 3;
headless_record record;
FILE* logf = nullptr;
std::string last_shape;
void (*lost_handler)(const char*) = nullptr;
int32_t min_hit = 0;

// Shots taken by the clock rather than at a poll: the screens that show
// while the program waits without reading input (the title, a timed message).
struct timed_shot {
    uint64_t at_us;
    std::string file;
};
std::vector<timed_shot> timed;

constexpr uint64_t TICK_US = 1000000 / 70;

void log_line(const char* fmt, const std::string& a) {
    if (logf) {
        fprintf(logf, fmt, a.c_str());
        fflush(logf);
    }
}

[[noreturn]] void script_error(const command& c, const char* what) {
    fprintf(stderr, "headless: script line %d: %s: %s\n", c.line, what, c.verb.c_str());
    exit(2);
}

// Argument i as a number; script_fault has made sure it is there.
int num(const command& c, size_t i) { return atoi(c.args[i].c_str()); }

void write_shot(const std::string& file) {
    if (!headless_write_png(file.c_str(), frame, 320, 200, palette))
        fprintf(stderr, "headless: cannot write %s\n", file.c_str());
}

// Moves the clock on, taking every timed shot whose moment it passes, in
// the order of their moments.
void advance_to(uint64_t until) {
    if (until <= clock_us) return;
    clock_us = until;
    for (;;) {
        auto due = timed.end();
        for (auto i = timed.begin(); i != timed.end(); ++i)
            if (i->at_us <= clock_us && (due == timed.end() || i->at_us < due->at_us)) due = i;
        if (due == timed.end()) return;
        write_shot(due->file);
        timed.erase(due);
    }
}

// Takes the script's "shot-at" commands out: they wait for the clock, not
// for a poll.
void arm_timed(std::deque<command>& cmds) {
    for (auto i = cmds.begin(); i != cmds.end();) {
        if (i->verb == "shot-at") {
            if (const char* fault = script_fault(*i)) script_error(*i, fault);
            timed.push_back({uint64_t(num(*i, 0)) * 1000, i->args[1]});
            i = cmds.erase(i);
        } else {
            ++i;
        }
    }
}

int h_open(const uint8_t* f, const uint8_t* p, const char**) {
    frame = f;
    palette = p;
    if (const char* lp = getenv("ZEP_HEADLESS_LOG")) logf = fopen(lp, "w");
    if (have_preset) {
        for (const command& c : script_parse(preset_script)) script.push_back(c);
    } else if (const char* sp = getenv("ZEP_SCRIPT")) {
        std::ifstream in(sp);
        if (!in) {
            fprintf(stderr, "headless: cannot read script %s\n", sp);
            exit(2);
        }
        std::stringstream ss;
        ss << in.rdbuf();
        for (const command& c : script_parse(ss.str())) script.push_back(c);
    }
    arm_timed(script);
    return 1;
}

void h_close() {
    if (logf) fclose(logf);
    logf = nullptr;
}

uint64_t h_now() { return clock_us; }

int h_wait(host_event* ev, uint64_t deadline, int input) {
    for (;;) {
        if (!input || hold_until > clock_us) {
            // An input poll lets at most one frame tick pass, however far
            // its deadline: scripts hold for waits counted in polls.
            const uint64_t until = input && clock_us + TICK_US < deadline ? clock_us + TICK_US : deadline;
            advance_to(until);
            return 0;
        }
        if (script.empty()) {
            fprintf(stderr, "headless: script ended while the program was still running\n");
            fflush(stdout);
            exit(3);
        }
        if (script.front().verb == "pause") {
            // Real time passes until the program is stopped from outside.
            static bool announced = false;
            if (!announced) log_line("%s\n", "pause");
            announced = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            const uint64_t until = clock_us + TICK_US < deadline ? clock_us + TICK_US : deadline;
            advance_to(until);
            return 0;
        }
        command c = script.front();
        script.pop_front();
        if (const char* fault = script_fault(c)) script_error(c, fault);
        memset(ev, 0, sizeof *ev);
        if (c.verb == "click" || c.verb == "type") {
            const std::vector<command> steps = script_expand(c);
            script.insert(script.begin(), steps.begin(), steps.end());
        } else if (c.verb == "move") {
            px = num(c, 0);
            py = num(c, 1);
            *ev = {HOST_EV_MOUSE, px, py, buttons, 0};
            return 1;
        } else if (c.verb == "press" || c.verb == "release") {
            const int bit = script_button(c.args.empty() ? "left" : c.args[0]);
            buttons = c.verb == "press" ? (buttons | bit) : (buttons & ~bit);
            *ev = {HOST_EV_MOUSE, px, py, buttons, 0};
            return 1;
        } else if (c.verb == "key") {
            *ev = {HOST_EV_KEY, px, py, buttons, script_key(c.args[0])};
            return 1;
        } else if (c.verb == "wait") {
            hold_until = clock_us + uint64_t(num(c, 0)) * 1000;
        } else if (c.verb == "frames") {
            hold_until = clock_us + uint64_t(num(c, 0)) * TICK_US;
        } else if (c.verb == "shot") {
            write_shot(c.args[0]);
        } else if (c.verb == "shot-after") {
            timed.push_back({clock_us + uint64_t(num(c, 0)) * 1000, c.args[1]});
        } else if (c.verb == "wheel") {
            *ev = {HOST_EV_WHEEL, px, py, buttons, num(c, 0)};
            return 1;
        } else if (c.verb == "lose-display") {
            // As if the display server went away: the handler does not return.
            if (lost_handler) lost_handler("the display was lost");
            exit(1);
        } else if (c.verb == "quit") {
            *ev = {HOST_EV_QUIT, px, py, buttons, 0};
            return 1;
        }
    }
}

void h_present(const uint8_t*, int, int, const uint8_t*, const host_pointer* ptr) {
    record.presents++;
    if (ptr && ptr->visible) {
        std::string text = headless_shape_text(ptr->hotx, ptr->hoty, ptr->masks);
        if (last_shape != text) {
            last_shape = text;
            record.shapes.push_back(text);
            log_line("pointer %s\n", text);
        }
    }
}

void h_set_mode(int m) {
    mode = m;
    record.modes.push_back(m);
    log_line("mode %s\n", std::to_string(m));
}

void h_warp(int x, int y) {
    px = x;
    py = y;
}

void h_confine(int, int, int, int) {}

void h_tone(int hz) {
    record.tones.push_back(hz);
    log_line("tone %s\n", std::to_string(hz));
}

void h_set_lost_handler(void (*lost)(const char*)) { lost_handler = lost; }

int32_t h_min_hit() { return min_hit; }

void h_status_text(const char* text) {
    record.statuses.push_back(text);
    log_line("status %s\n", text);
}

const host_backend backend = {"headless", h_open,    h_close,   h_now,  h_wait,
                              h_present,  h_set_mode, h_warp, h_confine, h_tone, h_set_lost_handler, 0, nullptr, nullptr,
                              h_min_hit, h_status_text, nullptr};

}  // namespace

const host_backend* host_headless_backend() { return &backend; }

void headless_set_script(const std::string& text) {
    preset_script = text;
    have_preset = true;
    script.clear();
    timed.clear();
    hold_until = 0;
    buttons = 0;  // a new script starts with no button held
    min_hit = 0;  // and with no minimum hit size
}

void headless_set_min_hit(int size) { min_hit = size; }

const headless_record& headless_log() { return record; }

std::string headless_shape_text(int hotx, int hoty, const uint16_t* masks) {
    char buf[32 * 4 + 32];
    int n = snprintf(buf, sizeof buf, "%d,%d:", hotx, hoty);
    for (int i = 0; i < 32; i++) n += snprintf(buf + n, sizeof buf - size_t(n), "%04X", masks[i]);
    return buf;
}

bool headless_write_png(const char* path, const uint8_t* pixels, int w, int h, const uint8_t* palette6) {
    FILE* f = fopen(path, "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color pal[256];
    for (int i = 0; i < 256; i++) {
        auto up = [](uint8_t c) { return png_byte(((c & 63) << 2) | ((c & 63) >> 4)); };
        pal[i] = {up(palette6[i * 3]), up(palette6[i * 3 + 1]), up(palette6[i * 3 + 2])};
    }
    png_set_PLTE(png, info, pal, 256);
    png_write_info(png, info);
    for (int y = 0; y < h; y++) png_write_row(png, const_cast<png_bytep>(pixels + y * w));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return fclose(f) == 0;
}
