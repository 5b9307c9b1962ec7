#include <cstring>
#include <string>
#include <vector>

#include "editor/sprdispatch.h"
#include "editor/sprdoc.h"
#include "editor/sprhist.h"
#include "editor/sprinput.h"
#include "editor/sprkeys.h"
#include "editor/sprdraw.h"
#include "tests/e2e/editor_script.h"
#include "tests/editor/editor_fixture.h"
#include "toolkit/device/mouse.h"
#include "toolkit/wscpoly.h"
#include "toolkit/wscreen.h"

namespace {

using namespace edscript;

// Everything the history answers for: the edit area, its region, the
// palette and every slot.
struct snapshot {
    std::vector<uint8_t> area;
    int16_t region[4];
    std::vector<uint8_t> pal;
    std::vector<std::vector<uint8_t>> slots;
    bool operator==(const snapshot& o) const {
        return area == o.area && memcmp(region, o.region, sizeof region) == 0 && pal == o.pal && slots == o.slots;
    }
};

snapshot take() {
    snapshot s;
    s.area.resize(64 * 64);
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) s.area[size_t(y * 64 + x)] = doc_at(x, y);
    s.region[0] = sx;
    s.region[1] = sy;
    s.region[2] = rx;
    s.region[3] = ry;
    s.pal.assign(palette, palette + WPAL_BYTES);
    s.slots.resize(SPR_SLOTS);
    for (int i = 0; i < SPR_SLOTS; i++)
        if (sprites[i]) {
            const size_t n = 4 + size_t(wgetblockwidth(sprites[i])) * size_t(wgetblockheight(sprites[i]));
            s.slots[size_t(i)].assign(sprites[i], sprites[i] + n);
        }
    return s;
}

// The end of one part of a script: the pointer parked in the bottom-right
// corner, where the main loop below stops.
const std::string PART = "move 319 199\nframes 1\n";
const std::string AWAY = "move 160 100\nframes 1\n";

// The main loop's passes (dispatcher, keys, checkpoint) until the pointer
// reaches the corner.
void runpart() {
    bool away = false;  // each part begins by leaving the corner
    for (int pass = 0; pass < 100000; pass++) {
        readmouse();
        if (pbut) checkmouse();
        mainkeys();
        if (!pbut) hist_checkpoint();
        const bool corner = px == 319 && py == 199;
        if (!corner) away = true;
        if (away && corner && !pbut) return;
    }
    FAIL() << "the part never ended";
}

// A drag with the left button from grid cell a to cell b.
std::string drag(int ax, int ay, int bx, int by) {
    return "move " + cellat(ax, ay) + "\npress left\nframes 2\nmove " + cellat(bx, by) +
           "\nframes 2\nrelease left\nframes 2\n";
}

class History : public EditorTest {
protected:
    // The editor as start-up leaves it, with input from the script.
    void begin(const std::string& script) {
        start(script);
        minit();
        mon();
        winitpoly(200);
    }
    void TearDown() override {
        wdeinitpoly();
        EditorTest::TearDown();
    }
};

// A drawing with a closed ring (for fill) and colour 0 around it, slots 0-4
// holding small sprites, and a palette that is not all zero.
void setup() {
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) {
            const bool ring = (x == 30 || x == 50) ? (y >= 30 && y <= 50) : (y == 30 || y == 50) && x >= 30 && x <= 50;
            doc_set(x, y, ring ? 3 : (x + y) % 9 == 0 ? 5 : 0);
        }
    for (int i = 0; i < 5; i++) {
        block b = wallocblock(int16_t(4 + i), 3);
        for (int k = 0; k < (4 + i) * 3; k++) wblockpixels(b)[k] = uint8_t(10 + i + k);
        sprites[i] = b;
    }
    for (int i = 0; i < WPAL_BYTES; i++) palette[i] = uint8_t(i % 64);
    snum = 1;
    moff();
    doc_show(DOC_VIEW | DOC_GRID | DOC_FRAME);
    newsprite();
    mon();
}

