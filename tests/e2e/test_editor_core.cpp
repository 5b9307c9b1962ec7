// The editor core driven through its screen: start-up, quitting, storing and
// saving, loading and fetching, slot commands, the number fields, undo and
// the first run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/e2e/editor_script.h"
#include "tests/editor/readonly_dir.h"

namespace {

using namespace edscript;

// Screenshots kept in the build tree for looking at.
std::string keepshot(const std::string& name) {
    std::filesystem::create_directories(std::string(ZEP_BUILD_DIR) + "/shots");
    return "shot " + std::string(ZEP_BUILD_DIR) + "/shots/" + name + "\n";
}

class EditorRun : public editor_dir_test {
protected:
    zep_run_result run(const std::string& script) { return zep_test_run_editor(dir.path, script, false); }
    // Runs the script, saves the set as out.spr and quits.
    bytes runandsave(const std::string& script) {
        auto r = run(script + save("out.spr") + quit);
        EXPECT_EQ(r.status, 0) << r.errors;
        return zep_test_read(dir.file("out.spr"));
    }
    static sprite blank(int w, int h) { return {w, h, bytes(size_t(w * h), 0)}; }
};

TEST_F(EditorRun, QuitWithOkEndsTheProgramAndCancelKeepsItRunning) {
    auto r = run(quit);
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_NE(r.output.find("ZEP SPRITE EDITOR v5.0"), std::string::npos);
    r = run(tool(TOOL_QUIT) + cancel + "frames 5\n");
    EXPECT_EQ(r.status, 3) << "the editor should still be polling: " << r.errors;
    // Closing the window asks the same question.
    r = run("quit\nframes 2\n" + cancel + "frames 5\n");
    EXPECT_EQ(r.status, 3) << r.errors;
    r = run("quit\nframes 2\n" + ok);
    EXPECT_EQ(r.status, 0) << r.errors;
}

TEST_F(EditorRun, ColourControlsAndViewCornersShapeWhatIsStored) {
    std::string s = cell(6, 10) +                                 // colour 1
                    extrabox(2) + cell(7, 10) +                   // extra colour box 2
                    swapcolours + cell(8, 10, 2, "right") +       // swapped: the right button has 2
                    colour(9, "right") + cell(9, 10, 2, "right") +  // palette colour 9 on the right
                    view(15, 39, "right") + store +               // bottom-right corner to (15,39)
                    corner1 + view(5, 9, "right") + nextslot + store;  // top-left to (5,9)
    sprite a = blank(15, 39), b = blank(11, 31);
    const uint8_t dots[] = {1, 2, 2, 9};
    for (int i = 0; i < 4; i++) {
        a.pixels[size_t(10 * 15 + 6 + i)] = dots[i];
        b.pixels[size_t(2 * 11 + 2 + i)] = dots[i];
    }
    EXPECT_EQ(runandsave(s), spritefile(pal, {{0, a}, {1, b}}));
}

TEST_F(EditorRun, AStoredDrawingIsSavedByteForByte) {
    // Pencil dots in three colours, then the whole 64x64 area is stored.
    std::string s = colour(5) + cell(0, 0) + colour(17) + cell(63, 0) + cell(10, 20) + colour(200) + cell(63, 63);
    bytes out = runandsave(s + store);
    sprite exp = blank(64, 64);
    exp.pixels[0] = 5;
    exp.pixels[63] = 17;
    exp.pixels[20 * 64 + 10] = 17;
    exp.pixels[63 * 64 + 63] = 200;
    EXPECT_EQ(out, spritefile(pal, {{0, exp}}));
}

TEST_F(EditorRun, AFetchedSpriteCanBeStoredElsewhere) {
    sprite s{10, 8, bytes(80)};
    for (int i = 0; i < 80; i++) s.pixels[size_t(i)] = uint8_t(i + 1);
    sprite wide = blank(70, 3);
    zep_test_write(dir.file("in.spr"), spritefile(pal, {{0, s}, {3, wide}}));
    // Fetch slot 0, store it into slot 1; the 70-wide sprite in slot 3 cannot
    // be fetched and leaves the edit area as it was, so slot 4 gets slot 0 too.
    bytes out = runandsave(load("in.spr") + "frames 2\n" + keepshot("editor_loaded.png") + fetch + "frames 2\n" +
                           keepshot("editor_fetched.png") + nextslot + store + slot(3) + fetch + "wait 2500\n" +
                           nextslot + store);
    EXPECT_EQ(out, spritefile(pal, {{0, s}, {1, s}, {3, wide}, {4, s}}));
}

TEST_F(EditorRun, DeleteAndInsertMoveTheSlots) {
    set in;
    for (int n : {4, 5, 6, 1999, 2000}) in.push_back({n, sprite{1, 1, {uint8_t(n % 200 + 1)}}});
    zep_test_write(dir.file("in.spr"), spritefile(pal, in));
    auto one = [](int n) { return sprite{1, 1, {uint8_t(n % 200 + 1)}}; };
    struct slotcase {
        std::string script;
        set expected;
    };
    const slotcase cases[] = {
        {slot(5) + tool(TOOL_DELETE_SLOT), {{4, one(4)}, {5, one(6)}, {1998, one(1999)}, {1999, one(2000)}}},
        {slot(2000) + tool(TOOL_DELETE_SLOT), {{4, one(4)}, {5, one(5)}, {6, one(6)}, {1999, one(1999)}}},
        // Slot 2000 is taken: inserting does nothing.
        {slot(5) + tool(TOOL_INSERT_SLOT), in},
        {slot(2000) + tool(TOOL_DELETE_SLOT) + slot(5) + tool(TOOL_INSERT_SLOT), {{4, one(4)}, {6, one(5)}, {7, one(6)}, {2000, one(1999)}}},
    };
    for (const slotcase& c : cases) {
        EXPECT_EQ(runandsave(load("in.spr") + c.script), spritefile(pal, c.expected)) << c.script;
    }
}

TEST_F(EditorRun, NumberFieldsLimitWhatIsTyped) {
    // Width 0 gives one column, 99 gives 64; slot 9999 selects slot 2000.
    bytes out = runandsave(width("0") + store + nextslot + width("99") + store + slot(9999) + store);
    EXPECT_EQ(out, spritefile(pal, {{0, blank(1, 64)}, {1, blank(64, 64)}, {2000, blank(64, 64)}}));
}

TEST_F(EditorRun, NextSlotRepeatsWhileTheRightButtonIsHeld) {
    // A left click steps once; holding the right button runs up to 2000 and stays.
    bytes out = runandsave(nextslot + store + hold(NEXT_AREA, "right", 30000) + store);
    EXPECT_EQ(out, spritefile(pal, {{1, blank(64, 64)}, {2000, blank(64, 64)}}));
    out = runandsave(hold(NEXT_AREA, "right", 40) + store);
    ASSERT_GT(out.size(), 785u);
    int last = out[783] | out[784] << 8;
    EXPECT_GT(last, 3) << "the slot should advance on every pass";
    EXPECT_LT(last, 2000);
}

TEST_F(EditorRun, UndoTakesBackTheStrokesSinceTheToolWasChosen) {
    std::string s = cell(1, 1) + tool(TOOL_PENCIL) + cell(2, 2) + cell(3, 3) + tool(TOOL_UNDO) + store;
    sprite exp = blank(64, 64);
    exp.pixels[1 * 64 + 1] = 1;  // drawn before the pencil was chosen again
    EXPECT_EQ(runandsave(s), spritefile(pal, {{0, exp}}));
}

TEST_F(EditorRun, AFailedSaveKeepsTheOldFileAndItsBackup) {
    std::filesystem::create_directory(dir.file("ro"));
    const bytes old = spritefile(pal, {{0, blank(2, 2)}}), oldbackup = {1, 2, 3};
    zep_test_write(dir.file("ro/HERO.SPR"), old);
    zep_test_write(dir.file("ro/HERO.SPB"), oldbackup);
    zep_run_result r;
    {
        readonly_dir ro(dir.file("ro"));
        if (!ro.works()) GTEST_SKIP() << "cannot make a read-only directory here";
        r = run(cell(5, 5) + store + save("ro/HERO.SPR") + quit);
    }
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(zep_test_read(dir.file("ro/HERO.SPR")), old);
    EXPECT_EQ(zep_test_read(dir.file("ro/HERO.SPB")), oldbackup);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.file("ro")), {}), 2);
}

