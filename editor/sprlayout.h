// The editor's main screen as data: every area of the 320x200 screen once,
// by name, with the rule that says whether a click on its border counts;
// the tool and command numbers; the interface images used by number.
// Drawing, the dispatcher, the help areas and the scripted tests all take
// their positions from here.
#pragma once
#include <cstdint>

// ---- rectangles and hit rules ----

// A rectangle (x1, y1)-(x2, y2) with both corners part of it.
struct rect {
    int16_t x1, y1, x2, y2;
};

// The middle point, rounded down; where the scripted tests click.
constexpr int16_t midx(rect r) { return int16_t((r.x1 + r.x2) / 2); }
constexpr int16_t midy(rect r) { return int16_t((r.y1 + r.y2) / 2); }

// The rectangle hit tests.  Strictly inside: x1 < x < x2 and y1 < y < y2,
// the border does not count.  Inside: the border counts.
constexpr bool strictly_inside(rect r, int x, int y) { return r.x1 < x && x < r.x2 && r.y1 < y && y < r.y2; }
constexpr bool inside(rect r, int x, int y) { return r.x1 <= x && x <= r.x2 && r.y1 <= y && y <= r.y2; }

// Whether a click on the border of an area belongs to it.
enum class edges : uint8_t {
    out,  // strictly inside
    in,   // inside, border included
    in_x, // the left and right borders count, the top and bottom ones do not
};

// A place on the screen that answers clicks.
struct hitarea {
    rect r;
    edges rule;
    // The points it holds as one rectangle, both corners included; none
    // when x2 < x1 or y2 < y1.
    constexpr rect held() const {
        switch (rule) {
        case edges::in: return r;
        case edges::in_x: return {r.x1, int16_t(r.y1 + 1), r.x2, int16_t(r.y2 - 1)};
        default: return {int16_t(r.x1 + 1), int16_t(r.y1 + 1), int16_t(r.x2 - 1), int16_t(r.y2 - 1)};
        }
    }
    constexpr bool holds(int x, int y) const { return inside(held(), x, y); }
};
constexpr hitarea strict(rect r) { return {r, edges::out}; }
constexpr hitarea inclusive(rect r) { return {r, edges::in}; }

// A line from (x1, y1) to (x2, y2).
struct segment {
    int16_t x1, y1, x2, y2;
};
// An arrow drawn from (x2, y2) to its head at (x1, y1); type 0 up, 1 down,
// 2 left, 3 right; size the depth of the head.
struct arrow {
    int16_t x1, y1, x2, y2, type, size;
};

// ---- interface images: slots of sprtools ----

enum image_number : int16_t {
    IMG_TOOL_ICONS = 1,  // the icon of tool t is IMG_TOOL_ICONS + t
    IMG_MOUSE = 61,      // the mouse between the two colour boxes
    IMG_SET = 62,        // palette editor buttons
    IMG_COPY = 63,
    IMG_BLEND = 64,
    IMG_MINUS = 65,      // decrease and increase arrows
    IMG_PLUS = 66,
    IMG_KNOB = 67,       // slider knob
    IMG_EXIT = 68,
    IMG_NEXT_SLOT = 69,
    IMG_HELP = 70,       // help button
    IMG_PALETTE_EDIT = 71,
    IMG_LOAD = 72,
    IMG_SAVE = 73,
};

// ---- the whole screen ----

constexpr rect SCREEN = {0, 0, 319, 199};  // the raised frame, the clip, the saved screen
constexpr int16_t SELECTOR_X = 60, SELECTOR_Y = 10;  // where every file selector opens

// ---- the magnified grid ----

constexpr rect GRID_AREA = {1, 1, 130, 130};  // cleared before the grid is drawn
constexpr int16_t GRID_X = 2, GRID_Y = 2;     // top-left of the grid's first cell
constexpr int16_t GRID_PIXELS = 128;          // the grid's largest width and height
// A click belongs to the grid when x - GRID_X < width and y - GRID_Y < height
// of the grid in pixels; there is no lower limit, so points left of or above
// it count as its first column or row.
constexpr hitarea gridarea(int width, int height) {
    return inclusive({INT16_MIN, INT16_MIN, int16_t(GRID_X + width - 1), int16_t(GRID_Y + height - 1)});
}
constexpr bool grid_holds(int x, int y, int width, int height) { return gridarea(width, height).holds(x, y); }

// ---- the actual-size view ----

constexpr rect VIEW_FRAME = {235, 1, 300, 66};  // frame in colour 1
constexpr rect VIEW = {236, 2, 299, 65};        // the 64x64 image, the master copy
constexpr int16_t VIEW_X = 236, VIEW_Y = 2;     // edit-area pixel (x, y) is at (VIEW_X + x, VIEW_Y + y)
constexpr hitarea VIEW_AREA = strict(VIEW_FRAME);  // a click drags a corner of the displayed region

// ---- scroll buttons ----

constexpr rect SCROLL_UP_BUTTON = {302, 3, 317, 19};
constexpr rect SCROLL_LEFT_BUTTON = {302, 21, 309, 46};
constexpr rect SCROLL_RIGHT_BUTTON = {311, 21, 317, 46};
constexpr rect SCROLL_DOWN_BUTTON = {302, 48, 317, 63};
constexpr arrow SCROLL_UP_ARROW = {309, 4, 309, 17, 0, 3};
constexpr arrow SCROLL_LEFT_ARROW = {303, 34, 307, 34, 2, 2};
constexpr arrow SCROLL_RIGHT_ARROW = {315, 34, 311, 34, 3, 2};
constexpr arrow SCROLL_DOWN_ARROW = {309, 62, 309, 50, 1, 3};
constexpr hitarea SCROLL_AREA = strict({301, 2, 317, 64});  // the whole column
// Each button's area, also its flash; the rows between them do nothing.
constexpr hitarea SCROLL_UP_AREA = strict({301, 2, 317, 19});
constexpr hitarea SCROLL_DOWN_AREA = strict({301, 48, 317, 64});
constexpr hitarea SCROLL_LEFT_AREA = strict({300, 20, 310, 47});
constexpr hitarea SCROLL_RIGHT_AREA = strict({309, 20, 317, 47});

