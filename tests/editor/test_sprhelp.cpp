// Online help: what a click asks for, the titles, the topic viewer's pages
// and the index, seen through the frames shown whenever the user pressed a
// button or a key.
#include "editor/sprhelp.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "editor/sprdialog.h"
#include "host/headless/headless.h"
#include "tests/editor/editor_fixture.h"
#include "tests/editor/test_sprhelp_frames.h"
#include "toolkit/device/machine.h"
#include "toolkit/device/pump.h"
#include "toolkit/wtext.h"

namespace {

using shown_frames::frame;
using shown_frames::seen;

// Where text drawn at (x, y) has its glyph pixels, as a 320x200 mask.
frame glyphs(int x, int y, const char* text) {
    block b = wallocblock(320, 200);
    wsetscreen(b);
    wcls(0);
    const int16_t oldfore = fore, oldtrans = trans;
    wtextcolor(1);
    wtexttransparent(0);
    wouttextxy(int16_t(x), int16_t(y), nullptr, text);
    fore = oldfore;
    trans = oldtrans;
    wnormscreen();
    frame m(wblockpixels(b), wblockpixels(b) + 64000);
    wfreeblock(b);
    return m;
}

// The text shows in colour c at (x, y) of the frame.
::testing::AssertionResult shows(const frame& f, int x, int y, const char* text, uint8_t c) {
    frame m = glyphs(x, y, text);
    for (int i = 0; i < 64000; i++)
        if (m[size_t(i)] && f[size_t(i)] != c)
            return ::testing::AssertionFailure() << "\"" << text << "\" not at " << x << "," << y << " in colour " << int(c)
                                                 << " (pixel " << i % 320 << "," << i / 320 << " is " << int(f[size_t(i)]) << ")";
    return ::testing::AssertionSuccess();
}

// Nothing but the face colour in the rectangle.
bool plain(const frame& f, int x1, int y1, int x2, int y2) {
    for (int y = y1; y <= y2; y++)
        for (int x = x1; x <= x2; x++)
            if (f[size_t(y * 320 + x)] != 254) return false;
    return true;
}

bool shown(const uint16_t* s) {
    const auto& shapes = headless_log().shapes;
    return std::find(shapes.begin(), shapes.end(), headless_shape_text(0, 0, s)) != shapes.end();
}

// A click that rests on its place for a while first.
std::string hover(int x, int y) {
    return "move " + std::to_string(x) + " " + std::to_string(y) + "\nframes 2\npress left\nframes 2\nrelease left\nframes 2\n";
}

const char* const MORE = "Press a key or click mouse for more";
const char* const DONE = "Press a key or click mouse to exit help";

class Help : public EditorTest {
protected:
    zep_temp_dir dir;
    std::string saved;
    void SetUp() override {
        EditorTest::SetUp();
        saved = origpath;
        snprintf(origpath, sizeof origpath, "%s", dir.path.c_str());
    }
    void TearDown() override {
        snprintf(origpath, sizeof origpath, "%s", saved.c_str());
        toolbank = 0;
        EditorTest::TearDown();
    }
    // The editor screen under the capturing host with the script as input.
    void capture(const std::string& script) {
        ASSERT_TRUE(shown_frames::start(script + "frames 5\nmove 10 10\nmove 10 10\nmove 10 10\n"));
        vga256();
        wnormscreen();
        drawscreen();
        minit();
        mon();
    }
    // A help file: topic n has the given lines (its title first).
    void helpfile(const std::vector<std::pair<int, std::vector<std::string>>>& topics) {
        std::string t = "Help file of the tests\n";
        for (auto& [n, ls] : topics) {
            t += std::to_string(n) + " " + std::to_string(ls.size()) + "\n";
            for (auto& l : ls) t += l + "\n";
        }
        zep_test_write(dir.file(HELP_FILE), std::vector<unsigned char>(t.begin(), t.end()));
    }
    // Topics 1..n titled "Topic k" with one line of text each.
    void numbered(int n) {
        std::vector<std::pair<int, std::vector<std::string>>> t;
        for (int k = 1; k <= n; k++) t.push_back({k, {"Topic " + std::to_string(k), "text"}});
        helpfile(t);
    }
};

TEST(HelpTargets, ClicksLeadToTheirTopics) {
    struct click {
        int16_t x, y, bank;
        std::vector<int16_t> topics;
    } const cases[] = {
        {310, 74, 0, {HELP_INDEX}},
        {140, 12, 0, {1}},          // the pencil
        {170, 32, 1, {39}},         // column 2, row 1 of bank 1
        {170, 32, 0, {9}},
        {215, 92, 1, {60}},         // the last button
        {148, 12, 0, {}},           // between two buttons
        {163, 32, 0, {}},
        {140, 22, 0, {}},
        {98, 180, 0, {63}},         // the right-button colour box
        {60, 60, 0, {61}},
        {250, 20, 0, {66}},
        {200, 150, 0, {72}},
        {319, 199, 0, {}},
    };
    for (const click& c : cases) {
        int16_t t[HELP_AREAS + 1];
        const int16_t n = helptargets(c.x, c.y, c.bank, t);
        EXPECT_EQ(std::vector<int16_t>(t, t + n), c.topics) << c.x << "," << c.y << " bank " << c.bank;
    }
}

TEST(HelpTargets, EveryAreaLeadsToItsOwnTopicAlone) {
    for (int i = 0; i < HELP_AREAS; i++) {
        const rect& r = HELP_AREA_RECTS[i];
        const int16_t x = int16_t((r.x1 + r.x2) / 2), y = int16_t((r.y1 + r.y2) / 2);
        int16_t t[HELP_AREAS + 1];
        // The tool grid and the help button come first; keep to the areas.
        if (134 < x && x < 230 && 5 < y && y < 100) continue;
        const int16_t n = helptargets(x, y, 0, t);
        ASSERT_EQ(n, 1) << "area " << i;
        EXPECT_EQ(t[0], 61 + i);
    }
    // The corners of the areas are shared by none.
    for (int i = 0; i < HELP_AREAS; i++) {
        int16_t t[HELP_AREAS + 1];
        const rect& r = HELP_AREA_RECTS[i];
        EXPECT_LE(helptargets(int16_t(r.x1 + 1), int16_t(r.y1 + 1), 0, t), 1) << "area " << i;
    }
}

TEST_F(Help, TitlesAreTheFirstLinesInFileOrder) {
    helpfile({{3, {"Third", "a"}}, {1, {"First"}}, {2, {}}, {7, {std::string(60, 'x'), "b", "c"}}});
    char titles[HELP_TITLES][HELP_LINE + 2];
    ASSERT_EQ(helptitles(dir.file(HELP_FILE).c_str(), titles), 3);
    EXPECT_STREQ(titles[0], "Third ");
    EXPECT_STREQ(titles[1], "First ");
    EXPECT_EQ(std::string(titles[2]), std::string(49, 'x'));
    numbered(120);
    EXPECT_EQ(helptitles(dir.file(HELP_FILE).c_str(), titles), HELP_TITLES);
    EXPECT_EQ(helptitles(dir.file("none.hlp").c_str(), titles), -1);
    // A damaged header ends the reading.
    zep_test_write(dir.file("bad.hlp"), {'x', '\n', '1', ' ', '1', '\n', 'A', '\n', 'z', 'z', '\n', '2', ' ', '1', '\n', 'B', '\n'});
    EXPECT_EQ(helptitles(dir.file("bad.hlp").c_str(), titles), 1);
}

TEST_F(Help, ALongTopicIsShownTwentyOneRowsAPage) {
    std::vector<std::string> longtopic = {"Long"}, exact = {"Exact"};
    for (int i = 2; i <= 25; i++) longtopic.push_back("row " + std::to_string(i));
    for (int i = 2; i <= 21; i++) exact.push_back("line " + std::to_string(i));
    helpfile({{1, longtopic}, {2, exact}});
    capture("frames 1\nkey x\nframes 3\nkey x\nframes 3\n");
    helptopic(1);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(shows(seen[0], 4, 4, "Long", 253));
    EXPECT_TRUE(shows(seen[0], 4, 12, "row 2", 255));
    EXPECT_TRUE(shows(seen[0], 4, 164, "row 21", 255));
    EXPECT_TRUE(shows(seen[0], 2, 184, MORE, 253));
    EXPECT_TRUE(shows(seen[1], 4, 4, "row 22", 255));
    EXPECT_TRUE(shows(seen[1], 4, 28, "row 25", 255));
    EXPECT_TRUE(shows(seen[1], 2, 184, DONE, 253));
    EXPECT_EQ(pixel(160, 100), 0) << "the viewer leaves a cleared screen";

    // Exactly 21 lines: the prompt for more, then an empty last page.
    capture("frames 1\nkey x\nframes 3\nkey x\nframes 3\n");
    helptopic(2);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(shows(seen[0], 4, 164, "line 21", 255));
    EXPECT_TRUE(shows(seen[0], 2, 184, MORE, 253));
    EXPECT_TRUE(plain(seen[1], 3, 3, 316, 170));
    EXPECT_TRUE(shows(seen[1], 2, 184, DONE, 253));
}

TEST_F(Help, APictureLineShowsItsImageAndTakesARow) {
    block mark = wallocblock(3, 2);
    std::fill(wblockpixels(mark), wblockpixels(mark) + 6, uint8_t(77));
    block kept = sprtools[5];
    sprtools[5] = mark;
    helpfile({{4, {"Pictured", "#5", "after"}}, {5, {"Far", "#999", "#-3"}}});
    capture("click 10 10\nkey x\nframes 3\n");
    helptopic(4);
    helptopic(5);
    sprtools[5] = kept;
    wfreeblock(mark);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0][4 * 320 + 300], 77);
    EXPECT_EQ(seen[0][5 * 320 + 302], 77);
    EXPECT_TRUE(shows(seen[0], 4, 20, "after", 255));
    EXPECT_TRUE(plain(seen[0], 4, 13, 200, 19)) << "the picture line writes no text";
    EXPECT_TRUE(plain(seen[1], 290, 3, 316, 40)) << "images outside the set are left out";
}

