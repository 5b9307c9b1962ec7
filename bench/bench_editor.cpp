// The editor's actions timed through the real program on the headless host
// (virtual clock: waits cost nothing, so what is left is the work): a
// 36-frame rotation, fill clicks, a grid grab, and loading and saving a
// full set, each against the same session without the action.  Medians of
// runs taken in turn; CPU time of the editor process.
//   zep_bench_editor [runs]
//   zep_bench_editor --scripts DIR   writes the scripts and their files into
//                                    DIR instead (for a profiler), then stops
#include <sys/resource.h>

#include <algorithm>
#include <fstream>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/e2e/test_pics_support.h"

using namespace pics;

namespace {

double child_cpu() {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

uint8_t sheet(int x, int y) {
    if (y >= 192) return 0;
    const int q = x / 16, r = y / 16, cx = x % 16 - 8, cy = y % 16 - 8;
    return cx * cx + cy * cy > 49 ? 0 : uint8_t(16 + (r * 20 + q) % 200);
}

// A 64x64 sprite of rings in many colours, and a full set of them.
sprite rings() {
    sprite s{64, 64, bytes(64 * 64)};
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) s.pixels[size_t(y * 64 + x)] = uint8_t(((x - 32) * (x - 32) + (y - 32) * (y - 32)) / 40 % 7 * 30 + 5);
    return s;
}

struct action {
    const char* what;
    std::string script, base;
    int count;  // actions in the script
};

}  // namespace

int main(int argc, char** argv) {
    const bool scripts_only = argc > 2 && std::string(argv[1]) == "--scripts";
    const int runs = argc > 1 && !scripts_only ? atoi(argv[1]) : 7;
    zep_temp_dir temp;
    struct {
        std::string path;
        std::string file(const std::string& n) const { return path + "/" + n; }
    } dir{scripts_only ? std::string(argv[2]) : temp.path};
    zep_test_stage_resources(dir.path);
    configure(dir.path);
    const bytes pal = zep_test_read(dir.file("default.pal"));
    zep_test_write(dir.file("in.spr"), spritefile(pal, {{0, rings()}}));
    set full;
    for (int n = 0; n <= 2000; n++) full.push_back({n, rings()});
    zep_test_write(dir.file("full.spr"), spritefile(pal, full));
    zep_test_write(dir.file("sheet.blk"), blkfile(320, 200, sheet));

    const std::string start = load("in.spr") + fetch;
    std::string rotate = start + bankswitch + tool(TOOL_ROTATE) + "frames 2\n";
    for (int i = 0; i < 26; i++) rotate += "click 188 125\n";  // End 10 -> 36
    const std::string rotate_menu = rotate + "click 160 161\nframes 2\n" + bankswitch + quit;  // Done
    rotate += "click 160 145\nframes 2\n" + bankswitch + quit;                                  // Multiple Frames
    std::string fill = start + tool(TOOL_FILL), nofill = start + tool(TOOL_FILL);
    for (int i = 0; i < 50; i++) {
        fill += colour(i % 2 ? 5 : 9) + cell(32, 32);
        nofill += colour(i % 2 ? 5 : 9);
    }
    fill += quit;
    nofill += quit;
    const std::string grid_start = loadpic(BLK, "sheet.blk") + "click 160 100 right\nframes 2\n" + cancelrow + nextslot +
                                   bankswitch + tool(TOOL_GRID_GRAB) + "frames 2\nclick 75 162\nframes 2\nclick 160 100\nframes 2\n";
    const std::string grid = grid_start + "click 160 162\nframes 2\nclick 245 162\nframes 2\n" + bankswitch + quit;
    const std::string nogrid = grid_start + "click 245 162\nframes 2\n" + bankswitch + quit;
    const std::string loadsave = load("full.spr") + save("out.spr") + quit;

    const action actions[] = {
        {"36-frame rotation", rotate, rotate_menu, 1},
        {"fill click", fill, nofill, 50},
        {"grid grab (240 cells)", grid, nogrid, 1},
        {"load and save a full set (2001 slots)", loadsave, quit, 1},
    };
    if (scripts_only) {
        // One session that changes and saves the set, for comparing the
        // saved bytes of two builds: a rotation each way, fills, a grid grab.
        std::string session = start + bankswitch + tool(TOOL_ROTATE) + "frames 2\n";
        for (int i = 0; i < 26; i++) session += "click 188 125\n";
        session += "click 160 145\nframes 2\n" + tool(TOOL_ROTATE) + "frames 2\n";
        for (int i = 0; i < 40; i++) session += "click 188 95\n";  // Start past End: turning the other way
        session += "click 160 145\nframes 2\n" + bankswitch + tool(TOOL_FILL);
        for (int i = 0; i < 6; i++) session += colour(i % 2 ? 5 : 9) + cell(10 + i * 7, 32);
        session += save("out.spr") + quit;
        std::ofstream(dir.file("session.txt")) << session;
        int k = 0;
        for (const auto& a : actions) {
            std::ofstream(dir.file("action" + std::to_string(k) + ".txt")) << a.script;
            std::ofstream(dir.file("action" + std::to_string(k++) + "-without.txt")) << a.base;
        }
        return 0;
    }
    printf("| action | with / without (ms, median of %d) | one action |\n|---|---|---|\n", runs);
    for (const auto& a : actions) {
        std::vector<double> with, without;
        for (int r = 0; r < runs; r++)
            for (int k = 0; k < 2; k++) {
                const double c0 = child_cpu();
                auto res = zep_test_run_editor(dir.path, k ? a.base : a.script, false);
                const double c1 = child_cpu();
                if (res.status != 0) {
                    fprintf(stderr, "%s: the editor ended with %d: %s\n", a.what, res.status, res.errors.c_str());
                    return 1;
                }
                (k ? without : with).push_back(c1 - c0);
            }
        std::sort(with.begin(), with.end());
        std::sort(without.begin(), without.end());
        const double w = with[with.size() / 2], wo = without[without.size() / 2];
        printf("| %s | %.2f / %.2f | %.3f ms |\n", a.what, w * 1e3, wo * 1e3, (w - wo) * 1e3 / a.count);
    }
    return 0;
}
