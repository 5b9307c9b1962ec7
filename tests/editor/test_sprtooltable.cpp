#include <gtest/gtest.h>

#include <set>
#include <string>

#include "editor/sprlayout.h"
#include "editor/sprtooltable.h"

namespace {

// What every row must say, checked over the whole table.
TEST(ToolRows, EachToolSaysWhatItIsOnce) {
    std::set<int> keys;
    std::set<std::string> names;
    for (int t = 0; t < TOOLS; t++) {
        const tool_row& r = rowoftool(t);
        const std::string what = std::to_string(t) + " " + r.name;
        EXPECT_TRUE(names.insert(r.name).second) << what << ": a second row of that name";
        if (drawingtool(t)) {
            EXPECT_NE(r.grid, nullptr) << what << ": a drawing tool acts in the grid";
            EXPECT_FALSE(r.restores) << what << ": a drawing tool stays current";
        } else {
            EXPECT_EQ(r.grid, nullptr) << what << ": a command does nothing in the grid";
            EXPECT_TRUE(r.frameoff) << what;
        }
        // Only undo itself and the two bank buttons leave the snapshot alone.
        EXPECT_EQ(r.snapshot, t != TOOL_UNDO && t != TOOL_BANK && t != TOOL_BANK_BACK) << what;
        if (r.key) {
            EXPECT_TRUE(keys.insert(r.key).second) << what << ": its key is another tool's";
            EXPECT_NE(r.keyname, nullptr) << what;
        }
        EXPECT_EQ(r.icon, IMG_TOOL_ICONS + t) << what;
        EXPECT_EQ(r.topic, t + 1) << what;
    }
}

TEST(ToolRows, TheButtonRuleChoosesTheAction) {
    const tool_row& spray = rowoftool(TOOL_SPRAY);
    const tool_row& play = rowoftool(TOOL_MACRO_PLAY);
    const tool_row& flip = rowoftool(TOOL_FLIP_X);
    struct {
        const char* what;
        const tool_row& row;
        int16_t buttons;
        void (*want)();
    } const cases[] = {
        {"spray, left: nothing", spray, 1, nullptr},
        {"spray, right: its settings", spray, 2, spray.right},
        {"spray, both: nothing", spray, 3, nullptr},
        {"macro play, left: replay", play, 1, play.left},
        {"macro play, right: the repeat setting", play, 2, play.right},
        {"macro play, both: the repeat setting", play, 3, play.right},
        {"macro play, middle: nothing", play, 4, nullptr},
        {"flip, any button", flip, 4, flip.left},
    };
    for (const auto& c : cases) EXPECT_EQ(buttonaction(c.row, c.buttons), c.want) << c.what;
}

// Every tool has a line of help of its own, which starts with a capital.
TEST(ToolRows, EveryToolHasALineOfItsOwn) {
    for (int t = 0; t < TOOLS; t++) {
        const char* l = rowoftool(t).line;
        ASSERT_NE(l, nullptr) << rowoftool(t).name;
        EXPECT_TRUE(l[0] >= 'A' && l[0] <= 'Z') << rowoftool(t).name << ": " << l;
        for (int u = 0; u < t; u++) EXPECT_STRNE(l, rowoftool(u).line) << rowoftool(t).name << " and " << rowoftool(u).name;
    }
}

}  // namespace