TEST_F(History, EveryToolAndCommandIsTakenBackAndDoneAgainExactly) {
    const hitarea paletteplus = COLOUR_CONTROLS[controlindex(COLOUR_CONTROLS, "red +")].hit,
                  paletteexit = COLOUR_CONTROLS[controlindex(COLOUR_CONTROLS, "exit")].hit;
    struct row {
        const char* what;
        std::string before;  // a step of its own before the state is taken
        std::string gesture;
    } const rows[] = {
        {"pencil stroke", "", "key p\n" + drag(3, 3, 20, 9)},
        {"line", "", "key l\n" + drag(3, 3, 20, 9)},
        {"box", "", "key b\n" + drag(3, 3, 20, 9)},
        {"filled box", "", edscript::tool(TOOL_FILLED_BOX) + drag(3, 3, 20, 9)},
        {"circle", "", "key c\n" + drag(20, 20, 26, 20)},
        {"filled ellipse", "", edscript::tool(TOOL_FILLED_ELLIPSE) + drag(20, 20, 26, 24)},
        {"filled polygon", "", edscript::tool(TOOL_FILLED_POLYGON) + cell(5, 5) + cell(25, 8) + cell(12, 25) + cell(5, 5, 2, "right")},
        {"fill inside the ring", "", "key f\n" + cell(40, 40)},
        {"replace colour", "", colour(7) + "key r\n" + drag(0, 0, 63, 63)},
        {"spray", "", "key s\n" + hold(strict({20, 20, 40, 40}), "left", 10)},
        {"paste of a cut", "key x\n" + drag(30, 30, 40, 40), "key v\n" + drag(10, 10, 12, 14)},
        {"flip left to right", "", edscript::tool(TOOL_FLIP_X)},
        {"flip top to bottom", "", edscript::tool(TOOL_FLIP_Y)},
        {"clear", "", edscript::tool(TOOL_CLEAR)},
        {"delete slot", "", edscript::tool(TOOL_DELETE_SLOT)},
        {"insert slot", "", edscript::tool(TOOL_INSERT_SLOT)},
        {"scroll up", "", click(SCROLL_UP_AREA)},
        {"scroll left", "", click(SCROLL_LEFT_AREA)},
        {"store", "", store},
        {"fetch", "", fetch},
        {"width field", "", width("20")},
        {"corner drag", "", "move " + std::to_string(VIEW_X + 63) + " " + std::to_string(VIEW_Y + 63) +
                                "\npress left\nframes 2\nmove " + std::to_string(VIEW_X + 20) + " " +
                                std::to_string(VIEW_Y + 30) + "\nframes 2\nrelease left\nframes 2\n"},
        {"UNDO button", "key l\n" + drag(3, 3, 20, 9), edscript::tool(TOOL_UNDO)},
        {"quarter turn", "", edscript::tool(TOOL_BANK) + edscript::tool(TOOL_QUARTER_TURN)},
        {"trim", "", edscript::tool(TOOL_BANK) + edscript::tool(TOOL_TRIM) + ok},
        {"shrink", "", edscript::tool(TOOL_BANK) + edscript::tool(TOOL_SHRINK) + ok},
        {"palette editor's OK", "", click(PALETTE_EDIT_AREA) + click(paletteplus) + click(paletteplus) + click(paletteexit)},
    };
    for (const row& r : rows) {
        begin(AWAY + r.before + PART + AWAY + r.gesture + PART + AWAY + "key ctrl+z\n" + PART + AWAY + "key ctrl+y\n" +
              PART + AWAY + "key ctrl+z\nkey ctrl+shift+z\n" + PART);
        setup();
        hist_reset();
        runpart();
        const snapshot before = take();
        runpart();
        const snapshot after = take();
        ASSERT_FALSE(after == before) << r.what << ": the gesture changed nothing";
        runpart();
        EXPECT_TRUE(take() == before) << r.what << ": Ctrl+Z";
        runpart();
        EXPECT_TRUE(take() == after) << r.what << ": Ctrl+Y";
        erasecross();
        EXPECT_TRUE(screenmatchesspr()) << r.what << ": the screen after Ctrl+Y";
        drawcross();
        runpart();
        EXPECT_TRUE(take() == after) << r.what << ": Ctrl+Shift+Z";
        wfreesprites(sprites, 0, SPR_LASTSLOT);
    }
}