TEST_F(EditorRun, PencilAndSprayPaintWhileTheButtonIsHeld) {
    // The pencil follows the pointer while the button stays down, each new
    // cell joined to the last by a line: (4,4) to (9,4) to (14,5), jumps of
    // five cells between two polls, leave no gap.  After the release a new
    // press starts a new stroke: (20,20) is not joined to (14,5).
    std::string pencil = "move " + cellat(4, 4) + "\npress left\nframes 2\nmove " + cellat(9, 4) + "\nframes 2\nmove " +
                         cellat(14, 5) + "\nframes 2\nrelease left\nframes 2\n" + cell(20, 20);
    sprite exp = blank(64, 64);
    for (int x = 4; x <= 11; x++) exp.pixels[4 * 64 + x] = 1;
    for (int x = 12; x <= 14; x++) exp.pixels[5 * 64 + x] = 1;
    exp.pixels[20 * 64 + 20] = 1;
    EXPECT_EQ(runandsave(pencil + store), spritefile(pal, {{0, exp}}));

    // The spray keeps adding dots around the cell, paced by the display.
    auto sprayed = [&](int frames) {
        bytes out = runandsave(tool(TOOL_SPRAY) + "move " + cellat(20, 20) + "\npress left\nframes " + std::to_string(frames) +
                               "\nrelease left\nframes 2\n" + store);
        int dots = 0, outside = 0;
        for (int y = 0; y < 64; y++)
            for (int x = 0; x < 64; x++)
                if (out.size() == 785 + 6 + 4096 && out[791 + size_t(y * 64 + x)]) {
                    dots++;
                    outside += x < 17 || x > 22 || y < 17 || y > 22;
                }
        EXPECT_EQ(outside, 0);
        return dots;
    };
    int brief = sprayed(2), held = sprayed(140);
    EXPECT_GE(brief, 1);
    EXPECT_LE(brief, 4);
    EXPECT_GE(held, 15) << "about two seconds of spraying";
}

