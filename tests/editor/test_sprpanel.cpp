#include <iterator>
#include <string>

#include "editor/sprpanel.h"
#include "tests/editor/editor_fixture.h"
#include "toolkit/formats/libr.h"
#include "toolkit/formats/loadspr.h"
#include "toolkit/wpal.h"
#include "toolkit/wtext.h"

namespace {

using Panels = EditorTest;

// The colour editor with every knob at the far end of its track.
struct knobs_at_end {
    control cs[std::size(COLOUR_CONTROLS)];
    knobs_at_end() {
        for (size_t k = 0; k < std::size(cs); k++) {
            const bool knob = std::string(COLOUR_CONTROLS[k].name).find("knob") != std::string::npos;
            cs[k] = knob ? knobat(COLOUR_CONTROLS[k], COLOUR_MAX) : COLOUR_CONTROLS[k];
        }
    }
};
const knobs_at_end KNOBS_AT_END;

struct named_panel {
    const char* what;
    panel p;
    int slack;  // columns past a face's right edge its control answers, on the background or black
    bool rows;  // each control answers along its face's whole rows
};
const named_panel PANELS[] = {
    {"rotate menu", makepanel(ROTATE_CONTROLS, ROTATE_BOUNDS), 0, false},
    {"grid grab", makepanel(GRID_CONTROLS, GRID_PANEL), 0, false},
    {"spray options", makepanel(SPRAY_CONTROLS, SPRAY_PANEL), 0, false},
    {"cursor designer", makepanel(CURSOR_CONTROLS, CURSOR_BOUNDS), 0, false},
    {"copy sprites", makepanel(COPY_CONTROLS, COPY_PANEL), 0, false},
    {"sequencer", makepanel(ANI_CONTROLS, ANI_PANEL), 0, false},
    {"question", makepanel(QUESTION_CONTROLS, QUESTION_BOUNDS), 0, false},
    {"text menu", makepanel(TEXT_CONTROLS, TEXT_BOUNDS), 0, false},
    {"macro repeat count", makepanel(MACRO_CONTROLS, MACRO_PANEL), 0, false},
    {"setup screen", makepanel(SETUP_CONTROLS, SCREEN), 0, false},
    {"picture menu", makepanel(PICTURE_CONTROLS, PICTURE_MENU_PANEL), 0, false},
    {"picture load menu", makepanel(PICTURE_LOAD_CONTROLS, PICTURE_MENU_PANEL), 0, false},
    {"picture save menu", makepanel(PICTURE_SAVE_CONTROLS, PICTURE_MENU_PANEL), 0, false},
    {"palette editor", makepanel(COLOUR_CONTROLS, COLOUR_PANEL), 2, false},
    {"palette editor, knobs at the end", makepanel(KNOBS_AT_END.cs, COLOUR_PANEL), 2, false},
    {"picture palette question", makepanel(REMAP_CONTROLS, REMAP_BOUNDS), 0, true},
    {"one-frame rotation bar", makepanel(ROTATE_BAR_CONTROLS, ROTATE_BAR_BOUNDS), 5, false},
};

// The interface images loaded as start-up loads them, for the panels that
// draw them.
struct with_images {
    with_images() {
        setlib((std::string(ZEP_BUILD_DIR) + "/editor/zize.dat").c_str());
        setpassword("");
        uint8_t pal[WPAL_BYTES];
        loaded = wloadsprites(pal, "sprite2.bin", sprtools, 0, 79) == 0;
        closelibr();
    }
    ~with_images() { wfreesprites(sprtools, 0, 79); }
    bool loaded;
};

// Every point a control answers is a point of its own drawn face (or of
// the slack or the rows its panel allows), inside the panel; names are
// unique; every label starts inside the panel.
TEST_F(Panels, EveryHitIsOnItsOwnFaceAndEveryLabelOnItsButton) {
    with_images images;
    ASSERT_TRUE(images.loaded);
    for (const named_panel& np : PANELS) {
        const panel& p = np.p;
        wcls(7);
        wtextcolor(253);
        wtextbackground(254);
        wtexttransparent(2);
        panel_draw(p);
        for (int i = 0; i < p.count; i++) {
            const control& c = p.controls[i];
            const std::string what = std::string(np.what) + ", " + c.name;
            for (int j = 0; j < i; j++) EXPECT_STRNE(c.name, p.controls[j].name) << what;
            if (c.label) EXPECT_TRUE(inside(p.bounds, c.lx, c.ly)) << what << ": its label";
            // An image lies exactly where its face says.
            if (c.image) {
                ASSERT_NE(sprtools[c.image], nullptr) << what;
                EXPECT_EQ(wgetblockwidth(sprtools[c.image]), c.face.x2 - c.face.x1 + 1) << what << ": its image's width";
                EXPECT_EQ(wgetblockheight(sprtools[c.image]), c.face.y2 - c.face.y1 + 1) << what << ": its image's height";
            }
        }
        for (int y = 0; y < 200; y++)
            for (int x = 0; x < 320; x++) {
                const int k = panel_hit(p, int16_t(x), int16_t(y));
                if (k < 0) continue;
                const control& c = p.controls[k];
                const std::string what = std::string(np.what) + ", " + c.name + " at " + std::to_string(x) + "," +
                                         std::to_string(y);
                const bool facerows = c.face.y1 <= y && y <= c.face.y2;
                if (inside(c.face, x, y)) {
                    ASSERT_NE(pixel(x, y), 7) << what << ": nothing drawn there";
                } else {
                    const bool slack = facerows && x > c.face.x2 && x <= c.face.x2 + np.slack &&
                                       (pixel(x, y) == 7 || pixel(x, y) == 0);
                    ASSERT_TRUE(slack || (np.rows && facerows)) << what << ": a hit outside its face";
                }
                if (!np.rows) ASSERT_TRUE(inside(p.bounds, x, y)) << what << ": outside the panel";
            }
    }
}

}  // namespace