// ---- corner buttons ----

constexpr rect CORNER1_BUTTON = {235, 69, 266, 79};
constexpr rect CORNER2_BUTTON = {269, 69, 300, 79};
// The corner marks in colour 1: top-left on button 1, bottom-right on 2.
constexpr segment CORNER1_MARK[2] = {{245, 70, 257, 70}, {245, 70, 245, 76}};
constexpr segment CORNER2_MARK[2] = {{278, 76, 290, 76}, {290, 76, 290, 70}};
constexpr rect CORNER1_SELECTED = {234, 68, 267, 80};  // frame of the selected corner
constexpr rect CORNER2_SELECTED = {268, 68, 301, 80};
constexpr hitarea CORNER1_AREA = strict({235, 68, 266, 78});  // also the flash
constexpr hitarea CORNER2_AREA = strict({269, 68, 300, 78});

// ---- help button ----

constexpr int16_t HELP_BUTTON_X = 304, HELP_BUTTON_Y = 68;  // its image
constexpr hitarea HELP_BUTTON_AREA = strict({304, 68, 318, 79});
constexpr rect HELP_BUTTON_FLASH = {304, 68, 313, 79};

// ---- size and slot texts and their number fields ----

constexpr int16_t LABEL_X = 230;
constexpr int16_t WIDTH_Y = 85, HEIGHT_Y = 93, SLOT_Y = 101;  // text rows
constexpr int16_t SIZE_X = 290;                               // the width and height values
constexpr int16_t SLOT_X = 282;                               // the slot number
constexpr rect SLOT_TEXT = {282, 101, 312, 108};              // cleared before the slot number is written
// The fields, tested on the live pointer, strictly inside.
constexpr hitarea WIDTH_FIELD = strict({290, 85, 306, 93});
constexpr hitarea HEIGHT_FIELD = strict({290, 93, 306, 101});
constexpr hitarea SLOT_FIELD = strict({290, 101, 306, 108});
// Cleared before a size is typed and before the result is written.
constexpr rect WIDTH_EDIT = {290, 85, 305, 92};
constexpr rect WIDTH_TEXT = {290, 85, 306, 92};
constexpr rect HEIGHT_EDIT = {290, 93, 305, 100};
constexpr rect HEIGHT_TEXT = {290, 93, 306, 100};
constexpr rect SLOT_EDIT = {282, 101, 305, 108};

// ---- the tool grid ----

constexpr int TOOL_COLUMNS = 6, TOOL_ROWS = 5;
constexpr int16_t TOOL_STEP_X = 15, TOOL_STEP_Y = 20;
// A click strictly inside here goes to the tool grid (the gaps included).
constexpr hitarea TOOL_GRID_AREA = strict({134, 5, 221, 100});
// The black button of column k, row r; the current tool's frame.
constexpr rect toolbutton(int k, int r) {
    return {int16_t(133 + TOOL_STEP_X * k), int16_t(4 + TOOL_STEP_Y * r), int16_t(148 + TOOL_STEP_X * k),
            int16_t(20 + TOOL_STEP_Y * r)};
}
// Top-left of the icon of column k, row r.
constexpr int16_t toolicon_x(int k) { return int16_t(134 + TOOL_STEP_X * k); }
constexpr int16_t toolicon_y(int r) { return int16_t(5 + TOOL_STEP_Y * r); }
// What a click must hit to choose the button; also its flash.
constexpr hitarea toolhit(int k, int r) {
    return strict({int16_t(134 + TOOL_STEP_X * k), int16_t(4 + TOOL_STEP_Y * r), int16_t(146 + TOOL_STEP_X * k),
                   int16_t(20 + TOOL_STEP_Y * r)});
}

// ---- extra colour boxes ----

constexpr int EXTRA_BOXES = 7;
constexpr rect EXTRA_STRIP = {133, 103, 220, 116};  // black under the boxes
constexpr int16_t EXTRA_STEP = 12;
constexpr rect extraframe(int i) { return {int16_t(134 + EXTRA_STEP * i), 104, int16_t(147 + EXTRA_STEP * i), 115}; }
constexpr rect extrafill(int i) { return {int16_t(135 + EXTRA_STEP * i), 105, int16_t(146 + EXTRA_STEP * i), 114}; }
constexpr hitarea extrahit(int i) { return {{int16_t(134 + EXTRA_STEP * i), 103, int16_t(147 + EXTRA_STEP * i), 116}, edges::in_x}; }

// ---- slot buttons and the slider ----