TEST_F(EditorRun, SavingOverAFileKeepsABackup) {
    const bytes old = spritefile(pal, {{0, blank(2, 2)}});
    zep_test_write(dir.file("out.spr"), old);
    runandsave(cell(0, 0) + store);
    EXPECT_EQ(zep_test_read(dir.file("out.SPB")), old);
}

TEST_F(EditorRun, LoadingAMissingOrForeignFileKeepsTheSprites) {
    zep_test_write(dir.file("junk.spr"), bytes(100, 7));
    bytes out = runandsave(cell(0, 0) + store + load("nothere.spr") + "wait 2500\n" + load("junk.spr") + "wait 2500\n");
    sprite exp = blank(64, 64);
    exp.pixels[0] = 1;
    EXPECT_EQ(out, spritefile(pal, {{0, exp}}));
}

TEST_F(EditorRun, LoadedPalettesGetTheInterfaceGreysUnlessTheColourLockIsOn) {
    bytes dark = pal;
    for (int i = 253 * 3; i < 768; i++) dark[size_t(i)] = 7;
    zep_test_write(dir.file("in.spr"), spritefile(dark, {{0, blank(1, 1)}}));
    bytes greys = dark;
    // The interface greys are those of default.pal.
    std::copy(pal.begin() + 253 * 3, pal.end(), greys.begin() + 253 * 3);
    EXPECT_EQ(runandsave(load("in.spr")), spritefile(greys, {{0, blank(1, 1)}}));
    configure(dir.path, {1, 0, 1, 0, 1, 0});
    EXPECT_EQ(runandsave(load("in.spr")), spritefile(dark, {{0, blank(1, 1)}}));
}