TEST_F(Help, AMissingTopicSaysSoAndWaitsForNothing) {
    numbered(3);
    capture("key x\nframes 3\n");
    helptopic(9);
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(kbhit()) << "the key is still waiting";
    getch();
}

TEST_F(Help, TheIndexPagesEighteenTitlesAndOpensTheChosenTopic) {
    numbered(40);
    const std::string next = hover(60, 173), first = hover(60, 29), back = hover(60, 21);
    capture(next + first + "key x\nframes 3\n" + back + "click 60 100 right\n");
    showtopics();
    ASSERT_EQ(seen.size(), 5u);
    // Page 0: no way back, the way on, the first titles.
    EXPECT_TRUE(shows(seen[0], 40, 28, "Topic 1", 252));
    EXPECT_TRUE(shows(seen[0], 40, 164, "Topic 18", 252));
    EXPECT_TRUE(shows(seen[0], 90, 3, "Choose a help topic", 252));
    EXPECT_TRUE(plain(seen[0], 40, 20, 140, 27)) << "no Previous Page on page 0";
    // Page 1, its first title under the pointer (inverted) when clicked.
    EXPECT_TRUE(shows(seen[1], 40, 28, "Topic 19", 252 ^ 3));
    EXPECT_TRUE(shows(seen[1], 40, 20, "Previous Page", 252));
    EXPECT_TRUE(shows(seen[2], 4, 4, "Topic 19", 253));
    // Back on page 1 after the topic, then back to page 0.
    EXPECT_TRUE(shows(seen[3], 40, 36, "Topic 20", 252));
    EXPECT_TRUE(shows(seen[4], 40, 28, "Topic 1", 252));
}