constexpr rect FETCH_BUTTON = {133, 119, 156, 129};
constexpr rect STORE_BUTTON = {160, 119, 183, 129};
constexpr rect PREV_BUTTON = {187, 118, 198, 129};
constexpr rect NEXT_BUTTON = {305, 118, 316, 129};
constexpr arrow FETCH_ARROW = {144, 121, 144, 128, 0, 4};
constexpr arrow STORE_ARROW = {171, 127, 171, 120, 1, 4};
constexpr arrow PREV_ARROW = {189, 124, 198, 124, 2, 3};
constexpr arrow NEXT_ARROW = {314, 124, 305, 124, 3, 3};
// The buttons' areas, each also its flash.
constexpr hitarea FETCH_AREA = strict({132, 118, 157, 130});
constexpr hitarea STORE_AREA = strict({159, 118, 184, 130});
constexpr hitarea PREV_AREA = strict({186, 117, 199, 130});
constexpr hitarea NEXT_AREA = strict({304, 117, 317, 130});

constexpr rect SLIDER_TRACK = {199, 119, 303, 127};
constexpr int16_t SLIDER_LEFT = 200, SLIDER_RIGHT = 300;  // the knob's x: snum / 20 + 200
constexpr int16_t SLIDER_SLOTS = 20;                      // slots per step of the knob
constexpr rect SLIDER_BOUNDS = {200, 119, 300, 127};      // where the pointer goes while dragging
// The knob at x: drawn only inside knob(x), clicked strictly inside knobhit(x).
constexpr rect knob(int16_t x) { return {x, 119, int16_t(x + 3), 127}; }
constexpr hitarea knobhit(int16_t x) { return strict({x, 118, int16_t(x + 3), 128}); }

// ---- preview slots ----

constexpr int PREVIEWS = 3;  // box i = 1, 2, 3 shows slot snum + i - 2
constexpr rect previewframe(int i) { return {int16_t(53 + 66 * i), 132, int16_t(119 + 66 * i), 198}; }
constexpr rect preview(int i) { return {int16_t(54 + 66 * i), 133, int16_t(118 + 66 * i), 197}; }
constexpr int16_t PREVIEW_TEXT_DX = 2, PREVIEW_TEXT_DY = 2;  // "EMPTY" and sizes, from the box's corner

// ---- palette grid and colours ----

constexpr int PALETTE_COLUMNS = 32, PALETTE_ROWS = 8;
constexpr int16_t PALETTE_X = 2, PALETTE_Y = 133;  // colour 32j + i fills swatch(i, j)
constexpr rect swatch(int i, int j) {
    return {int16_t(PALETTE_X + 3 * i), int16_t(PALETTE_Y + 4 * j), int16_t(4 + 3 * i), int16_t(136 + 4 * j)};
}
constexpr rect PALETTE_GRID = {2, 133, 97, 164};
constexpr hitarea PALETTE_AREA = strict({1, 132, 97, 165});
// While the pointer is here the main loop highlights the colour under it.
constexpr hitarea PALETTE_HOVER = inclusive({2, 133, 96, 164});
// The colour under a point of the palette grid.
constexpr int palettecolour(int x, int y) { return (x - PALETTE_X) / 3 + ((y - PALETTE_Y) / 4) * PALETTE_COLUMNS; }

constexpr int16_t PALETTE_EDIT_X = 102, PALETTE_EDIT_Y = 134;  // its image
constexpr hitarea PALETTE_EDIT_AREA = inclusive({102, 134, 116, 164});  // also the flash

constexpr int16_t MOUSE_IMAGE_X = 47, MOUSE_IMAGE_Y = 171;
constexpr hitarea SWAP_AREA = strict({52, 173, 64, 188});  // the mouse image; also the flash
constexpr arrow MOUSE_LEFT_ARROW = {35, 175, 48, 175, 2, 4};
constexpr arrow MOUSE_RIGHT_ARROW = {80, 175, 68, 175, 3, 4};
constexpr rect LEFT_COLOUR_BOX = {2, 172, 32, 192};
constexpr rect RIGHT_COLOUR_BOX = {83, 172, 113, 192};

// ---- help areas: what a click in help mode asks for ----

// Screen areas with topics 61-74, in topic order, each tested strictly.
constexpr int HELP_AREAS = 14;
constexpr rect HELP_AREA_RECTS[HELP_AREAS] = {
    {0, 0, 130, 130},     // magnified grid
    {2, 133, 100, 169},   // palette grid
    {1, 171, 33, 193},    // left-button colour box
    {41, 171, 77, 189},   // colour swap, the mouse image
    {102, 134, 116, 164}, // palette editing button
    {235, 1, 300, 66},    // actual-size view
    {234, 68, 301, 80},   // corner buttons
    {301, 2, 318, 64},    // scroll buttons
    {228, 81, 319, 113},  // size and slot texts
    {132, 118, 157, 130}, // fetch
    {159, 118, 184, 130}, // store
    {119, 132, 317, 198}, // preview slots
    {186, 117, 317, 130}, // previous, next and the slider
    {133, 103, 220, 116}, // extra colour boxes
};
constexpr hitarea HELP_TOOLS_AREA = strict({134, 5, 230, 100});  // then the buttons as toolbutton(), strictly
constexpr hitarea HELP_RIGHT_BOX_AREA = strict({82, 171, 114, 193});

// ---- panels: a dialog's controls, one record each ----

// A control: the raised face drawn for it, the area a click must hit, its
// label and where the label goes.  A face or a hit area with x2 < x1 is
// none: a panel's plain background has no hit area, a label alone no face.
// A control drawn as an interface image has that image's number, and its
// face is where the image lies.  A label with a clip is drawn clipped to it.
struct control {
    const char* name;  // how the tests and the code ask for it
    rect face;
    hitarea hit;
    const char* label;
    int16_t lx, ly;
    int16_t image = 0;
    rect clip = {0, 0, -1, -1};
};
constexpr rect NO_FACE = {0, 0, -1, -1};
constexpr hitarea NO_HIT = {{0, 0, -1, -1}, edges::out};
// A button whose face is also its hit area, strictly inside.
constexpr control button(const char* name, rect r, const char* label = nullptr, int16_t lx = 0, int16_t ly = 0) {
    return {name, r, strict(r), label, lx, ly};
}

