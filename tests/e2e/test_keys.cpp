// Keys and the wheel end to end: each main-screen shortcut does what a
// click on its button does wherever the pointer rests, Enter and Escape
// answer the questions, the wheel steps the slot, and keys typed while a
// dialog or message shows never reach the main screen.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/e2e/editor_script.h"

namespace {

using namespace edscript;

class KeysRun : public editor_dir_test {
protected:
    zep_run_result run(const std::string& script) { return zep_test_run_editor(dir.path, script, false); }
    bytes runandsave(const std::string& script) {
        std::filesystem::remove(dir.file("out.spr"));
        auto r = run(script + save("out.spr") + quit);
        EXPECT_EQ(r.status, 0) << r.errors;
        return zep_test_read(dir.file("out.spr"));
    }
};

// A stroke from cell (3,3) to (12,7) with the button held.
const std::string drag = "move " + cellat(3, 3) + "\npress left\nframes 2\nmove " + cellat(12, 7) +
                         "\nframes 2\nrelease left\nframes 2\n";

TEST_F(KeysRun, EachShortcutDoesWhatItsButtonDoes) {
    zep_test_write(dir.file("in.spr"), spritefile(pal, {{4, {2, 1, {7, 8}}}}));
    struct shortcut_case {
        const char* what;
        std::string by_key, by_click;
    } const cases[] = {
        {"L chooses the line", "key l\n" + drag + store, tool(TOOL_LINE) + drag + store},
        {"B chooses the box", "key B\n" + drag + store, tool(TOOL_BOX) + drag + store},
        {"F fills", "key f\n" + cell(9, 9) + store, tool(TOOL_FILL) + cell(9, 9) + store},
        {"a letter from the other bank", tool(TOOL_BANK) + "key p\n" + drag + store,
         tool(TOOL_BANK) + tool(TOOL_BANK_BACK) + tool(TOOL_PENCIL) + drag + store},
        {"Ctrl+Z undoes", cell(2, 2) + tool(TOOL_LINE) + drag + "key ctrl+z\n" + store,
         cell(2, 2) + tool(TOOL_LINE) + drag + tool(TOOL_UNDO) + store},
        {"Ctrl+O loads", "key ctrl+o\ntype in.spr\nkey enter\n", load("in.spr")},
        {"the wheel steps the slot", "wheel -3\nframes 2\nwheel 1\nframes 2\n" + cell(1, 1) + store,
         nextslot + nextslot + nextslot + "click " + std::to_string(midx(PREV_AREA.r)) + " " +
             std::to_string(midy(PREV_AREA.r)) + "\n" + cell(1, 1) + store},
    };
    for (const shortcut_case& c : cases) {
        const bytes key = runandsave(c.by_key), click = runandsave(c.by_click);
        EXPECT_GT(key.size(), 785u) << c.what;
        EXPECT_EQ(key, click) << c.what;
    }
    // The set did change in each: the drawn cases store more than a blank.
    EXPECT_NE(runandsave("key l\n" + drag + store), runandsave(store)) << "the stroke is in the file";
}

TEST_F(KeysRun, CtrlSSavesAndCtrlQAsksWithEnterAndEscapeAnswering) {
    auto r = run(cell(4, 4) + store + "key ctrl+s\ntype keys.spr\nkey enter\nframes 2\nkey ctrl+q\nframes 2\nkey esc\n"
                 "frames 5\nkey ctrl+q\nframes 2\nkey enter\n");
    EXPECT_EQ(r.status, 0) << "Escape kept the editor running, Enter quit: " << r.errors;
    EXPECT_GT(zep_test_read(dir.file("keys.spr")).size(), 785u);
    // Escape alone leaves it running to the end of the script.
    r = run("key ctrl+q\nframes 2\nkey esc\nframes 5\n");
    EXPECT_EQ(r.status, 3) << r.errors;
    // A window close asks the same question; Enter answers it.
    r = run("quit\nframes 2\nkey enter\n");
    EXPECT_EQ(r.status, 0) << r.errors;
}

TEST_F(KeysRun, AShortcutDoesTheSameWhereverThePointerRests) {
    // With the pointer on a number field or on "?", the key's click does not
    // open the field or help as well: the stroke after it draws a box.
    const bytes want = runandsave(moveto(STORE_AREA) + "key b\nframes 3\n" + drag + store);
    ASSERT_NE(want, runandsave(drag + store)) << "the key chose the box";
    const struct {
        const char* what;
        hitarea where;
    } places[] = {
        {"the width field", WIDTH_FIELD},
        {"the height field", HEIGHT_FIELD},
        {"the slot field", SLOT_FIELD},
        {"the help button", HELP_BUTTON_AREA},
    };
    for (const auto& p : places) {
        EXPECT_TRUE(runandsave(moveto(p.where) + "key b\nframes 3\n" + drag + store) == want) << p.what;
    }
}

TEST_F(KeysRun, KeysTypedWhileADialogShowsStayThere) {
    // Each case: the same script with and without keys typed while something
    // other than the main screen is up; what is saved must agree.
    const sprite small{8, 8, bytes(64, 1)}, one{16, 16, bytes(256, 1)};
    zep_test_write(dir.file("in.spr"), spritefile(pal, {{0, one}, {1, small}}));
    const std::string bank = tool(TOOL_BANK);
    const struct {
        const char* what;
        std::string before, keys, after;
    } cases[] = {
        // The refusal waits for the button before its message; the S typed
        // then must not choose the spray (nor show its bank) afterwards.
        {"the cursor designer's refusal",
         load("in.spr") + bank + moveto(toolhit(toolcolumn(TOOL_CURSOR), toolrow(TOOL_CURSOR))) + "press left\nframes 2\n",
         "key s\n", "frames 2\nrelease left\nframes 5\n" + tool(TOOL_BANK_BACK) + drag + store},
        {"the spray options", tool(TOOL_SPRAY, "right") + "frames 3\n",
         "type lb\n", "key enter\nframes 5\n" + drag + store},
        {"the palette editor", click(PALETTE_EDIT_AREA) + "frames 3\n", "type fl\n",
         click(COLOUR_CONTROLS, "exit") + "frames 5\n" + drag + store},
        {"the quit question", tool(TOOL_QUIT), "type l\n", cancel + "frames 5\n" + drag + store},
    };
    for (const auto& c : cases) {
        const bytes without = runandsave(c.before + c.after), with = runandsave(c.before + c.keys + c.after);
        EXPECT_GT(without.size(), 785u) << c.what;
        EXPECT_TRUE(with == without) << c.what;
    }
}

}  // namespace
