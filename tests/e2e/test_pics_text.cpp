// Text stamping driven through the editor's screen: typing onto a picture
// on the picture page in the built-in set and in a loaded font, Backspace
// putting the picture back.
#include <gtest/gtest.h>

#include <vector>

#include "tests/e2e/test_pics_support.h"
#include "toolkit/wscreen.h"
#include "toolkit/wtext.h"

namespace {

using namespace pics;

uint8_t picture(int x, int y) { return uint8_t((x / 5 + y / 3) % 120 + 100); }

const std::string textmenu = tool(TOOL_TEXT);
const std::string loadfont = click(TEXT_CONTROLS, "load font"), typetext = click(TEXT_CONTROLS, "type text"),
                  exitmenu = click(TEXT_CONTROLS, "exit");

// A font whose A, B and C are small checkered boxes of different widths.
bytes makefont() {
    block glyphs[WFONT_CHARS] = {};
    const int widths[3] = {6, 9, 5};
    for (int i = 0; i < 3; i++) {
        block b = glyphs['A' + i] = wallocblock(int16_t(widths[i]), 10);
        for (int y = 0; y < 10; y++)
            for (int x = 0; x < widths[i]; x++) wblockpixels(b)[y * widths[i] + x] = uint8_t((x + y) % 2);
    }
    std::vector<uint8_t> f;
    wfontencode(glyphs, f);
    for (block b : glyphs)
        if (b) wfreeblock(b);
    return bytes(f.begin(), f.end());
}

TEST(TextStamp, TypedTextLandsOnThePageAndBackspaceRestoresThePicture) {
    for (bool loaded : {false, true}) {
        SCOPED_TRACE(loaded ? "loaded font" : "built-in font");
        zep_temp_dir dir;
        zep_test_stage_resources(dir.path);
        configure(dir.path);
        zep_test_write(dir.file("pic.blk"), blkfile(320, 200, picture));
        const bytes fontfile = makefont();
        zep_test_write(dir.file("boxes.wfn"), fontfile);
        const std::string shot = "shot " + shotdir() + (loaded ? "/text_loaded.png\n" : "/text_builtin.png\n");
        std::string s = loadpic(BLK, "pic.blk") + "click 160 100 right\nframes 2\n" + cancelrow + textmenu;
        if (loaded) s += loadfont + choose("boxes.wfn");
        s += typetext + "click 40 50\nframes 2\ntype AB\nframes 2\n" + shot +
             "key backspace\ntype C\nkey esc\nframes 2\n" + exitmenu + "frames 2\n" + picmenu +
             savepic(BLK, "page.blk") + cancelrow + quit;
        auto r = zep_test_run_editor(dir.path, s, false);
        ASSERT_EQ(r.status, 0) << r.errors;

        // The picture with A and C in the left-button colour 1; B is gone.
        wfont font = loaded ? wfontfrommemory(fontfile.data(), fontfile.size()) : nullptr;
        block want = wallocblock(320, 200);
        wsetscreen(want);
        for (int y = 0; y < 200; y++)
            for (int x = 0; x < 320; x++) wblockpixels(want)[y * 320 + x] = picture(x, y);
        wtextcolor(1);
        wtexttransparent(0);
        const int16_t a = woutchar('A', 40, 50, font);
        woutchar('C', int16_t(40 + a), 50, font);
        wnormscreen();
        const bytes page = zep_test_read(dir.file("page.blk"));
        EXPECT_EQ(page, bytes(want, want + 4 + 64000));
        wfreeblock(want);
        if (font) wfreefont(font);
    }
}

}  // namespace
