// The text entry field: its editing keys, limits, permitted characters,
// Escape, and what it leaves on the surface.
#include "toolkit/wstring.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/toolkit/geom_surface.h"
#include "toolkit/device/pump.h"
#include "toolkit/device/video.h"
#include "toolkit/wtext.h"

namespace {

// Keys as the host queues them: characters, or 0x100 | scan code.
constexpr int LEFT = 0x100 | 75, RIGHT = 0x100 | 77, HOME = 0x100 | 71, END = 0x100 | 79;
constexpr int INS = 0x100 | 82, DEL = 0x100 | 83, F1 = 0x100 | 59, BKSP = 8, ESC = 27, ENTER = 13;

class WString : public testing::Test {
protected:
    void SetUp() override {
        vga256();
        wnormscreen();
        while (zep_key_waiting()) zep_key_take();
        wtextcolor(1);
        wtextbackground(2);
        wtexttransparent(2);
        wtextgrid(0);
        wsetcursor(0, 0);
    }
};

struct edit_case {
    const char* what;
    const char* start;
    const char* permitted;
    int16_t limit;
    std::vector<int> keys;  // the field always gets a final Enter
    const char* result;
    int cursor;  // where the cursor stood when Enter came
};

TEST_F(WString, EditingKeys) {
    const char* digits = "0123456789";
    const edit_case cases[] = {
        {"overwrite stops at the limit", "", digits, 2, {'1', '2', '3'}, "12", 2},
        {"letters are not permitted", "", digits, 2, {'1', 'a', '2'}, "12", 2},
        {"overwrite replaces at the cursor", "1234", digits, 4, {RIGHT, '9'}, "1934", 2},
        {"overwrite appends at the end", "12", digits, 4, {END, '3'}, "123", 3},
        {"insert at the limit does nothing", "45", digits, 2, {INS, '7'}, "45", 0},
        {"insert moves the rest right", "45", digits, 4, {INS, '7'}, "745", 1},
        {"insert in the middle", "45", digits, 4, {RIGHT, INS, '7', '8'}, "4785", 3},
        {"insert toggles back to overwrite", "45", digits, 4, {INS, INS, '7'}, "75", 1},
        {"backspace removes before the cursor", "1234", digits, 4, {RIGHT, RIGHT, BKSP}, "134", 1},
        {"backspace at the start does nothing", "1234", digits, 4, {BKSP}, "1234", 0},
        {"delete removes at the cursor", "1234", digits, 4, {RIGHT, DEL}, "134", 1},
        {"delete at the end does nothing", "1234", digits, 4, {END, DEL}, "1234", 4},
        {"delete the last character", "12", digits, 4, {RIGHT, DEL}, "1", 1},
        {"left at the start stays", "12", digits, 4, {LEFT, '9'}, "92", 1},
        {"right at the end stays", "12", digits, 4, {END, RIGHT, '9'}, "129", 3},
        {"home and end", "1234", digits, 4, {END, LEFT, HOME, '0'}, "0234", 1},
        {"empty permits every printable", "", "", 8, {'a', ' ', '~', 'Z'}, "a ~Z", 4},
        {"control and extended keys are ignored", "", "", 8, {'\t', 1, 127, F1, 'q'}, "q", 1},
        {"cursor may not pass the length", "1", digits, 4, {RIGHT, RIGHT, RIGHT, '5'}, "15", 2},
    };
    for (const edit_case& c : cases) {
        char buf[32];
        strcpy(buf, c.start);
        for (int k : c.keys) zep_key_push(k);
        zep_key_push(ENTER);
        wstring(40, 20, buf, c.permitted, c.limit);
        EXPECT_STREQ(buf, c.result) << c.what;
        EXPECT_EQ(xc, 40 + c.cursor * 8) << c.what;
        EXPECT_EQ(yc, 20) << c.what;
        EXPECT_FALSE(zep_key_waiting()) << c.what;
        while (zep_key_waiting()) zep_key_take();
    }
}

TEST_F(WString, EscapeRestoresTheTextExactly) {
    const std::vector<std::vector<int>> edits = {
        {},
        {'9', '9'},
        {END, BKSP, BKSP, BKSP},  // shortened
        {INS, '1', '2', '3'},     // lengthened
        {HOME, DEL, DEL, DEL, DEL},
    };
    for (const auto& keys : edits) {
        char buf[16];
        memset(buf, 'x', sizeof buf);
        strcpy(buf, "4567");
        for (int k : keys) zep_key_push(k);
        zep_key_push(ESC);
        wstring(0, 0, buf, "0123456789", 8);
        EXPECT_STREQ(buf, "4567");
        for (int i = 9; i < 16; i++) EXPECT_EQ(buf[i], 'x');  // nothing past limit + 1 bytes
    }
}

TEST_F(WString, ClosingTheWindowEndsTheFieldAsEscape) {
    char buf[8] = "12";
    zep_key_push('9');  // typed, then the window is closed with no Enter
    zep_quit_requested = 1;
    wstring(0, 0, buf, "", 4);
    EXPECT_STREQ(buf, "12");
    EXPECT_EQ(zep_quit_requested, 1);  // left for the main loop to act on
    zep_quit_requested = 0;
    while (zep_key_waiting()) zep_key_take();
}

TEST_F(WString, InsertKeySetsTheCursorBar) {
    char buf[8] = "";
    zep_key_push(INS);
    zep_key_push(ENTER);
    wstring(0, 0, buf, "", 4);
    EXPECT_EQ(cstart, 6);
    EXPECT_EQ(cend, 7);
    // The bar persists into the next field, whose mode starts at overwrite.
    for (int k : {int('5'), INS, INS, ENTER}) zep_key_push(k);
    strcpy(buf, "12");
    wstring(0, 0, buf, "", 4);
    EXPECT_STREQ(buf, "52");
    EXPECT_EQ(cstart, 0);
    EXPECT_EQ(cend, 7);
}

TEST_F(WString, ShortenedTextLeavesNoStaleCell) {
    geom_surface s(48, 8, 0);
    char buf[8] = "1234";
    for (int k : {RIGHT, DEL, DEL}) zep_key_push(k);
    zep_key_push(ENTER);
    wstring(4, 0, buf, "0123456789", 4);
    EXPECT_STREQ(buf, "14");
    // The field shows "14" in cells 0-1; cells 2-3 are cleared to the
    // background, through the column just after the last old cell.
    geom_surface want(48, 8, 0);
    wsetcolor(2);
    for (int16_t y = 0; y < 8; y++)
        for (int16_t x = 4 + 16; x <= 4 + 32; x++) wfastputpixel(x, y);
    wouttextxy(4, 0, nullptr, "14");
    const std::vector<std::string> expect = geom_art();
    wsetscreen(s.b);
    EXPECT_EQ(geom_art(), expect);
}

}  // namespace