// The rotate menu: the two halves of its panel, the range buttons, the
// three actions and their labels.
constexpr control ROTATE_CONTROLS[] = {
    {"top", {70, 30, 250, 80}, NO_HIT, "Rotate Menu", 116, 34},
    {"bottom", {70, 80, 250, 180}, NO_HIT, nullptr, 0, 0},
    button("one frame", {80, 50, 240, 60}, "One Frame", 128, 51),
    button("multiple frames", {80, 140, 240, 150}, "Multiple Frames", 100, 141),
    button("done", {80, 160, 240, 170}, "Done", 144, 161),
    button("start -", {129, 90, 139, 100}, "-", 130, 91),
    button("end -", {129, 120, 139, 130}, "-", 130, 121),
    button("start +", {183, 90, 193, 100}, "+", 184, 91),
    button("end +", {183, 120, 193, 130}, "+", 184, 121),
    {"start", NO_FACE, NO_HIT, "Start", 75, 91},
    {"end", NO_FACE, NO_HIT, "End", 85, 121},
};
constexpr rect ROTATE_BOUNDS = {70, 30, 250, 180};  // the pointer stays on the panel
// The range's values, written between their - and + steps.
constexpr int16_t ROTATE_VALUE_X = 146, ROTATE_START_Y = 91, ROTATE_END_Y = 121;

// The size of each interface image a panel draws, as the icon data has it
// (the panel test checks them against the loaded images).
struct imagesize {
    int16_t w, h;
};
constexpr imagesize sizeofimage(int16_t n) {
    switch (n) {
    case IMG_SET: case IMG_COPY: case IMG_LOAD: case IMG_SAVE: return {14, 15};
    case IMG_BLEND: return {23, 15};
    case IMG_MINUS: case IMG_PLUS: return {9, 9};
    case IMG_KNOB: return {4, 9};
    case IMG_EXIT: return {20, 15};
    case IMG_NEXT_SLOT: return {12, 25};
    default: return {0, 0};
    }
}
// A control drawn as image n with its top-left at (x, y), answering clicks in hit.
constexpr control imagecontrol(const char* name, int16_t n, int16_t x, int16_t y, hitarea hit) {
    return {name, {x, y, int16_t(x + sizeofimage(n).w - 1), int16_t(y + sizeofimage(n).h - 1)}, hit, nullptr, 0, 0, n};
}

// The cursor designer's test panel: its face and its five lines; any
// button closes it.  The 16x16 pointer stays where it fits on the face.
constexpr control CURSOR_CONTROLS[] = {
    {"panel", {50, 50, 270, 150}, NO_HIT, "Press a mouse button", 55, 60},
    {"continue", NO_FACE, NO_HIT, "    to continue", 55, 70},
    {"or", NO_FACE, NO_HIT, "         OR", 55, 90},
    {"save", NO_FACE, NO_HIT, "'S' to save source", 55, 110},
    {"source", NO_FACE, NO_HIT, "code for this cursor", 55, 120},
};
constexpr rect CURSOR_BOUNDS = {50, 50, 254, 134};

// The copy sprites dialog: the panel and its title, Copy and Abort, the
// steps of the source's first and last slot and of the destination.  The
// signs are clipped to the six rows their buttons hold; the destination's
// steps answer inside a smaller area, border included.
constexpr rect signclip(int16_t top) { return {0, top, 319, int16_t(top + 5)}; }
constexpr control copystep(const char* name, rect face, const char* sign, int16_t lx, int16_t ly, int16_t top) {
    return {name, face, strict(face), sign, lx, ly, 0, signclip(top)};
}
constexpr control COPY_CONTROLS[] = {
    {"panel", {75, 50, 245, 150}, NO_HIT, "Copy sprites", 120, 53},
    button("copy", {80, 130, 155, 145}, "Copy", 105, 134),
    button("abort", {165, 130, 240, 145}, "Abort", 185, 134),
    copystep("first -", {110, 64, 125, 71}, "-", 114, 65, 65),
    copystep("first +", {110, 83, 125, 90}, "+", 114, 84, 84),
    copystep("last -", {195, 64, 210, 71}, "-", 199, 65, 65),
    copystep("last +", {195, 83, 210, 90}, "+", 199, 84, 84),
    {"destination -", {147, 96, 172, 103}, inclusive({148, 98, 171, 102}), "-", 155, 97, 0, signclip(97)},
    {"destination +", {147, 115, 172, 122}, inclusive({148, 116, 171, 120}), "+", 155, 116, 0, signclip(115)},
};
constexpr rect COPY_PANEL = {75, 50, 245, 150};
constexpr rect COPY_SOURCE_TEXT = {102, 73, 240, 81};  // "first to last", cleared in 254 before it is written
constexpr rect COPY_DEST_TEXT = {100, 105, 240, 113};  // "Dest: first-last"

