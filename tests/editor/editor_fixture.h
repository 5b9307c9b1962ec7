// A fresh editor state on the headless screen, for tests that call the
// editor's routines directly.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "editor/sprdoc.h"
#include "editor/sprmain.h"
#include "editor/sprscreen.h"
#include "tests/support/shots.h"
#include "toolkit/device/mouse.h"
#include "toolkit/device/video.h"
#include "toolkit/formats/loadspr.h"
#include "toolkit/wscreen.h"

class EditorTest : public ::testing::Test {
protected:
    // script: input for routines that poll; routines that only draw need none.
    void start(const std::string& script = "") {
        zep_test_headless(script);
        vga256();
        wnormscreen();
        spr_reset_state();
        if (!background) background = wallocblock(320, 200);
        if (!clipboard) clipboard = wallocblock(320, 200);
        mouseevent(0, 0, 0);
        drawscreen();
    }
    void SetUp() override { start(); }
    void TearDown() override {
        wfreesprites(sprites, 0, SPR_LASTSLOT);
        if (undo) wfreeblock(undo);
        undo = nullptr;
        zep_test_headless_stop();
    }
    static uint8_t pixel(int x, int y) { return zep_screen[y * 320 + x]; }
    // The edit area column by column.
    static std::vector<uint8_t> area() {
        std::vector<uint8_t> v(64 * 64);
        for (int x = 0; x < 64; x++)
            for (int y = 0; y < 64; y++) v[size_t(x * 64 + y)] = doc_at(x, y);
        return v;
    }
    // Puts an image into the edit area and the view, as a tool would leave them.
    static void paintview(uint8_t (*f)(int x, int y)) {
        for (int x = 0; x < 64; x++)
            for (int y = 0; y < 64; y++) {
                doc_set(x, y, f(x, y));
                wsetcolor(f(x, y));
                wputpixel(int16_t(236 + x), int16_t(2 + y));
            }
    }
    // Every grid cell shows its edit-area pixel and the view shows the area exactly.
    static ::testing::AssertionResult screenmatchesspr() {
        for (int x = 0; x < 64; x++)
            for (int y = 0; y < 64; y++)
                if (pixel(236 + x, 2 + y) != doc_at(x, y))
                    return ::testing::AssertionFailure() << "view pixel " << x << "," << y;
        for (int y = sy - 1; y < ry; y++)
            for (int x = sx - 1; x < rx; x++) {
                int cx = 2 + (x - sx + 1) * mag, cy = 2 + (y - sy + 1) * mag;
                for (int d = 0; d < mag; d++)
                    if (pixel(cx + d, cy + d) != doc_at(x, y))
                        return ::testing::AssertionFailure() << "grid cell " << x << "," << y;
            }
        return ::testing::AssertionSuccess();
    }
};
