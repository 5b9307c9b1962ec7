// The editor's resource files as the build stages them next to zepsprite:
// each is read back through the toolkit's own loaders and held against the
// places the editor draws it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "editor/sprdialog.h"
#include "tests/support/shots.h"
#include "toolkit/device/video.h"
#include "toolkit/formats/libr.h"
#include "toolkit/formats/loadspr.h"
#include "toolkit/formats/wpcx.h"
#include "toolkit/wpal.h"
#include "toolkit/wscreen.h"
#include "toolkit/wtext.h"

namespace {

std::string staged(const char* name) { return std::string(ZEP_BUILD_DIR) + "/editor/" + name; }

// Loads run with the editor's library selected, as start-up does.
struct with_library {
    with_library() {
        setlib(staged("zize.dat").c_str());
        setpassword("");
    }
    ~with_library() { closelibr(); }
};

// Brightness of a palette entry, 0-63.
int brightness(const uint8_t* pal, int i) { return (pal[i * 3] * 3 + pal[i * 3 + 1] * 6 + pal[i * 3 + 2]) / 10; }

struct interface_images : ::testing::Test {
    block set[80] = {};
    uint8_t pal[WPAL_BYTES] = {};
    void SetUp() override {
        with_library lib;
        ASSERT_EQ(wloadsprites(pal, "sprite2.bin", set, 0, 79), 0);
    }
    void TearDown() override { wfreesprites(set, 0, 79); }
    bool inked(int slot) const {
        const int n = wgetblockwidth(set[slot]) * wgetblockheight(set[slot]);
        for (int i = 0; i < n; i++)
            if (wblockpixels(set[slot])[i]) return true;
        return false;
    }
};

TEST(Resources, LibraryHoldsTheThreeMembersUnderTheirUpperCaseNames) {
    with_library lib;
    std::vector<std::string> names;
    for (lib_node* n = filenode ? filenode->next : nullptr; n; n = n->next) names.push_back(n->name);
    EXPECT_EQ(names, (std::vector<std::string>{"ZIZE.PCX", "SPRITE2.BIN", "LITTLE.WFN"}));
}

TEST_F(interface_images, EveryImageFitsThePlaceTheEditorDrawsItIn) {
    struct place {
        int first, last, width, height;
        const char* where;
    };
    // Largest size each slot may have, from the screen layout and dialogs.
    const place places[] = {
        {1, 60, 14, 15, "tool icon inside its framed button"},
        {61, 61, 18, 16, "mouse between the colour arrows"},
        {62, 63, 15, 16, "palette editor Set and Copy, 15 apart"},
        {64, 64, 24, 16, "palette editor Blend, up to Load"},
        {65, 66, 9, 10, "slider arrows beside the track"},
        {67, 67, 4, 9, "slider knob, drawn clipped to 4 x 9"},
        {68, 68, 20, 15, "exit icon inside its hit box"},
        {69, 69, 13, 26, "sequencer next-slot button"},
        {70, 70, 10, 12, "help button (its flash rectangle)"},
        {71, 71, 15, 31, "palette editing button"},
        {72, 73, 15, 16, "palette editor Load and Save"},
    };
    for (int slot = 0; slot < 80; slot++) ASSERT_NE(set[slot], nullptr) << "slot " << slot;
    for (const place& p : places)
        for (int slot = p.first; slot <= p.last; slot++) {
            EXPECT_LE(wgetblockwidth(set[slot]), p.width) << "slot " << slot << ": " << p.where;
            EXPECT_LE(wgetblockheight(set[slot]), p.height) << "slot " << slot << ": " << p.where;
        }
}

TEST_F(interface_images, EveryToolIconDrawsSomethingExceptTheUnusedButton) {
    for (int slot = 1; slot <= 60; slot++) EXPECT_EQ(inked(slot), slot != 55) << "slot " << slot;
}

TEST(Resources, FontHasEveryPrintableCharacterAndFitsTheFileSelector) {
    wfont f;
    {
        with_library lib;
        f = wloadfont("little.wfn");
    }
    ASSERT_NE(f, nullptr);
    char one[2] = {0, 0};
    for (int c = 32; c < 127; c++) {
        one[0] = char(c);
        EXPECT_GT(wgettextwidth(one, f), 0) << "char " << c;
        // List rows are 7 apart and the mask buttons 6 rows high inside.
        EXPECT_EQ(wgettextheight(one, f), 6) << "char " << c;
    }
    const uint8_t* table = f + (f[15] | f[16] << 8);
    for (int c = 0; c < 32; c++) EXPECT_EQ(f[(table[c * 2] | table[c * 2 + 1] << 8)], 0) << "control code " << c;
    // A mask fits its button (36 wide) and an 8.3 name the list before the size column.
    EXPECT_LE(wgettextwidth("*.spr", f), 35);
    EXPECT_LE(wgettextwidth("WWWWWWWW.MMM", f), 76);
    wfreefont(f);
}

TEST(Resources, PaletteKeepsTheColoursTheInterfaceRelies) {
    uint8_t pal[WPAL_BYTES];
    wloadpalette(staged("default.pal").c_str(), pal);
    const struct {
        int index, r, g, b;
    } fixed[] = {{0, 0, 0, 0}, {1, 63, 63, 63}, {253, 60, 60, 60}, {254, 45, 45, 45}, {255, 30, 30, 30}};
    for (const auto& e : fixed) {
        EXPECT_EQ(pal[e.index * 3], e.r) << e.index;
        EXPECT_EQ(pal[e.index * 3 + 1], e.g) << e.index;
        EXPECT_EQ(pal[e.index * 3 + 2], e.b) << e.index;
    }
    // The help index writes in 252 on the button face.
    EXPECT_GE(brightness(pal, 252) - brightness(pal, 254), 12);
    // The high-contrast mode knows these colours as the ones it replaces.
    for (const zep_display_substitution& s : HIGH_CONTRAST_COLOURS)
        for (int c = 0; c < 3; c++) EXPECT_EQ(pal[s.index * 3 + c], s.held[c]) << "high-contrast entry " << int(s.index);
}

TEST(Resources, TitlePictureLeavesALightBarForTheBlackTextLines) {
    uint8_t pal[WPAL_BYTES];
    block title;
    {
        with_library lib;
        title = wloadpcx("zize.pcx", pal);
    }
    ASSERT_NE(title, nullptr);
    ASSERT_EQ(wgetblockwidth(title), 320);
    ASSERT_EQ(wgetblockheight(title), 200);
    // The title screen writes two lines in colour 0 at (30,180) and (30,190).
    int darkest = 63;
    for (int y = 180; y < 198; y++)
        for (int x = 30; x < 318; x++) darkest = std::min(darkest, brightness(pal, wblockpixels(title)[y * 320 + x]));
    EXPECT_GE(darkest, 40);

    // With ZEP_SHOTS set, the title screen as the editor shows it goes there.
    if (const char* dir = getenv("ZEP_SHOTS")) {
        zep_test_headless("");
        vga256();
        wputblock(0, 0, title, 0);
        memcpy(zep_display_palette, pal, WPAL_BYTES);
        wtextcolor(0);
        wtexttransparent(0);
        wouttextxy(30, 180, nullptr, "ZEP Sprite Editor 5.0");
        wouttextxy(30, 190, nullptr, "By the zepsprite developers");
        EXPECT_TRUE(zep_test_save_png(std::string(dir) + "/title.png"));
        zep_test_headless_stop();
    }
    wfreeblock(title);
}

struct help_topic {
    int number = 0;
    std::vector<std::string> lines;
};

std::vector<help_topic> readhelp() {
    std::vector<help_topic> topics;
    FILE* f = fopen(staged("sprite.hlp").c_str(), "r");
    if (!f) return topics;
    char line[256];
    if (!fgets(line, sizeof line, f)) line[0] = 0;  // the first line is not read by the viewer
    int number, count;
    while (fscanf(f, "%i %i\n", &number, &count) == 2) {
        help_topic t;
        t.number = number;
        for (int i = 0; i < count && fgets(line, sizeof line, f); i++) {
            line[strcspn(line, "\n")] = 0;
            t.lines.push_back(line);
        }
        topics.push_back(t);
    }
    fclose(f);
    return topics;
}

TEST(Resources, HelpHasEveryTopicInOrderAndEachFitsOnePage) {
    std::vector<help_topic> topics = readhelp();
    ASSERT_EQ(topics.size(), 76u);  // 74 for the buttons and areas, the keys, undo and the onion skin
    block set[80] = {};
    uint8_t pal[WPAL_BYTES];
    {
        with_library lib;
        ASSERT_EQ(wloadsprites(pal, "sprite2.bin", set, 0, 79), 0);
    }
    for (size_t k = 0; k < topics.size(); k++) {
        const help_topic& t = topics[k];
        ASSERT_EQ(t.number, int(k) + 1);
        ASSERT_FALSE(t.lines.empty()) << "topic " << t.number;
        // One page is 21 rows; a topic of exactly 21 would turn to an empty page.
        EXPECT_LE(t.lines.size(), 20u) << "topic " << t.number;
        // The index lists titles from x 40 to the end of its band at x 300.
        EXPECT_LE(40 + wgettextwidth(t.lines[0].c_str(), nullptr), 300) << "topic " << t.number;
        int picture = -1;
        for (const std::string& s : t.lines)
            if (!s.empty() && s[0] == '#') picture = atoi(s.c_str() + 1);
        int pictureheight = 0;
        if (picture >= 0) {
            ASSERT_LT(picture, 80) << "topic " << t.number;
            // Shown at (300,4) inside the panel, whose edge is at x 318.
            EXPECT_LE(300 + wgetblockwidth(set[picture]), 318) << "topic " << t.number;
            pictureheight = wgetblockheight(set[picture]);
        }
        if (t.number <= 60) {
            EXPECT_EQ(picture, t.number) << "a tool's topic shows its icon";
        }
        for (size_t row = 0; row < t.lines.size(); row++) {
            const std::string& s = t.lines[row];
            if (!s.empty() && s[0] == '#') continue;
            EXPECT_LE(s.size(), 49u);
            // Text rows beside the picture stay clear of it, the others inside the panel.
            const bool beside = int(4 + 8 * row) < 4 + pictureheight;
            EXPECT_LE(4 + wgettextwidth(s.c_str(), nullptr), beside ? 300 : 318)
                << "topic " << t.number << " row " << row << ": " << s;
        }
    }
    wfreesprites(set, 0, 79);
}

}  // namespace

