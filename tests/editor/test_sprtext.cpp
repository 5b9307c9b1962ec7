// Typing onto the picture page: characters, Backspace putting the picture
// back, Enter's line advance, keys that type nothing, and the menu.
#include <cstring>
#include <vector>

#include "editor/sprtext.h"
#include "editor/sprinput.h"
#include "tests/e2e/editor_script.h"
#include "tests/editor/editor_fixture.h"
#include "toolkit/wtext.h"

namespace {

std::string press(const char* name) { return edscript::click(TEXT_CONTROLS, name); }

uint8_t picture(int x, int y) { return uint8_t((x / 3 + y / 2) % 200 + 20); }

class Text : public EditorTest {
protected:
    wfont font = nullptr;
    void TearDown() override {
        if (font) wfreefont(font);
        if (textfont) wfreefont(textfont);
        textfont = nullptr;
        EditorTest::TearDown();
    }
    void script(const std::string& text) {
        start(text);
        minit();
    }
    // The picture on the screen and on the picture page, as Type Text shows it.
    static void showpicture() {
        for (int y = 0; y < 200; y++)
            for (int x = 0; x < 320; x++) zep_screen[y * 320 + x] = clipboard[4 + y * 320 + x] = picture(x, y);
    }
    // A font whose glyphs A, B, C are solid boxes of different sizes.
    void makefont() {
        block glyphs[WFONT_CHARS] = {};
        const int sizes[3][2] = {{5, 7}, {6, 11}, {3, 4}};
        for (int i = 0; i < 3; i++) {
            glyphs['A' + i] = wallocblock(int16_t(sizes[i][0]), int16_t(sizes[i][1]));
            memset(wblockpixels(glyphs['A' + i]), 1, size_t(sizes[i][0] * sizes[i][1]));
        }
        block& z = glyphs[int('Z')];
        z = wallocblock(2, 15);
        memset(wblockpixels(z), 1, 30);
        block& bar = glyphs[int('I')];
        bar = wallocblock(1, 8);
        memset(wblockpixels(bar), 1, 8);
        std::vector<uint8_t> f;
        wfontencode(glyphs, f);
        for (block b : glyphs)
            if (b) wfreeblock(b);
        font = wfontfrommemory(f.data(), f.size());
    }
    // The screen typing should leave: the picture with the characters drawn
    // at the given places.
    std::vector<uint8_t> expect(std::initializer_list<std::tuple<char, int, int>> chars, wfont f) {
        showpicture();
        wtextcolor(9);
        wtexttransparent(0);
        for (auto [c, x, y] : chars) woutchar(int16_t(c), int16_t(x), int16_t(y), f);
        return std::vector<uint8_t>(zep_screen, zep_screen + 64000);
    }
    std::vector<uint8_t> type(int16_t x, int16_t y, wfont f) {
        showpicture();
        textfont = f;
        px = x;
        py = y;
        wtextcolor(9);
        wtexttransparent(0);
        typein();
        textfont = nullptr;
        return std::vector<uint8_t>(zep_screen, zep_screen + 64000);
    }
};

TEST_F(Text, BackspaceRemovesTheLastCharacterAndRestoresThePicture) {
    makefont();
    struct run {
        std::string keys;
        bool loaded;
        std::initializer_list<std::tuple<char, int, int>> shown;
    } const cases[] = {
        {"type AB\nkey backspace\ntype C\n", false, {{'A', 40, 50}, {'C', 48, 50}}},
        {"type AB\nkey backspace\ntype C\n", true, {{'A', 40, 50}, {'C', 45, 50}}},
        // At the start of a line, also right after Enter, Backspace does nothing.
        {"key backspace\ntype A\nkey enter\nkey backspace\ntype B\n", false, {{'A', 40, 50}, {'B', 40, 58}}},
        // Enter goes down by the first character's height, not the tallest.
        {"type AB\nkey enter\ntype C\n", true, {{'A', 40, 50}, {'B', 45, 50}, {'C', 40, 57}}},
        // A line without characters advances by the font's tallest glyph.
        {"key enter\ntype A\n", true, {{'A', 40, 65}}},
        {"key enter\nkey enter\ntype A\n", false, {{'A', 40, 66}}},
        // Keys without a character type nothing.
        {"type A\nkey left\nkey f1\ntype B\n", false, {{'A', 40, 50}, {'B', 48, 50}}},
    };
    for (const run& c : cases) {
        wfont f = c.loaded ? font : nullptr;
        const auto want = expect(c.shown, f);
        script(c.keys + "key esc\n");
        EXPECT_EQ(type(40, 50, f), want) << c.keys << (c.loaded ? " in the loaded font" : "");
    }
}

TEST_F(Text, ALineHoldsAtMost160Characters) {
    makefont();
    // I is one pixel wide: the 161st I and the A after it are refused;
    // Backspace then takes the 160th away and A takes its place.
    script("type " + std::string(170, 'I') + "A\nkey backspace\ntype A\nkey esc\n");
    const auto typed = type(0, 100, font);
    showpicture();
    wtextcolor(9);
    wtexttransparent(0);
    for (int i = 0; i < 159; i++) woutchar('I', int16_t(i), 100, font);
    woutchar('A', 159, 100, font);
    EXPECT_EQ(typed, std::vector<uint8_t>(zep_screen, zep_screen + 64000));
}

TEST_F(Text, TypedTextReachesThePicturePageInTheLeftButtonColour) {
    // Default Font, Type Text, click at (30, 40), type X, Escape, then Exit.
    script("release all\nframes 2\n" + press("default font") + "frames 2\n" + press("type text") +
           "frames 2\nclick 30 40\nframes 2\ntype X\nkey esc\nframes 2\n" + press("exit"));
    makefont();
    textfont = font;
    font = nullptr;
    for (int i = 0; i < 64000; i++) clipboard[4 + i] = picture(i % 320, i / 320);
    wcopyscreen(0, 0, 319, 199, nullptr, 0, 0, background);
    col = 77;
    textoptions();
    EXPECT_EQ(textfont, nullptr) << "Default Font releases the loaded font";
    EXPECT_LT(mouse_visibility(), 0) << "returns with the pointer hidden";
    // The picture page: the picture with X in colour 77 at (30, 40).
    wsetscreen(clipboard);
    std::vector<uint8_t> page(clipboard + 4, clipboard + 4 + 64000);
    for (int i = 0; i < 64000; i++) clipboard[4 + i] = picture(i % 320, i / 320);
    wtextcolor(77);
    wtexttransparent(0);
    woutchar('X', 30, 40, nullptr);
    wnormscreen();
    EXPECT_EQ(page, std::vector<uint8_t>(clipboard + 4, clipboard + 4 + 64000));
}

TEST_F(Text, ARightClickOnThePageTypesNothing) {
    script("release all\nframes 2\n" + press("type text") +
           "frames 2\nclick 30 40 right\nframes 2\ntype X\nframes 2\n" + press("exit"));
    for (int i = 0; i < 64000; i++) clipboard[4 + i] = picture(i % 320, i / 320);
    std::vector<uint8_t> before(clipboard + 4, clipboard + 4 + 64000);
    wcopyscreen(0, 0, 319, 199, nullptr, 0, 0, background);
    textoptions();
    EXPECT_EQ(before, std::vector<uint8_t>(clipboard + 4, clipboard + 4 + 64000));
}

}  // namespace