// The animation sequencer, over the grid: Clear All, the steps of the
// slot, sprite and delay fields (the values between them), the next-slot
// button, Animate and the exit image on it, the fields' labels.  The
// buttons answer strictly inside areas a little larger than their faces.
constexpr int16_t anifieldy(int k) { return int16_t(6 + 10 * k); }  // field k = 1 slot, 2 sprite, 3 delay
constexpr control anistep(const char* name, int16_t image, int16_t x, int k) {
    return imagecontrol(name, image, x, anifieldy(k), strict({x, anifieldy(k), int16_t(x + 9), int16_t(anifieldy(k) + 9)}));
}
constexpr control ANI_CONTROLS[] = {
    {"clear all", {2, 2, 129, 10}, strict({2, 2, 129, 11}), "Clear All", 30, 3},
    {"animate", {2, 110, 129, 124}, strict({2, 110, 106, 125}), "Animate", 24, 114},
    anistep("slot -", IMG_MINUS, 70, 1),
    anistep("slot +", IMG_PLUS, 105, 1),
    anistep("sprite -", IMG_MINUS, 70, 2),
    anistep("sprite +", IMG_PLUS, 105, 2),
    anistep("delay -", IMG_MINUS, 70, 3),
    anistep("delay +", IMG_PLUS, 105, 3),
    imagecontrol("exit", IMG_EXIT, 107, 110, strict({106, 110, 126, 125})),
    imagecontrol("next slot", IMG_NEXT_SLOT, 117, 16, strict({117, 16, 129, 41})),
    {"slot", NO_FACE, NO_HIT, "  Slot:", 10, 17},
    {"sprite", NO_FACE, NO_HIT, "Sprite:", 10, 27},
    {"delay", NO_FACE, NO_HIT, " Delay:", 10, 37},
};
constexpr rect ANI_PANEL = GRID_AREA;  // cleared in 0; the pointer stays on it
// Field k's value: cleared and written here, in the small font one row lower.
constexpr rect anivalue(int k) { return {80, int16_t(7 + 10 * k), 103, int16_t(14 + 10 * k)}; }
constexpr int16_t ANI_FRAME_X = 35, ANI_FRAME_Y = 60;  // where a frame is drawn
constexpr rect ANI_FRAME = {35, 60, 98, 124};          // cleared under a frame; a playback shows it all
constexpr rect ANI_PREVIEW = {35, 60, 98, 109};        // what the panel shows of a frame, above Animate
constexpr rect ANI_PLAY_AREA = {2, 64, 129, 128};      // cleared on the screen and the background before a playback
constexpr rect ANI_AFTER_PLAY = {35, 60, 98, 125};     // cleared after a playback

// The palette editor, over the grid: for each channel (1 red, 2 green,
// 3 blue) its step down, step up and knob on a track; Set, Blend, Copy,
// Load, Save and the exit image; the channels' letters and the status
// line's first word.  Every control answers strictly inside its old area,
// which for most reaches a column or two past the image's right edge,
// onto the background or the black first column of the image beside it.  The knobs are placed at
// value 0 here; knobat() moves one to its channel's value.
constexpr int16_t channely(int i) { return int16_t(10 * i + 6); }  // the top of channel i's row
constexpr control channelcontrol(const char* name, int16_t image, int16_t x, int i, int16_t hitx2) {
    return imagecontrol(name, image, x, channely(i), strict({x, channely(i), hitx2, int16_t(channely(i) + 9)}));
}
constexpr control COLOUR_CONTROLS[] = {
    channelcontrol("red -", IMG_MINUS, 21, 1, 30),
    channelcontrol("red +", IMG_PLUS, 99, 1, 109),
    channelcontrol("red knob", IMG_KNOB, 30, 1, 35),
    channelcontrol("green -", IMG_MINUS, 21, 2, 30),
    channelcontrol("green +", IMG_PLUS, 99, 2, 109),
    channelcontrol("green knob", IMG_KNOB, 30, 2, 35),
    channelcontrol("blue -", IMG_MINUS, 21, 3, 30),
    channelcontrol("blue +", IMG_PLUS, 99, 3, 109),
    channelcontrol("blue knob", IMG_KNOB, 30, 3, 35),
    imagecontrol("set", IMG_SET, 25, 60, strict({25, 60, 40, 75})),
    imagecontrol("blend", IMG_BLEND, 55, 60, strict({55, 60, 78, 75})),
    imagecontrol("copy", IMG_COPY, 40, 60, strict({40, 60, 56, 75})),
    imagecontrol("load", IMG_LOAD, 79, 60, strict({79, 60, 94, 75})),
    imagecontrol("save", IMG_SAVE, 94, 60, strict({94, 60, 109, 75})),
    imagecontrol("exit", IMG_EXIT, 50, 110, strict({50, 110, 70, 125})),
    {"red", NO_FACE, NO_HIT, "R", 10, 17},
    {"green", NO_FACE, NO_HIT, "G", 10, 27},
    {"blue", NO_FACE, NO_HIT, "B", 10, 37},
    {"status", NO_FACE, NO_HIT, "Set", 10, 80},
};
constexpr int COLOUR_CHANNEL_CONTROLS = 3;  // control 3(i - 1) is channel i's step down, then its step up and knob
constexpr int16_t COLOUR_MAX = 63;          // a channel's largest value, the knob's largest move
constexpr rect COLOUR_PANEL = GRID_AREA;    // cleared in 0; the pointer stays on it
constexpr rect COLOUR_SAMPLE = {20, 2, 108, 14};  // filled with the colour edited or pointed at
// The knob c (placed at value 0) at value v: face and hit area moved right.
constexpr control knobat(control c, int v) {
    c.face.x1 = int16_t(c.face.x1 + v), c.face.x2 = int16_t(c.face.x2 + v);
    c.hit.r.x1 = int16_t(c.hit.r.x1 + v), c.hit.r.x2 = int16_t(c.hit.r.x2 + v);
    return c;
}
// Channel i's track, drawn in 1 under its knob from the knob's first x.
constexpr segment channeltrack(int i) { return {30, int16_t(channely(i) + 4), 99, int16_t(channely(i) + 4)}; }
// While a knob is dragged the pointer stays on this line and drawing is
// clipped to COLOUR_DRAG_CLIP, left of the step-up images.
constexpr rect channeldrag(int i) { return {30, int16_t(channely(i) + 2), int16_t(30 + COLOUR_MAX), int16_t(channely(i) + 2)}; }
constexpr rect COLOUR_DRAG_CLIP = {0, 0, 98, 63};
constexpr int16_t CHANNEL_VALUE_X = 110;  // each value on its channel's row, one line down
// The status line: cleared, a word at its left, one or two colour numbers.
constexpr rect COLOUR_STATUS = {1, 80, 130, 109};
constexpr int16_t STATUS_X = 10, STATUS_Y = 80, STATUS_SECOND_Y = 89;
constexpr int16_t STATUS_SET_X = 42, STATUS_PAIR_X = 58;  // the number after "Set", after "Blend" or "Copy"