TEST_F(History, ANewChangeDropsTheRedoStepsAndNothingIsNoStep) {
    begin(AWAY + "key p\n" + drag(1, 1, 5, 1) + PART + AWAY + "key ctrl+z\n" + PART + AWAY + drag(9, 9, 9, 12) +
          PART + AWAY + "key ctrl+y\n" + colour(9) + click(SWAP_AREA) + PART);
    setup();
    hist_reset();
    runpart();
    EXPECT_EQ(hist_undo_count(), 1);
    runpart();
    EXPECT_EQ(hist_redo_count(), 1);
    runpart();
    EXPECT_EQ(hist_redo_count(), 0) << "the new stroke dropped the redo step";
    EXPECT_EQ(hist_undo_count(), 1);
    runpart();
    EXPECT_EQ(hist_undo_count(), 1) << "choosing colours changes nothing of the document";
    EXPECT_FALSE(hist_redo());
}

TEST_F(History, AThousandStrokesComeBackToTheStartExactlyInBoundedMemory) {
    setup();
    hist_reset();
    const snapshot start = take();
    for (int i = 0; i < 1000; i++) {
        // One stroke: a line of cells in a colour that changes every time.
        hist_mark();
        drawc = uint8_t(1 + i % 250);
        for (int x = i % 50; x < i % 50 + 14; x++) plotbig(int16_t(x), int16_t(i % 64), PLOT_DRAW);
        hist_checkpoint();
    }
    EXPECT_EQ(hist_undo_count(), 1000);
    const size_t strokes = hist_bytes();
    EXPECT_LT(strokes, 1000u * 200) << "a stroke keeps only its changed rows";
    for (int i = 0; i < 1000; i++) ASSERT_TRUE(hist_undo()) << i;
    EXPECT_FALSE(hist_undo());
    EXPECT_TRUE(take() == start);
    RecordProperty("bytes_after_1000_strokes", std::to_string(strokes));

    // 100 stores of different 64x64 slots.
    hist_reset();
    for (int i = 0; i < 100; i++) {
        hist_mark();
        block b = wallocblock(64, 64);
        memset(wblockpixels(b), i + 1, 64 * 64);
        if (sprites[10 + i]) wfreeblock(sprites[10 + i]);
        sprites[10 + i] = b;
        hist_checkpoint();
    }
    const size_t stores = hist_bytes();
    // Each step holds what it stored (4100 bytes, shared with the set's
    // copy while it is current) and its bookkeeping.
    EXPECT_LT(stores, 100u * 1000) << "the slots now in the set are not counted twice";
    RecordProperty("bytes_after_100_stores", std::to_string(stores));
    for (int i = 0; i < 100; i++) ASSERT_TRUE(hist_undo());
    const size_t undone = hist_bytes();
    EXPECT_GT(undone, 100u * 4100) << "the redo steps hold the stored sprites";
    EXPECT_TRUE(take() == start);
    printf("history: %zu bytes after 1000 strokes, %zu after 100 stores of 64x64 slots (%zu with them taken back), "
           "%zu for the copy of the state\n",
           strokes, stores, undone, hist_state_bytes());
}

TEST_F(History, TheOnionSkinMarksOnlyTheGridsEmptyCells) {
    start();
    block prev = wallocblock(2, 1);
    wblockpixels(prev)[0] = 9;
    wblockpixels(prev)[1] = 9;
    sprites[0] = prev;
    snum = 1;
    doc_set(1, 0, 4);
    moff();
    doc_show(DOC_VIEW | DOC_GRID);
    mon();
    const std::vector<uint8_t> off(zep_screen, zep_screen + 64000);
    doc_setonion(-1);
    // Cell (0, 0) is empty in the area and 9 in slot 0: a chequer of 9 and 0.
    EXPECT_EQ(pixel(GRID_X, GRID_Y), 9);
    EXPECT_EQ(pixel(GRID_X + 1, GRID_Y), 0);
    EXPECT_EQ(pixel(GRID_X, GRID_Y + 1), 0);
    EXPECT_EQ(pixel(GRID_X + 1, GRID_Y + 1), 9);
    // Cell (1, 0) has its own pixel: solid.
    for (int d = 0; d < 4; d++) EXPECT_EQ(pixel(GRID_X + 2 + d % 2, GRID_Y + d / 2), 4);
    EXPECT_EQ(pixel(VIEW_X, VIEW_Y), 0) << "nothing of it in the view";
    EXPECT_EQ(doc_at(0, 0), 0) << "nor in the area";
    doc_setonion(1);
    EXPECT_EQ(pixel(GRID_X, GRID_Y), 0) << "slot 2 is empty";
    doc_setonion(0);
    EXPECT_EQ(std::vector<uint8_t>(zep_screen, zep_screen + 64000), off) << "off again: the grid as before";
}

}  // namespace