TEST_F(Help, WithEighteenTopicsTheSecondPageCannotBeReached) {
    numbered(18);
    capture(hover(60, 173) + "click 60 100 right\n");
    showtopics();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(shows(seen[0], 40, 172, "Next Page", 252)) << "written, yet not a row to choose";
    EXPECT_TRUE(shows(seen[1], 40, 28, "Topic 1", 252));
}

TEST_F(Help, AClickOnAToolButtonShowsItsTopic) {
    numbered(74);
    toolbank = 1;
    char before[4096];
    ASSERT_TRUE(getcwd(before, sizeof before));
    capture("click 170 32\nkey x\nframes 3\n");
    onlinehelp();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(shows(seen[1], 4, 4, "Topic 39", 253));
    // The normal pointer, shown; the directory as it was.
    EXPECT_TRUE(std::equal(zepnormalcursor, zepnormalcursor + 32, mouse_current_shape()));
    EXPECT_EQ(mouse_visibility(), 0);
    char after[4096];
    ASSERT_TRUE(getcwd(after, sizeof after));
    EXPECT_STREQ(after, before);
}

// On the border between two tool buttons help shows nothing, unless the host
// asks for a minimum hit size: then the nearer button's topic.
TEST_F(Help, ATapBetweenTwoToolButtonsShowsTheNearerOnesTopicOnlyWithAMinimum) {
    numbered(74);
    const struct {
        const char* what;
        int min;
        const char* topic;  // null: none shown
    } cases[] = {
        {"no minimum", 0, nullptr},
        {"a minimum of 16", 16, "Topic 2"},
    };
    for (const auto& c : cases) {
        capture("click 148 12\nkey x\nframes 3\n");
        headless_set_min_hit(c.min);
        onlinehelp();
        ASSERT_EQ(seen.size(), c.topic ? 2u : 1u) << c.what;
        if (c.topic) EXPECT_TRUE(shows(seen[1], 4, 4, c.topic, 253)) << c.what;
    }
}

TEST_F(Help, ARightClickOrAMissingFileEndsHelpWithoutATopic) {
    numbered(74);
    capture("click 60 60 right\n");
    const frame editor(zep_screen, zep_screen + 64000);
    onlinehelp();
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_TRUE(editor == frame(zep_screen, zep_screen + 64000)) << "no topic was drawn";
    EXPECT_EQ(mouse.x, 60) << "the pointer stays where it was";
    EXPECT_EQ(mouse.y, 60);

    EXPECT_TRUE(shown(helpcursor));

    // Without the help file a message says so and help ends at once.
    unlink(dir.file(HELP_FILE).c_str());
    capture("");
    const auto busy = std::count(headless_log().shapes.begin(), headless_log().shapes.end(), headless_shape_text(0, 0, busycursor));
    onlinehelp();
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(std::count(headless_log().shapes.begin(), headless_log().shapes.end(), headless_shape_text(0, 0, busycursor)), busy + 1);
    EXPECT_TRUE(std::equal(zepnormalcursor, zepnormalcursor + 32, mouse_current_shape()));
    EXPECT_EQ(mouse_visibility(), 0);
}

}  // namespace
