/*
 * Runs the editor as a child process in a fresh temporary directory and checks how it ends when
 * its script or its display fails it, by exit status and error text.
 */
#include <gtest/gtest.h>

#include "tests/support/shots.h"

namespace {

// The script has no quit step, so input runs out after three frames while the editor is still
// open.
TEST(Spine, ScriptedRunEndsWithStatus3WhenScriptRunsOut) {
    zep_temp_dir d;
    auto r = zep_test_run_editor(d.path, "move 10 10\nframes 3\n");
    EXPECT_EQ(r.status, 3) << r.output << r.errors;
    EXPECT_NE(r.errors.find("script ended"), std::string::npos);
}

TEST(Spine, AFaultyScriptLineStopsTheRunWithStatus2AndSaysWhere) {
    const struct {
        const char* script;
        const char* says;
    } cases[] = {
        {"frames 2\n# note\njump 5\n", "headless: script line 3: unknown command: jump"},
        {"click 10 10 thumb\n", "headless: script line 1: unknown button: press"},
        {"frames\n", "headless: script line 1: missing number: frames"},
    };
    for (const auto& c : cases) {
        zep_temp_dir d;
        auto r = zep_test_run_editor(d.path, c.script);
        EXPECT_EQ(r.status, 2) << c.script << r.errors;
        EXPECT_NE(r.errors.find(c.says), std::string::npos) << c.script << r.errors;
    }
}

TEST(Spine, NoDisplayIsOneLineAndStatus1) {
    zep_temp_dir d;
    // Forcing SDL's x11 driver with DISPLAY empty leaves it no display to open, even on a desktop
    // machine.
    auto r = zep_test_run(d.path, {zep_test_binary("zepsprite")}, {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=x11"});
    EXPECT_EQ(r.status, 1);
    // Counts newlines, so a message without a final newline fails too.
    EXPECT_EQ(std::count(r.errors.begin(), r.errors.end(), '\n'), 1) << r.errors;
}

}  // namespace
