// Dialog widgets: the question, the message box and its pointers, arrows
// and the gated beep.  Shots are taken over the real editor screen.
#include "editor/sprdialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "editor/sprmacro.h"
#include "editor/sprsetup.h"
#include "host/headless/headless.h"
#include "tests/editor/editor_fixture.h"
#include "toolkit/device/machine.h"
#include "toolkit/device/pump.h"
#include "toolkit/formats/libr.h"
#include "toolkit/wfile.h"
#include "toolkit/wline.h"
#include "toolkit/wpal.h"

namespace {

namespace fs = std::filesystem;

class Dialog : public EditorTest {
protected:
    void TearDown() override {
        set_sound = 1;
        macrostate = 0;
        EditorTest::TearDown();
    }
    // The editor's own screen, palette and font, as far as they are built.
    void editorlook(const std::string& script) {
        const std::string lib = std::string(ZEP_BUILD_DIR) + "/editor/zize.dat";
        zep_test_headless(script);
        vga256();
        wnormscreen();
        if (fs::exists(lib)) {
            setlib(lib.c_str());
            setpassword("");
            getbuttons();
            closelibr();
        }
        const std::string pal = std::string(ZEP_BUILD_DIR) + "/editor/default.pal";
        if (fs::exists(pal)) wloadpalette(pal.c_str(), palette);
        for (int i = 0; i < 3; i++) wsetrgb(uint8_t(253 + i), 60 - 15 * i, 60 - 15 * i, 60 - 15 * i, palette);
        wsetpalette(0, 255, palette);
        drawscreen();
        minit();
        mon();
    }
    static std::vector<uint8_t> frame() { return std::vector<uint8_t>(zep_screen, zep_screen + 64000); }
    static std::string shotdir() {
        std::string d = std::string(ZEP_BUILD_DIR) + "/shots";
        fs::create_directories(d);
        return d;
    }
};

TEST_F(Dialog, YesNoIsAnsweredByTheSideOfTheClickAndRestoresTheScreen) {
    struct answer {
        std::string click;
        int16_t result;
    } const cases[] = {
        {"click 159 100\n", 1},
        {"click 160 100\n", 0},
        {"click 46 95\n", 1},
        // The pointer cannot leave the buttons: far clicks land on their edges.
        {"click 0 0\n", 1},
        {"click 319 199\n", 0},
        {"click 250 100 right\n", 0},
    };
    for (const answer& c : cases) {
        editorlook("release all\n" + c.click);
        const std::vector<uint8_t> before = frame();
        EXPECT_EQ(yesno("Delete all sprites?"), c.result) << c.click;
        EXPECT_EQ(frame(), before) << c.click;
    }
}

TEST_F(Dialog, YesNoBeepsOnlyWithSoundOnButWaitsEitherWay) {
    uint64_t elapsed[2];
    for (int16_t on : {1, 0}) {
        editorlook("release all\nclick 100 100\n");
        set_sound = on;
        const size_t tones = headless_log().tones.size();
        const uint64_t t0 = zep_now_us();
        EXPECT_EQ(yesno("Sure?"), 1);
        elapsed[on] = zep_now_us() - t0;
        std::vector<int> played(headless_log().tones.begin() + long(tones), headless_log().tones.end());
        if (on) {
            EXPECT_EQ(played, (std::vector<int>{1300, 0}));
        } else {
            EXPECT_TRUE(std::find(played.begin(), played.end(), 1300) == played.end());
        }
    }
    EXPECT_GE(elapsed[0], 100000u);
    EXPECT_NEAR(double(elapsed[0]), double(elapsed[1]), 1000000.0 / ZEP_TICKS_PER_SECOND);
}

// A replayed click is not held to the buttons as the pointer is; it
// answers as the pointer would have: left of x 160 OK, else CANCEL.
TEST_F(Dialog, YesNoReadsTheInputEventSoAReplayAnswersIt) {
    zep_temp_dir tmp;
    const std::string name = tmp.file(MACRO_TEMP_NAME);
    const struct {
        const char* what;
        int16_t x, y, result;
    } cases[] = {
        {"on CANCEL", 200, 100, 0},
        {"on OK", 100, 100, 1},
        {"left of the panel", 10, 100, 1},
        {"right of the panel", 310, 100, 0},
        {"above OK", 100, 10, 1},
        {"below OK, its last column", 159, 190, 1},
        {"below CANCEL, its first column", 160, 190, 0},
    };
    for (const auto& c : cases) {
        const std::vector<unsigned char> rec = {uint8_t(c.x), uint8_t(c.x >> 8), uint8_t(c.y), uint8_t(c.y >> 8), 1, 0,
                                                0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        zep_test_write(name, rec);
        editorlook("release all\nframes 20\n");  // time for the replay; no live clicks
        macrofile = fopen(name.c_str(), "rb");
        ASSERT_NE(macrofile, nullptr);
        macrostate = 2;
        EXPECT_EQ(yesno("Replayed?"), c.result) << c.what;
        if (macrofile) fclose(macrofile);
        macrofile = nullptr;
        macrostate = 0;
    }
}

TEST_F(Dialog, YesNoScreenshot) {
    const std::string path = shotdir() + "/yesno.png";
    fs::remove(path);
    editorlook("release all\nframes 2\nshot " + path + "\nclick 100 100\n");
    EXPECT_EQ(yesno("QUIT: Are you sure?"), 1);
    EXPECT_TRUE(fs::exists(path));
}

TEST_F(Dialog, MessageBoxIsCentredAndShowsTheBusyPointer) {
    for (const char* text : {"Loading Sprites...", "Saving Sprites...", "Sprite is larger than 64x64!", "A"}) {
        editorlook("");
        messagebox(text);
        // Edges at 152 - h and 168 + h: the box is centred on x 160.
        const int h = int(strlen(text)) * 8 / 2;
        EXPECT_EQ(zep_screen[100 * 320 + 152 - h], 253) << text;
        EXPECT_EQ(zep_screen[100 * 320 + 168 + h], 255) << text;
        EXPECT_EQ(zep_screen[100 * 320 + 151 - h], 0) << text;
        EXPECT_EQ(zep_screen[100 * 320 + 169 + h], 0) << text;
        EXPECT_EQ(zep_screen[92 * 320 + 160], 253) << text;  // top edge
        EXPECT_EQ(zep_screen[108 * 320 + 160], 255) << text;  // bottom edge
        EXPECT_EQ(std::vector<uint16_t>(mouse_current_shape(), mouse_current_shape() + 32),
                  std::vector<uint16_t>(busycursor, busycursor + 32)) << text;
        EXPECT_EQ(mouse_hotx(), 0);
        EXPECT_EQ(mouse_hoty(), 0);
        if (text[0] == 'L') {
            EXPECT_TRUE(zep_test_save_png(shotdir() + "/messagebox.png"));
        }
    }
    restoremouseshape();
    EXPECT_EQ(std::vector<uint16_t>(mouse_current_shape(), mouse_current_shape() + 32),
              std::vector<uint16_t>(zepnormalcursor, zepnormalcursor + 32));
}

// Two lines (a failure and its reason): one box around the wider, each line
// centred, the box grown by a line and still centred on y 100.
TEST_F(Dialog, MessageBoxTakesASecondLine) {
    editorlook("");
    messagebox("Could not save the sprites!\nNo such directory");
    const int h = int(strlen("Could not save the sprites!")) * 8 / 2;
    EXPECT_EQ(zep_screen[100 * 320 + 152 - h], 253);
    EXPECT_EQ(zep_screen[100 * 320 + 168 + h], 255);
    EXPECT_EQ(zep_screen[87 * 320 + 160], 253);   // top edge, five pixels higher
    EXPECT_EQ(zep_screen[113 * 320 + 160], 255);  // bottom edge, five lower
    // Each line has ink in its own row band, the second centred on its own width.
    auto inked = [](int y1, int y2, int x1, int x2) {
        int n = 0;
        for (int y = y1; y <= y2; y++)
            for (int x = x1; x <= x2; x++) n += zep_screen[y * 320 + x] == 255;
        return n;
    };
    const int w2 = int(strlen("No such directory")) * 8 / 2;
    EXPECT_GT(inked(89, 96, 160 - h, 160 + h), 40);
    EXPECT_GT(inked(99, 106, 160 - w2, 160 + w2), 40);
    EXPECT_EQ(inked(99, 106, 152 - h + 2, 160 - w2 - 1), 0) << "the second line is centred";
    EXPECT_TRUE(zep_test_save_png(shotdir() + "/messagebox_reason.png"));
    restoremouseshape();
}

TEST_F(Dialog, ArrowTipsAndHeads) {
    using pts = std::set<std::pair<int, int>>;
    struct arrow {
        int16_t x1, y1, x2, y2, type, size;
        pts head;  // pixels off the shaft
    } const cases[] = {
        // An up arrow of size 4 at (144,121): tip (144,120), base 140-148 at y 124.
        {144, 121, 144, 128, 0, 1, {{144, 120}, {143, 121}, {145, 121}}},
        {10, 10, 10, 3, 1, 1, {{10, 11}, {9, 10}, {11, 10}}},
        {10, 10, 17, 10, 2, 1, {{9, 10}, {10, 9}, {10, 11}}},
        {10, 10, 3, 10, 3, 1, {{11, 10}, {10, 9}, {10, 11}}},
        {10, 10, 10, 15, 0, -1, {}},
        {10, 10, 10, 15, 7, 3, {}},
    };
    for (const arrow& a : cases) {
        vga256();
        wnormscreen();
        wsetcolor(1);
        wline(a.x1, a.y1, a.x2, a.y2);
        const std::vector<uint8_t> shaft = frame();
        vga256();
        wsetcolor(1);
        varrow(a.x1, a.y1, a.x2, a.y2, a.type, a.size);
        pts extra;
        for (int i = 0; i < 64000; i++)
            if (zep_screen[i] == 1 && shaft[size_t(i)] != 1) extra.insert({i % 320, i / 320});
        EXPECT_EQ(extra, a.head) << a.type << " size " << a.size;
    }
    vga256();
    wsetcolor(1);
    varrow(144, 121, 144, 128, 0, 4);
    EXPECT_EQ(zep_screen[120 * 320 + 144], 1);
    EXPECT_EQ(zep_screen[119 * 320 + 144], 0);
    for (int x = 139; x <= 149; x++) EXPECT_EQ(zep_screen[124 * 320 + x], x >= 140 && x <= 148 ? 1 : 0) << x;
    EXPECT_EQ(zep_screen[125 * 320 + 140], 0);
}

TEST_F(Dialog, SoundIsGatedBySetup) {
    start("");
    const size_t tones = headless_log().tones.size();
    set_sound = 0;
    wsound(550);
    EXPECT_EQ(headless_log().tones.size(), tones);
    set_sound = 1;
    wsound(550);
    ASSERT_EQ(headless_log().tones.size(), tones + 1);
    EXPECT_EQ(headless_log().tones.back(), 550);
    nosound();
}

}  // namespace
