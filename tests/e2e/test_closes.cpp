// A window close answered in every loop that polls the input: inside a
// dialog, a sub-screen or a drag the first close asks the quit question
// (OK ends the program, CANCEL goes on where it was), and a close while the
// question shows keeps the work and ends the program.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/e2e/editor_script.h"
#include "tests/e2e/recovery_run.h"

namespace {

using namespace edscript;

const std::string bank = tool(TOOL_BANK);
const std::string settle = "frames 3\n";
const std::string close = "quit\nframes 10\n";


const std::string palette_editor = click(PALETTE_EDIT_AREA) + settle;
// Two dots, so that the rotation has a sprite to turn.
const std::string dots = cell(19, 19) + settle + cell(29, 29) + settle;

struct loopcase {
    const char* what;
    std::string setup;  // ends inside the loop
    bool held;          // the setup holds the left button down
    bool same_after;    // CANCEL leaves the loop's screen as it was (it shows nothing that moves)
};

const loopcase loops[] = {
    {"palette editor", palette_editor, false, true},
    {"palette editor, choosing its colour", palette_editor + click(COLOUR_CONTROLS, "set") + settle, false, true},
    {"palette editor, choosing colours to blend", palette_editor + click(COLOUR_CONTROLS, "blend") + settle, false, true},
    {"palette editor, dragging a slider knob", palette_editor + moveto(hitof(COLOUR_CONTROLS, "red knob")) + "press left\n" + settle, true, false},
    {"spray options", tool(TOOL_SPRAY, "right") + settle, false, true},
    {"extra colour box pick", extrabox(2, "right") + settle, false, true},
    {"page grab (tool 34)", bank + settle + tool(TOOL_GRAB) + settle, false, true},
    {"page grab into the slot (tool 40)", bank + settle + tool(TOOL_GRAB_SLOT) + settle, false, true},
    // (Its rectangle blinks, so no two shots need agree.)
    {"page grab, choosing the second corner", bank + settle + tool(TOOL_GRAB) + settle + click(50, 50) + settle,
     false, false},
    {"putting a sprite on the page", bank + settle + tool(TOOL_PUT) + settle, false, true},
    {"stretching onto the page", bank + settle + tool(TOOL_STRETCH_PAGE) + settle, false, true},
    {"polygon, between its points", tool(TOOL_POLYGON) + settle + cell(5, 5) + settle, false, true},
    {"rotate menu", dots + bank + settle + tool(TOOL_ROTATE) + settle, false, false},
    {"sequencer", bank + settle + tool(TOOL_ANIMATE) + settle, false, false},
    {"copy sprites", bank + settle + tool(TOOL_COPY) + settle, false, false},
    {"file selector", tool(TOOL_LOAD) + settle, false, false},
    {"setup screen", bank + settle + tool(TOOL_SETUP) + settle, false, false},
    {"macro repeat count", bank + settle + tool(TOOL_MACRO_PLAY, "right") + settle, false, false},
    {"help, choosing a topic", help + settle, false, false},
    {"dragging a view corner", moveto(VIEW_AREA) + "press left\n" + settle, true, false},
    {"dragging the slot slider", moveto(knobhit(SLIDER_LEFT)) + "press left\n" + settle, true, false},
    {"pencil stroke", moveto(cellx(5), celly(5)) + "press left\n" + settle, true, false},
    {"line", tool(TOOL_LINE) + settle + moveto(cellx(5), celly(5)) + "press left\n" + settle, true, false},
    {"cut", tool(TOOL_CUT) + settle + moveto(cellx(5), celly(5)) + "press left\n" + settle, true, false},
};

class Closes : public editor_dir_test {
protected:
    zep_run_result run(const std::string& script) { return zep_test_run_editor(dir.path, "frames 5\n" + script, false); }
    // The session's recovery copy (the only one: each case starts without).
    std::string recovery() const {
        auto copies = edscript::recovery_copies(edscript::state_dir(dir.path));
        return copies.empty() ? "" : copies[0];
    }
};

TEST_F(Closes, TheFirstCloseAsksAndOkEnds) {
    for (const loopcase& c : loops) {
        const std::string letgo = c.held ? "release left\nframes 10\n" : "";
        auto r = run(c.setup + close + letgo + ok + "frames 5\n");
        EXPECT_EQ(r.status, 0) << c.what << ": " << r.errors;
    }
}

TEST_F(Closes, CancelGoesOnWhereItWas) {
    for (const loopcase& c : loops) {
        if (!c.same_after) continue;
        // The pointer at the same place for both shots: some loops show
        // what is under it.
        const std::string before = dir.file("before.png"), after = dir.file("after.png"), there = moveto(50, 150);
        auto r = run(c.setup + there + "frames 5\nshot " + before + "\n" + close + cancel + there + "frames 10\nshot " +
                     after + "\n");
        EXPECT_EQ(r.status, 3) << c.what << ": the editor should still be running";
        const bytes a = zep_test_read(before), b = zep_test_read(after);
        EXPECT_FALSE(a.empty()) << c.what;
        EXPECT_TRUE(a == b) << c.what << ": the screen should be as it was";
    }
}

TEST_F(Closes, ACloseWhileTheQuestionShowsKeepsTheWork) {
    // Three closes: the question, the emergency exit, one to spare.
    const std::string work = cell(3, 3) + cell(4, 3) + store;
    for (const loopcase& c : loops) {
        std::filesystem::remove_all(edscript::state_dir(dir.path));
        auto r = run(work + c.setup + close + close + close);
        EXPECT_EQ(r.status, 0) << c.what << ": " << r.errors;
        EXPECT_NE(r.errors.find("unsaved sprites kept in " + recovery()), std::string::npos) << c.what;
        EXPECT_GT(zep_test_read(recovery()).size(), 785u) << c.what;
    }
}

}  // namespace