namespace {

// A library that lacks a member ends the editor the way any fatal error
// does: text mode, the message on the console, status 1.
TEST(Resources, AMissingLibraryMemberEndsTheEditorInTextMode) {
    zep_temp_dir dir;
    zep_test_stage_resources(dir.path);
    zep_test_write(dir.file("tilepad.cfg"), {0, 0, 1, 0, 1, 0});  // configured: no setup screen
    const std::string tool = zep_test_binary("zeptool");
    ASSERT_EQ(zep_test_run(dir.path, {tool, "lib", "extract", "zize.dat", "ZIZE.PCX", "zize.pcx"}).status, 0);
    ASSERT_EQ(zep_test_run(dir.path, {tool, "lib", "create", "zize.dat", "zize.pcx"}).status, 0);
    const std::string sp = dir.file(".script"), log = dir.file("log.txt");
    std::ofstream(sp) << "wait 100\n";
    auto r = zep_test_run(dir.path, {zep_test_binary("zepsprite")},
                          {"ZEP_HOST=headless", "ZEP_SCRIPT=" + sp, "ZEP_HEADLESS_LOG=" + log});
    EXPECT_EQ(r.status, 1) << r.errors;
    EXPECT_NE(r.output.find("File not found in library: SPRITE2.BIN"), std::string::npos) << r.output;
    std::ifstream in(log);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("mode 3"), std::string::npos) << text;
}

}  // namespace
