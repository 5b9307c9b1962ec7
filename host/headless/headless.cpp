// The headless host.  Time is virtual: waiting advances the clock at once.
// Input comes from a script consumed by the program's own input polls, one
// command per poll; when the script has run out and the program polls for
// input again, the run ends with exit status 3.
#include "host/headless/headless.h"

#include <png.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <sstream>

#include "host/host.h"

namespace {

struct command {
    std::string verb;
    std::vector<std::string> args;
    int line;
};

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

constexpr uint64_t TICK_US = 1000000 / 70;

void log_line(const char* fmt, const std::string& a) {
    if (logf) {
        fprintf(logf, fmt, a.c_str());
        fflush(logf);
    }
}

void parse(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        n++;
        std::string verb;
        std::istringstream ls(line);
        ls >> verb;
        if (verb.empty() || verb[0] == '#') continue;
        command c{verb, {}, n};
        if (verb == "type") {
            size_t at = line.find("type") + 4;
            if (at < line.size() && line[at] == ' ') at++;
            c.args.push_back(line.substr(at));
        } else {
            std::string a;
            while (ls >> a) c.args.push_back(a);
        }
        script.push_back(c);
    }
}

int button_bit(const std::string& s) {
    if (s == "left") return 1;
    if (s == "right") return 2;
    if (s == "middle") return 4;
    if (s == "all") return 7;
    return 0;
}

// Key names of the script, as host key codes.
int key_code(const std::string& k) {
    static const struct { const char* name; int code; } names[] = {
        {"esc", 27}, {"enter", 13}, {"backspace", 8}, {"tab", 9}, {"space", 32},
        {"delete", 0x100 | 83}, {"insert", 0x100 | 82}, {"home", 0x100 | 71}, {"end", 0x100 | 79},
        {"left", 0x100 | 75}, {"right", 0x100 | 77}, {"up", 0x100 | 72}, {"down", 0x100 | 80},
        {"pgup", 0x100 | 73}, {"pgdn", 0x100 | 81},
    };
    for (auto& n : names)
        if (k == n.name) return n.code;
    if (k.size() >= 2 && (k[0] == 'f' || k[0] == 'F')) {
        int f = atoi(k.c_str() + 1);
        if (f >= 1 && f <= 10) return 0x100 | (58 + f);
    }
    if (k.size() == 1) return static_cast<unsigned char>(k[0]);
    // ctrl+LETTER: the letter's control code, as a keyboard gives it.
    if (k.size() == 6 && k.compare(0, 5, "ctrl+") == 0 && isalpha(static_cast<unsigned char>(k[5])))
        return (tolower(static_cast<unsigned char>(k[5])) - 'a') + 1;
    return -1;
}

[[noreturn]] void script_error(const command& c, const char* what) {
    fprintf(stderr, "headless: script line %d: %s: %s\n", c.line, what, c.verb.c_str());
    exit(2);
}

int num(const command& c, size_t i) {
    if (i >= c.args.size()) script_error(c, "missing number");
    return atoi(c.args[i].c_str());
}

int h_open(const uint8_t* f, const uint8_t* p, const char**) {
    frame = f;
    palette = p;
    if (const char* lp = getenv("ZEP_HEADLESS_LOG")) logf = fopen(lp, "w");
    if (have_preset) {
        parse(preset_script);
    } else if (const char* sp = getenv("ZEP_SCRIPT")) {
        std::ifstream in(sp);
        if (!in) {
            fprintf(stderr, "headless: cannot read script %s\n", sp);
            exit(2);
        }
        std::stringstream ss;
        ss << in.rdbuf();
        parse(ss.str());
    }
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
            if (deadline > clock_us) clock_us = deadline;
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
            usleep(10000);
            if (deadline > clock_us) clock_us = deadline;
            return 0;
        }
        command c = script.front();
        script.pop_front();
        memset(ev, 0, sizeof *ev);
        if (c.verb == "move") {
            px = num(c, 0);
            py = num(c, 1);
            *ev = {HOST_EV_MOUSE, px, py, buttons, 0};
            return 1;
        } else if (c.verb == "press" || c.verb == "release") {
            int bit = button_bit(c.args.empty() ? "left" : c.args[0]);
            if (!bit) script_error(c, "unknown button");
            buttons = c.verb == "press" ? (buttons | bit) : (buttons & ~bit);
            *ev = {HOST_EV_MOUSE, px, py, buttons, 0};
            return 1;
        } else if (c.verb == "click") {
            std::string b = c.args.size() > 2 ? c.args[2] : "left";
            // Two frames between press and release so every poll loop sees the press.
            script.push_front({"frames", {"2"}, c.line});
            script.push_front({"release", {b}, c.line});
            script.push_front({"frames", {"2"}, c.line});
            script.push_front({"press", {b}, c.line});
            script.push_front({"move", {c.args.size() > 0 ? c.args[0] : "0", c.args.size() > 1 ? c.args[1] : "0"}, c.line});
        } else if (c.verb == "key") {
            int k = key_code(c.args.empty() ? "" : c.args[0]);
            if (k < 0) script_error(c, "unknown key");
            *ev = {HOST_EV_KEY, px, py, buttons, k};
            return 1;
        } else if (c.verb == "type") {
            const std::string& t = c.args[0];
            for (size_t i = t.size(); i-- > 0;)
                script.push_front({"key", {std::string(1, t[i])}, c.line});
        } else if (c.verb == "wait") {
            hold_until = clock_us + uint64_t(num(c, 0)) * 1000;
        } else if (c.verb == "frames") {
            hold_until = clock_us + uint64_t(num(c, 0)) * TICK_US;
        } else if (c.verb == "shot") {
            if (c.args.empty()) script_error(c, "missing file");
            if (!headless_write_png(c.args[0].c_str(), frame, 320, 200, palette))
                fprintf(stderr, "headless: cannot write %s\n", c.args[0].c_str());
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
        } else {
            script_error(c, "unknown command");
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

const host_backend backend = {"headless", h_open,    h_close,   h_now,  h_wait,
                              h_present,  h_set_mode, h_warp, h_confine, h_tone, h_set_lost_handler};

}  // namespace

const host_backend* host_headless_backend() { return &backend; }

void headless_set_script(const std::string& text) {
    preset_script = text;
    have_preset = true;
    script.clear();
    hold_until = 0;
    buttons = 0;  // a new script starts with no button held
}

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