// The picture palette question over the grid: two buttons, each answering
// along its whole rows (where the pointer is on the screen does not matter).
constexpr control REMAP_CONTROLS[] = {
    {"use palette", {5, 5, 125, 18}, strict({-1, 5, 320, 18}), "Use Palette", 30, 7},
    {"remap", {5, 20, 125, 33}, strict({-1, 20, 320, 33}), "Remap PIC", 30, 22},
};
constexpr rect REMAP_BOUNDS = {1, 1, 130, 33};

// The grid grab dialog: its panel and title, the eight value fields (their
// labels to the left of them), and View, Grab and Exit.  A field or a
// button answers strictly inside its face's border.
constexpr int16_t gridfieldy(int k) { return int16_t(44 + 11 * k); }
constexpr control gridfield(const char* name, int k, const char* label) {
    return {name, {200, gridfieldy(k), 233, int16_t(gridfieldy(k) + 9)},
            strict({201, int16_t(gridfieldy(k) + 1), 232, int16_t(gridfieldy(k) + 8)}), label, 30, gridfieldy(k)};
}
constexpr control gridbutton(const char* name, int16_t x1, const char* label) {
    return {name, {x1, 150, int16_t(x1 + 80), 175}, strict({int16_t(x1 + 1), 151, int16_t(x1 + 79), 174}), label,
            int16_t(x1 + 24), 159};
}
constexpr control GRID_CONTROLS[] = {
    {"panel", {20, 20, 300, 180}, NO_HIT, "Grid Grab", 120, 22},
    gridfield("width", 0, "        Grid Width:"),
    gridfield("height", 1, "       Grid Height:"),
    gridfield("columns", 2, " Number of columns:"),
    gridfield("rows", 3, "    Number of rows:"),
    gridfield("horizontal spacing", 4, "Horizontal Spacing:"),
    gridfield("vertical spacing", 5, "  Vertical spacing:"),
    gridfield("offset from left", 6, "  Offset from left:"),
    gridfield("offset from top", 7, "   Offset from top:"),
    gridbutton("view", 35, "View"),
    gridbutton("grab", 120, "Grab"),
    gridbutton("exit", 205, "Exit"),
};
constexpr int GRID_FIRST_FIELD = 1;             // controls 1-8 are the fields of gridvars 0-7
constexpr rect GRID_PANEL = {20, 20, 300, 180};

// The spray options: the panel with its title, the size and delay steps,
// OK.  The values are written at x 148 on the rows of their buttons.
constexpr control SPRAY_CONTROLS[] = {
    {"panel", {88, 56, 232, 156}, NO_HIT, "Spray Options", 108, 64},
    {"size", NO_FACE, NO_HIT, "SIZE", 144, 85},
    button("size -", {136, 95, 144, 105}, "-", 137, 97),
    button("size +", {176, 95, 184, 105}, "+", 177, 97),
    {"delay", NO_FACE, NO_HIT, "DELAY", 140, 114},
    button("delay -", {136, 123, 144, 133}, "-", 137, 125),
    button("delay +", {176, 123, 184, 133}, "+", 177, 125),
    button("ok", {144, 143, 176, 153}, "OK", 152, 144),
};
constexpr rect SPRAY_PANEL = {88, 56, 232, 156};
constexpr int16_t SPRAY_VALUE_X = 148, SPRAY_SIZE_Y = 97, SPRAY_DELAY_Y = 125;

// The question (OK / CANCEL) over any screen: its panel and two buttons,
// their labels drawn dark, then light a pixel up and left.  The pointer
// stays on the two buttons and every click answers: a click left of x 160
// answers OK, any other CANCEL (OK's face reaches x 160, under CANCEL's).
constexpr control QUESTION_CONTROLS[] = {
    {"panel", {40, 80, 279, 120}, NO_HIT, nullptr, 0, 0},
    {"ok", {45, 94, 160, 114}, inclusive({45, 94, 159, 114}), "OK", 95, 101},
    {"cancel", {160, 94, 275, 114}, inclusive({160, 94, 275, 114}), "CANCEL", 193, 101},
};
constexpr rect QUESTION_BOUNDS = {45, 94, 275, 114};
constexpr int16_t QUESTION_TEXT_X = 50, QUESTION_TEXT_Y = 85;  // the question's dark copy

