// Hit areas grown to the host's minimum hit size, on panels and on the main
// screen: a click near a small control is that control's, a click between
// two neighbours goes to the nearer or to neither, and without a minimum
// nothing changes.
#include <string>

#include "editor/sprdispatch.h"
#include "editor/sprinput.h"
#include "editor/sprpanel.h"
#include "editor/sprreach.h"
#include "host/headless/headless.h"
#include "tests/editor/editor_fixture.h"

namespace {

using Reach = EditorTest;

const panel GRID = makepanel(GRID_CONTROLS, GRID_PANEL);
const panel ROTATE = makepanel(ROTATE_CONTROLS, ROTATE_BOUNDS);

std::string panelanswer(const panel& p, int x, int y) {
    const int k = panel_hit(p, int16_t(x), int16_t(y));
    return k < 0 ? "none" : p.controls[k].name;
}

// What a click of the main screen at (x, y) reaches, where it lands.
std::string mainanswer(int x, int y) {
    int16_t lx = int16_t(x), ly = int16_t(y);
    clicklanding(&lx, &ly);
    if (const clickarea a = chainarea(lx, ly); a != clickarea::none) return clickareaname(a);
    if (const int t = toolbuttonat(lx, ly); t >= 0) return "tool " + std::to_string(t);
    if (const int e = extraboxat(lx, ly); e >= 0) return "extra " + std::to_string(e);
    switch (fieldat(lx, ly)) {
    case clickfield::help: return "help";
    case clickfield::width: return "width";
    case clickfield::height: return "height";
    case clickfield::slot: return "slot";
    case clickfield::none: break;
    }
    return "none";
}

TEST_F(Reach, AClickNearASmallControlIsItsAndOneBetweenTwoIsTheNearerOrNeither) {
    const struct {
        const char* what;
        const panel* p;  // null: the main screen
        int min, x, y;
        const char* answer;
    } cases[] = {
        // Grid grab fields: 30x6 points (y 46-51, 57-62), 5 rows apart.
        {"on a field", &GRID, 16, 210, 48, "width"},
        {"just above the first field", &GRID, 16, 210, 44, "width"},
        {"just above it, no minimum", &GRID, 0, 210, 44, "none"},
        {"gap, nearer the first field", &GRID, 16, 210, 53, "width"},
        {"gap, nearer the second", &GRID, 16, 210, 55, "height"},
        {"gap, halfway between the two", &GRID, 16, 210, 54, "none"},
        {"gap, nearer the first, no minimum", &GRID, 0, 210, 53, "none"},
        {"beside a field wide enough already", &GRID, 16, 234, 48, "none"},
        {"beside it, a minimum wider than the field", &GRID, 40, 234, 48, "width"},
        // Rotate menu: "start -" holds 130-138 x 91-99, "start +" 184-192.
        {"left of start -", &ROTATE, 16, 127, 95, "start -"},
        {"left of start -, no minimum", &ROTATE, 0, 127, 95, "none"},
        {"a wide button grows only in height", &ROTATE, 16, 78, 55, "none"},
        {"below one frame", &ROTATE, 16, 160, 62, "one frame"},
        // Main screen.  Next: 305-316 x 118-129, grown to 116-131 in y.
        {"below next", nullptr, 16, 310, 131, "next"},
        {"below next, beyond its reach", nullptr, 16, 310, 132, "none"},
        {"below next, no minimum", nullptr, 0, 310, 131, "none"},
        // Store ends at x 183, previous starts at 187.
        {"nearer store, which is wide enough already", nullptr, 16, 184, 124, "none"},
        {"between store and previous, nearer previous", nullptr, 16, 186, 124, "previous"},
        {"between store and previous, halfway", nullptr, 16, 185, 124, "none"},
        {"between store and previous, no minimum", nullptr, 0, 184, 124, "none"},
        // Tool buttons hold x 135-145 and 150-160 on the first row.
        {"tool gap, nearer the first", nullptr, 16, 147, 10, "tool 0"},
        {"tool gap, nearer the second", nullptr, 16, 148, 10, "tool 1"},
        {"tool gap, no minimum", nullptr, 0, 147, 10, "none"},
        // The knob at slot 0 holds x 201-202: it reaches past the track's left end.
        {"left of the knob", nullptr, 16, 199, 123, "previous"},
        {"right of the knob", nullptr, 16, 205, 123, "knob"},
        // The grid never grows: right of a grid 40 pixels wide.
        {"right of a narrow grid", nullptr, 16, 43, 20, "none"},
        {"the help button's edge", nullptr, 16, 318, 74, "help"},
    };
    for (const auto& c : cases) {
        start();
        max = 40;
        may = 40;
        headless_set_min_hit(c.min);
        const std::string got = c.p ? panelanswer(*c.p, c.x, c.y) : mainanswer(c.x, c.y);
        EXPECT_EQ(got, c.answer) << c.what << " (" << c.x << "," << c.y << ", minimum " << c.min << ")";
    }
}

// With a minimum, a point an area holds still goes where it went without
// one, and a point that now reaches an area is nearer to it than to any
// other area; without a minimum nothing moves.
TEST_F(Reach, AGrownAreaNeverTakesAPointFromAnother) {
    for (const int min : {0, 16, 24}) {
        for (const panel* p : {&GRID, &ROTATE}) {
            for (int y = 0; y < 200; y++)
                for (int x = 0; x < 320; x++) {
                    headless_set_min_hit(0);
                    const int plain = panel_hit(*p, int16_t(x), int16_t(y));
                    headless_set_min_hit(min);
                    const int grown = panel_hit(*p, int16_t(x), int16_t(y));
                    const std::string what = "minimum " + std::to_string(min) + " at " + std::to_string(x) + "," +
                                             std::to_string(y);
                    if (plain >= 0 || min == 0) {
                        ASSERT_EQ(grown, plain) << what;
                        continue;
                    }
                    if (grown < 0) continue;
                    // Another control's points are all farther away.
                    for (int i = 0; i < p->count; i++) {
                        if (i == grown || !inside(p->controls[i].hit.held(), x, y)) continue;
                        FAIL() << what << ": " << p->controls[grown].name << " over " << p->controls[i].name;
                    }
                }
        }
        for (int y = 0; y < 200; y++)
            for (int x = 0; x < 320; x++) {
                headless_set_min_hit(min);
                int16_t lx = int16_t(x), ly = int16_t(y);
                clicklanding(&lx, &ly);
                const std::string what = "main screen, minimum " + std::to_string(min) + " at " + std::to_string(x) +
                                         "," + std::to_string(y);
                if (min == 0 || chainarea(int16_t(x), int16_t(y)) != clickarea::none ||
                    toolbuttonat(int16_t(x), int16_t(y)) >= 0 || extraboxat(int16_t(x), int16_t(y)) >= 0 ||
                    fieldat(int16_t(x), int16_t(y)) != clickfield::none) {
                    ASSERT_TRUE(lx == x && ly == y) << what << ": moved to " << lx << "," << ly;
                    continue;
                }
                // It moves, if at all, less than half the largest minimum.
                ASSERT_LE(std::abs(lx - x), min / 2 + 1) << what;
                ASSERT_LE(std::abs(ly - y), min / 2 + 1) << what;
            }
    }
}

// Through the dispatcher: a click just below the next button steps the
// slot only with a minimum.
TEST_F(Reach, AClickNearTheNextButtonStepsTheSlotOnlyWithAMinimum) {
    const struct {
        const char* what;
        int min;
        int16_t slot;
    } cases[] = {
        {"no minimum", 0, 0},
        {"a minimum of 16", 16, 1},
    };
    for (const auto& c : cases) {
        start("frames 2\n");
        headless_set_min_hit(c.min);
        snum = 0;
        clickat(310, 131);
        EXPECT_EQ(snum, c.slot) << c.what;
    }
}

}  // namespace