// The pointer is shown on the editor screen from the start, before any
// click: the host is asked to draw it.
TEST_F(EditorRun, ThePointerShowsFromTheStart) {
    std::ofstream(dir.file("s.txt")) << "frames 3\nmove 100 100\nframes 3\n";
    auto r = zep_test_run(dir.path, {zep_test_binary("zepsprite")},
                          {"ZEP_HOST=headless", "ZEP_SCRIPT=s.txt", "ZEP_HEADLESS_LOG=" + dir.file("log.txt"),
                           "XDG_STATE_HOME=" + dir.path + "/.state"});
    EXPECT_EQ(r.status, 3) << r.errors;
    std::ifstream log(dir.file("log.txt"));
    std::string line;
    bool shown = false;
    while (std::getline(log, line)) shown |= line.rfind("pointer ", 0) == 0;
    EXPECT_TRUE(shown) << "no pointer was presented";
}

TEST(EditorFirstRun, WritesTheDefaultConfigurationAndEnds) {
    zep_temp_dir dir;
    auto r = zep_test_run_editor(dir.path, "frames 2\nkey a\nframes 5\n" + keepshot("editor_setup.png") + click(SETUP_CONTROLS, "exit"));
    EXPECT_EQ(r.status, 1) << r.errors;
    EXPECT_EQ(zep_test_read(dir.file("tilepad.cfg")), (bytes{0, 0, 1, 0, 1, 0}));
    EXPECT_NE(r.output.find("run the\nprogram again"), std::string::npos) << r.output;
    // Toggled switches are kept: sound off, then SAVE CONFIG.
    zep_temp_dir d2;
    r = zep_test_run_editor(d2.path, "key a\nframes 5\n" + click(SETUP_CONTROLS, "sound") + click(SETUP_CONTROLS, "save config"));
    EXPECT_EQ(r.status, 1) << r.errors;
    EXPECT_EQ(zep_test_read(d2.file("tilepad.cfg")), (bytes{0, 0, 0, 0, 1, 0}));
}

// Names from outside the program (its arguments, the folder it starts in)
// reach the terminal with every byte a terminal would act on escaped.
TEST(EditorMessages, NamesFromOutsideAreShownEscaped) {
    zep_temp_dir dir;
    const std::string odd = "odd\x1b]0;t\x07\xff";
    const std::string folder = dir.file(odd);
    std::filesystem::create_directory(folder);
    std::filesystem::create_directory(folder + "/tilepad.cfg");  // the configuration cannot be written
    struct {
        const char* what;
        std::vector<std::string> args;
        std::string script;
        int status;
        bool to_stdout;
        std::string shown;
    } cases[] = {
        {"an unknown option", {"\x1b[2J-x"}, "", 2, false, "zepsprite: unknown option \\x1b[2J-x\n"},
        {"the configuration's folder when it is not written", {}, "frames 2\nkey a\nframes 5\n" + click(SETUP_CONTROLS, "exit"), 1,
         true, "Could not write " + dir.path + "/odd\\x1b]0;t\\x07\\xff/tilepad.cfg: the settings were not kept."},
    };
    for (auto& c : cases) {
        auto r = zep_test_run_editor(folder, c.script, true, c.args);
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.errors;
        const std::string& text = c.to_stdout ? r.output : r.errors;
        EXPECT_NE(text.find(c.shown), std::string::npos) << c.what << ": " << text;
        for (const std::string* s : {&r.output, &r.errors})
            for (unsigned char ch : *s) EXPECT_TRUE(ch != 0x1b && ch != 0x07 && ch != 0xff) << c.what << ": byte " << int(ch);
    }
}

}  // namespace
