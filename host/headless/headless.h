// The scripted host: a virtual clock, input from a script, PNG shots.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The script is read from ZEP_SCRIPT at open unless one was given here.
void headless_set_script(const std::string& text);
// The minimum hit size the host asks for, as a touch screen's would (0, the
// default: none).  A new script starts with none.
void headless_set_min_hit(int size);
// What the program did that a test may check.
struct headless_record {
    std::vector<int> tones;           // each tone started, 0 for a stop
    std::vector<int> modes;           // each mode set
    std::vector<std::string> shapes;  // pointer shapes presented, as hex words
    std::vector<std::string> statuses;  // each line of help given to the host
    uint64_t presents = 0;
};
const headless_record& headless_log();
// A pointer shape as the record writes it: "HX,HY:" then 32 hex words.
std::string headless_shape_text(int hotx, int hoty, const uint16_t* masks);
// Writes an 8-bit palettised PNG of a w x h indexed image; true on success.
bool headless_write_png(const char* path, const uint8_t* pixels, int w, int h, const uint8_t* palette6);
