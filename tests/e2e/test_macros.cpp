// Mouse macros end to end: a macro recorded and saved in one run of the
// editor, loaded and replayed in another, leaves the same sprite file.  The
// macro drives the main loop, the file selector and the slot commands.
#include <gtest/gtest.h>

#include "tests/e2e/editor_script.h"
#include "toolkit/device/dosdir.h"

namespace {

using namespace edscript;

TEST(EditorMacro, ReplayInAnotherRunGivesTheSameSpriteFile) {
    zep_temp_dir rec, play;
    const sprite small{2, 2, {1, 2, 3, 4}};
    for (const zep_temp_dir* d : {&rec, &play}) {
        zep_test_stage_resources(d->path);
        ASSERT_EQ(zep_test_read(d->file("default.pal")).size(), 768u) << "resources not staged";
        configure(d->path);
        zep_test_write(d->file("in.spr"), spritefile(zep_test_read(d->file("default.pal")), {{5, small}}));
    }
    // The recording loads in.spr by clicking its row in the file selector
    // (after the drives and ".."), so the replay drives the selector too.
    const int row = int(dos_drives().size()) + 1;
    const std::string pick = tool(TOOL_LOAD) + "click 100 " + std::to_string(10 + 45 + 7 * row) + "\n";
    // Tool buttons 48-52 are on the second bank; 29 and 59 switch banks.
    // A quick pencil stroke from cell (30,30) to (36,33): its line is
    // recorded poll by poll and replays the same.
    const std::string drag = "move " + cellat(30, 30) + "\npress left\nframes 1\nmove " + cellat(36, 33) +
                             "\nframes 1\nrelease left\nframes 2\n";
    const std::string edits = tool(TOOL_BANK_BACK) + pick + tool(TOOL_PENCIL) + colour(5) + cell(3, 3) + cell(10, 10) + colour(40) +
                              cell(20, 5) + drag + store + nextslot + colour(7) + cell(1, 1) + cell(63, 63) + store +
                              tool(TOOL_BANK);
    auto r = zep_test_run_editor(rec.path, tool(TOOL_BANK) + tool(TOOL_MACRO_START) + edits + tool(TOOL_MACRO_STOP) + tool(TOOL_MACRO_SAVE) +
                                                   "type m.smc\nkey enter\n" + tool(TOOL_BANK_BACK) + save("a.spr") + quit,
                                 false);
    ASSERT_EQ(r.status, 0) << r.errors;
    const bytes macro = zep_test_read(rec.file("m.smc"));
    ASSERT_GE(macro.size(), 12u);
    EXPECT_EQ(macro.size() % 6, 0u);
    EXPECT_EQ(bytes(macro.end() - 6, macro.end()), bytes(6, 0xFF));
    EXPECT_EQ(zep_test_read(rec.file("sprmacro.tmp")), macro);
    const bytes recorded = zep_test_read(rec.file("a.spr"));

    zep_test_write(play.file("m.smc"), macro);
    r = zep_test_run_editor(play.path, tool(TOOL_BANK) + tool(TOOL_MACRO_LOAD) + "type m.smc\nkey enter\n" + tool(TOOL_MACRO_PLAY) +
                                           "wait 20000\n" + tool(TOOL_BANK_BACK) + save("b.spr") + quit,
                            false);
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(zep_test_read(play.file("sprmacro.tmp")), macro);
    const bytes replayed = zep_test_read(play.file("b.spr"));
    ASSERT_FALSE(recorded.empty());
    EXPECT_EQ(replayed, recorded);

    // The drawing really is in the file: slot 0 and slot 1 hold sprites.
    const bytes pal = zep_test_read(rec.file("default.pal"));
    sprite s0{64, 64, bytes(64 * 64, 0)}, s1{64, 64, bytes(64 * 64, 0)};
    s0.pixels[3 * 64 + 3] = 5;
    s0.pixels[10 * 64 + 10] = 5;
    s0.pixels[5 * 64 + 20] = 40;
    for (auto [x, y] : {std::pair{30, 30}, {31, 31}, {32, 31}, {33, 32}, {34, 32}, {35, 33}, {36, 33}})
        s0.pixels[size_t(y) * 64 + size_t(x)] = 40;
    s1 = s0;
    s1.pixels[1 * 64 + 1] = 7;
    s1.pixels[63 * 64 + 63] = 7;
    EXPECT_EQ(recorded, spritefile(pal, {{0, s0}, {1, s1}, {5, small}}));
}

}  // namespace