// The text menu: its panel with the title, and four buttons.  The pointer
// may go above the panel, up to y 50.
constexpr control TEXT_CONTROLS[] = {
    {"panel", {75, 70, 245, 150}, NO_HIT, "  Text Menu", 110, 76},
    button("load font", {90, 90, 230, 100}, "  Load Font", 110, 92),
    button("default font", {90, 105, 230, 115}, "Default Font", 115, 107),
    button("type text", {90, 120, 230, 130}, " Type Text", 119, 122),
    button("exit", {90, 135, 230, 145}, "   Exit", 119, 137),
};
constexpr rect TEXT_BOUNDS = {75, 50, 245, 150};

// The macro repeat count: its panel with three lines of title, the - and +
// steps and OK.  The count is written at (144, 95), between the steps.
constexpr control MACRO_CONTROLS[] = {
    {"panel", {120, 60, 200, 140}, NO_HIT, "Macro", 140, 65},
    {"repeat", NO_FACE, NO_HIT, "Repeat", 138, 74},
    {"number", NO_FACE, NO_HIT, "Number", 138, 83},
    button("-", {132, 94, 142, 104}, "-", 133, 96),
    button("+", {177, 94, 187, 104}, "+", 178, 96),
    button("ok", {130, 120, 190, 130}, "OK", 156, 122),
};
constexpr rect MACRO_PANEL = {120, 60, 200, 140};
constexpr int16_t MACRO_COUNT_X = 144, MACRO_COUNT_Y = 95;

// The setup screen: three bands with the titles, the three toggles with
// their names to the left, SAVE CONFIG and EXIT.  A toggle shows ON at
// x 129 or OFF at x 126, two rows below its top.
constexpr control SETUP_CONTROLS[] = {
    {"title", {0, 0, 319, 22}, NO_HIT, "SPRITE EDITOR", 103, 5},
    {"subtitle", NO_FACE, NO_HIT, "SETUP SCREEN", 107, 13},
    {"middle", {0, 23, 319, 73}, NO_HIT, nullptr, 0, 0},
    {"options", {0, 74, 319, 199}, NO_HIT, nullptr, 0, 0},
    button("color lock", {125, 83, 148, 93}, "COLOR LOCK", 11, 84),
    button("sound", {125, 97, 148, 107}, "SOUND", 11, 98),
    button("create backups", {125, 111, 148, 121}, "CREATE BACKUPS", 11, 112),
    button("save config", {21, 179, 118, 189}, "SAVE CONFIG", 28, 181),
    button("exit", {258, 179, 298, 189}, "EXIT", 264, 181),
};
constexpr int16_t SETUP_ON_X = 129, SETUP_OFF_X = 126, SETUP_STATE_DY = 2;

// The picture menu and its load and save menus, over the cleared grid: a
// button a row, CANCEL in row 6.  The load and save rows are named by the
// format's extension.
constexpr rect PICTURE_MENU_PANEL = GRID_AREA;  // cleared black; the pointer stays here
constexpr control picturerow(const char* name, int row, const char* label, int16_t lx) {
    return button(name, {5, int16_t(5 + 15 * row), 125, int16_t(18 + 15 * row)}, label, lx, int16_t(7 + 15 * row));
}
constexpr int PICTURE_CANCEL_ROW = 6;
constexpr control PICTURE_CONTROLS[] = {
    picturerow("load pic", 0, "Load PIC", 33),
    picturerow("save pic", 1, "Save PIC", 33),
    picturerow("load single", 2, "Load Single", 21),
    picturerow("save single", 3, "Save Single", 21),
    picturerow("cancel", PICTURE_CANCEL_ROW, "CANCEL", 35),
};
constexpr control PICTURE_LOAD_CONTROLS[] = {
    picturerow("blk", 0, "Load BLK", 35),
    picturerow("pak", 1, "Load PAK", 35),
    picturerow("pcx", 2, "Load PCX", 35),
    picturerow("cel", 3, "Load CEL", 35),
    picturerow("bmp", 4, "Load BMP", 35),
    picturerow("lbm", 5, "Load LBM", 35),
    picturerow("cancel", PICTURE_CANCEL_ROW, "CANCEL", 35),
};
constexpr control PICTURE_SAVE_CONTROLS[] = {
    picturerow("blk", 0, "Save BLK", 32),
    picturerow("pak", 1, "Save PAK", 32),
    picturerow("pcx", 2, "Save PCX", 32),
    picturerow("cel", 3, "Save CEL", 32),
    picturerow("bmp", 4, "Save BMP", 32),
    picturerow("cancel", PICTURE_CANCEL_ROW, "CANCEL", 36),
};

// A message box over any screen: up to three lines, each centred on x 160,
// 10 apart; the box around them reaches 8 past the widest line's half
// width on each side.
constexpr int MESSAGE_LINES = 3;
constexpr int16_t MESSAGE_CENTRE_X = 160;
constexpr rect messageframe(int16_t halfwidth, int16_t lines) {
    return {int16_t(MESSAGE_CENTRE_X - 8 - halfwidth), int16_t(97 - 5 * lines), int16_t(MESSAGE_CENTRE_X + 8 + halfwidth),
            int16_t(103 + 5 * lines)};
}
constexpr int16_t messageliney(int16_t lines, int16_t i) { return int16_t(99 - 5 * lines + 10 * i); }
// The remapping message of the palette editor counts the slots in the
// blanks at the end of its one line.
constexpr int16_t REMAP_COUNT_X = 210;

// The one-frame rotation's bar along the top: -, the angle (written at
// (11, 1); a click on it snaps to the next quarter turn), +, DONE and QUIT.
// The pointer stays on the bar and every control answers on the bar's
// whole height: - left of x 10, the angle between x 10 and 44, + from 45 up
// to DONE and DONE up to QUIT (both past their faces), QUIT from x 100.
constexpr control ROTATE_BAR_CONTROLS[] = {
    {"-", {0, 0, 10, 10}, inclusive({0, 0, 9, 10}), "-", 1, 1},
    {"angle", {10, 0, 44, 10}, inclusive({11, 0, 43, 10}), nullptr, 0, 0},
    {"+", {44, 0, 54, 10}, inclusive({45, 0, 59, 10}), "+", 45, 1},
    {"done", {60, 0, 95, 10}, inclusive({61, 0, 99, 10}), "DONE", 62, 1},
    {"quit", {100, 0, 135, 10}, inclusive({100, 0, 135, 10}), "QUIT", 102, 1},
};
constexpr rect ROTATE_BAR_BOUNDS = {0, 0, 135, 10};
constexpr int16_t ROTATE_ANGLE_X = 11, ROTATE_ANGLE_Y = 1;

// The index of the control of that name in a table (the tables' names are
// unique), or -1.
constexpr bool samename(const char* a, const char* b) {
    while (*a && *a == *b) a++, b++;
    return *a == *b;
}
template <int N>
constexpr int controlindex(const control (&cs)[N], const char* name) {
    for (int i = 0; i < N; i++)
        if (samename(cs[i].name, name)) return i;
    return -1;
}

// ---- help's own screens: the topic viewer and the index ----

constexpr rect HELP_PANEL = {1, 1, 318, 198};
constexpr int16_t HELP_IMAGE_X = 300, HELP_IMAGE_Y = 4;  // a topic's picture
// Index row r (0 "Previous Page", 1-18 the titles, 19 "Next Page"): the band
// inverted while the pointer is on the row, that is on one of the band's
// lines, whatever its x.
constexpr rect helpindexrow(int r) { return {20, int16_t(20 + 8 * r), 300, int16_t(27 + 8 * r)}; }
constexpr bool onhelpindexrow(int r, int y) { return helpindexrow(r).y1 <= y && y <= helpindexrow(r).y2; }

// ---- tools and commands ----

// The number of the button in column k, row r of bank b is 6r + k + 30b.
enum tool_number : int16_t {
    // Drawing tools: their button selects them, a click in the grid uses them.
    TOOL_PENCIL = 0,
    TOOL_LINE = 1,
    TOOL_BOX = 2,
    TOOL_FILLED_BOX = 3,
    TOOL_CIRCLE = 4,
    TOOL_FILLED_CIRCLE = 5,
    TOOL_ELLIPSE = 6,
    TOOL_FILLED_ELLIPSE = 7,
    TOOL_POLYGON = 8,
    TOOL_FILLED_POLYGON = 9,
    TOOL_SPRAY = 10,
    TOOL_FILL = 11,
    TOOL_REPLACE = 12,
    TOOL_PICK = 13,
    TOOL_CUT = 14,
    TOOL_PASTE = 15,
    // Commands of bank 0: they act when their button is clicked.
    TOOL_FLIP_X = 16,
    TOOL_FLIP_Y = 17,
    TOOL_CLEAR = 18,
    TOOL_DELETE_SLOT = 19,
    TOOL_INSERT_SLOT = 20,
    TOOL_TEXT = 21,
    TOOL_PICTURES = 22,
    TOOL_DELETE_ALL = 23,
    TOOL_CLEAR_PAGE = 24,
    TOOL_UNDO = 25,
    TOOL_LOAD = 26,
    TOOL_SAVE = 27,
    TOOL_QUIT = 28,
    TOOL_BANK = 29,
    // Bank 1.
    TOOL_QUARTER_TURN = 30,
    TOOL_ROTATE = 31,
    TOOL_STRETCH_EDIT = 32,
    TOOL_STRETCH_PAGE = 33,
    TOOL_GRAB = 34,
    TOOL_PUT = 35,
    TOOL_COPY = 36,
    TOOL_CURSOR = 37,
    TOOL_GRID_GRAB = 38,
    TOOL_REMAP = 39,
    TOOL_GRAB_SLOT = 40,
    TOOL_PUT_BACK = 41,
    TOOL_ANI_LOAD = 42,
    TOOL_ANI_SAVE = 43,
    TOOL_ANIMATE = 44,
    TOOL_SHRINK = 45,
    TOOL_TRIM = 46,
    TOOL_TRIM_ALL = 47,
    TOOL_MACRO_START = 48,
    TOOL_MACRO_STOP = 49,
    TOOL_MACRO_PLAY = 50,
    TOOL_MACRO_LOAD = 51,
    TOOL_MACRO_SAVE = 52,
    TOOL_FONT = 53,
    TOOL_NOTHING = 54,
    TOOL_TITLE = 55,
    TOOL_SETUP = 56,
    TOOL_SHELL = 57,
    TOOL_FREE_MEMORY = 58,
    TOOL_BANK_BACK = 59,
};
constexpr int TOOLS = 60;
constexpr int TOOLS_PER_BANK = TOOL_COLUMNS * TOOL_ROWS;
constexpr int16_t toolat(int k, int r, int bank) { return int16_t(TOOL_COLUMNS * r + k + TOOLS_PER_BANK * bank); }
constexpr int toolcolumn(int t) { return t % TOOL_COLUMNS; }
constexpr int toolrow(int t) { return (t % TOOLS_PER_BANK) / TOOL_COLUMNS; }
constexpr bool drawingtool(int t) { return t >= TOOL_PENCIL && t <= TOOL_PASTE; }
