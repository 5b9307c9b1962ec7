// The input event, the macro recorder and player, copyfile and the repeat
// dialog.  The recorder and player run without a host: the tests set the
// live mouse record themselves between polls.
#include "editor/sprmacro.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/editor_script.h"
#include "tests/editor/editor_fixture.h"
#include "tests/support/shots.h"
#include "toolkit/device/machine.h"
#include "toolkit/device/mouse.h"
#include "toolkit/device/pump.h"
#include "toolkit/wtext.h"

namespace {

namespace fs = std::filesystem;

struct rec {
    int16_t x, y, b;
    bool operator==(const rec& o) const { return x == o.x && y == o.y && b == o.b; }
};
std::ostream& operator<<(std::ostream& os, const rec& r) { return os << "(" << r.x << "," << r.y << "," << r.b << ")"; }
const rec END = {-1, -1, -1};

std::vector<unsigned char> encode(const std::vector<rec>& rs) {
    std::vector<unsigned char> out;
    for (const rec& r : rs)
        for (int16_t v : {r.x, r.y, r.b}) {
            out.push_back(uint8_t(uint16_t(v)));
            out.push_back(uint8_t(uint16_t(v) >> 8));
        }
    return out;
}

std::vector<rec> decode(const std::vector<unsigned char>& bytes) {
    std::vector<rec> out;
    auto v = [&](size_t i) { return int16_t(bytes[i] | (bytes[i + 1] << 8)); };
    for (size_t i = 0; i + 6 <= bytes.size(); i += 6) out.push_back({v(i), v(i + 2), v(i + 4)});
    return out;
}

class Macro : public testing::Test {
protected:
    zep_temp_dir tmp;
    std::string oldcwd;
    void SetUp() override {
        oldcwd = fs::current_path().string();
        ASSERT_EQ(chdir(tmp.path.c_str()), 0);
        zep_test_headless_stop();  // polls just let virtual time pass
        reset();
    }
    // Idle, no temporary file, buttons up, no keys.
    void reset() {
        if (macrofile) fclose(macrofile);
        fs::remove(tmp.file(MACRO_TEMP_NAME));
        macrostate = 0;
        macrofile = nullptr;
        macrorepeat = 1;
        lastb = 0;
        mouseevent(0, 0, 0);
        while (zep_key_take() >= 0) {
        }
    }
    void TearDown() override {
        if (macrofile) fclose(macrofile);
        macrofile = nullptr;
        macrostate = 0;
        macrorepeat = 1;
        mouseevent(0, 0, 0);
        if (chdir(oldcwd.c_str()) != 0) ADD_FAILURE();
    }
    // One poll with the live record at (x, y) and buttons b.
    static rec poll(int16_t b, int16_t x, int16_t y) {
        mouseevent(b, x, y);
        readmouse();
        return {px, py, pbut};
    }
    // One poll without touching the live record.
    static rec poll() {
        readmouse();
        return {px, py, pbut};
    }
    std::vector<rec> tempfile() const { return decode(zep_test_read(tmp.file(MACRO_TEMP_NAME))); }
    void writetemp(const std::vector<unsigned char>& bytes) const { zep_test_write(tmp.file(MACRO_TEMP_NAME), bytes); }
};

// Steps of a recording: 'S' start, 'T' stop, 'R' replay (buttons up), or a
// poll of the live record.
struct step {
    char op;
    int16_t b = 0, x = 0, y = 0;
};
step P(int16_t b, int16_t x, int16_t y) { return {'p', b, x, y}; }
const step S{'S'}, T{'T'}, R{'R'};

TEST_F(Macro, RecorderFileFormatAndStates) {
    struct recording {
        const char* what;
        std::vector<step> steps;
        std::vector<rec> file;
        int16_t state;
    } const cases[] = {
        {"a click held for five polls",
         {S, P(0, 10, 20), P(1, 10, 20), P(1, 10, 20), P(1, 10, 20), P(1, 10, 20), P(1, 10, 20), P(0, 10, 20),
          P(0, 10, 20), T},
         {{10, 20, 1}, {10, 20, 1}, {10, 20, 1}, {10, 20, 1}, {10, 20, 1}, {10, 20, 0}, END},
         0},
        {"movement with the buttons up is not kept", {S, P(0, 1, 1), P(0, 50, 60), P(0, 319, 199), T}, {END}, 0},
        {"every change of the buttons is kept, and drags",
         {S, P(2, 5, 5), P(3, 6, 6), P(1, 7, 7), P(1, 8, 9), P(0, 8, 9), P(0, 9, 9), T},
         {{5, 5, 2}, {6, 6, 3}, {7, 7, 1}, {8, 9, 1}, {8, 9, 0}, END},
         0},
        {"only the stop button was clicked", {S, P(1, 155, 72), P(1, 155, 72), T}, {{155, 72, 1}, {155, 72, 1}, END}, 0},
        {"starting again restarts with an empty file",
         {S, P(1, 1, 1), P(0, 1, 1), S, P(1, 2, 2), P(0, 2, 2), T},
         {{2, 2, 1}, {2, 2, 0}, END},
         0},
        {"a second stop changes nothing", {S, P(1, 4, 4), T, P(1, 9, 9), T}, {{4, 4, 1}, END}, 0},
        {"a replay while recording ends the recording first",
         {S, P(1, 3, 4), P(0, 3, 4), R},
         {{3, 4, 1}, {3, 4, 0}, END},
         2},
    };
    for (const recording& c : cases) {
        reset();
        for (const step& s : c.steps) {
            if (s.op == 'S') macro_start();
            if (s.op == 'T') macro_stop();
            if (s.op == 'R') macro_replay();
            if (s.op == 'p') {
                EXPECT_EQ(poll(s.b, s.x, s.y), (rec{s.x, s.y, s.b})) << c.what;
            }
        }
        EXPECT_EQ(tempfile(), c.file) << c.what;
        EXPECT_EQ(zep_test_read(tmp.file(MACRO_TEMP_NAME)).size(), c.file.size() * 6) << c.what;
        EXPECT_EQ(macrostate, c.state) << c.what;
    }
}

TEST_F(Macro, StopWhileIdleAndReplayWithoutAFileDoNothing) {
    macro_stop();
    EXPECT_EQ(macrostate, 0);
    EXPECT_FALSE(fs::exists(tmp.file(MACRO_TEMP_NAME)));
    macro_replay();
    EXPECT_EQ(macrostate, 0);
    EXPECT_EQ(macrofile, nullptr);
    EXPECT_EQ(poll(1, 7, 8), (rec{7, 8, 1}));
}

TEST_F(Macro, ReplayMovesThePointerIgnoresLiveButtonsThenReturnsTheLiveState) {
    writetemp(encode({{10, 20, 1}, {30, 40, 0}, END}));
    mouseevent(0, 100, 100);
    macro_replay();
    ASSERT_EQ(macrostate, 2);
    // A live click does not disturb the replay.
    EXPECT_EQ(poll(4, 250, 150), (rec{10, 20, 1}));
    EXPECT_EQ(mouse.x, 10);
    EXPECT_EQ(mouse.y, 20);
    EXPECT_EQ(poll(), (rec{30, 40, 0}));
    EXPECT_EQ(mouse.x, 30);
    EXPECT_EQ(mouse.y, 40);
    // The end record: this poll is the live state, the press that the
    // replay passed over where the replay left the pointer, then the move.
    EXPECT_EQ(poll(4, 250, 150), (rec{30, 40, 4}));
    EXPECT_EQ(poll(), (rec{250, 150, 4}));
    EXPECT_EQ(macrostate, 0);
    EXPECT_EQ(macrofile, nullptr);
    // The stop button's press in the macro does nothing during the replay.
    writetemp(encode({{155, 72, 1}, {155, 72, 1}, END}));
    mouseevent(0, 0, 0);
    macro_replay();
    EXPECT_EQ(poll(), (rec{155, 72, 1}));
    macro_stop();
    macro_start();
    macro_replay();
    EXPECT_EQ(macrostate, 2);
    EXPECT_EQ(poll(), (rec{155, 72, 1}));
    EXPECT_EQ(poll(0, 5, 6), (rec{5, 6, 0}));
    EXPECT_EQ(macrostate, 0);
    EXPECT_EQ(tempfile(), (std::vector<rec>{{155, 72, 1}, {155, 72, 1}, END}));
}

TEST_F(Macro, RepeatCountPlaysTheMacroThatOftenAndIsConsumed) {
    writetemp(encode({{1, 1, 1}, {2, 2, 0}, END}));
    macrorepeat = 3;
    macro_replay();
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(poll(), (rec{1, 1, 1})) << i;
        EXPECT_EQ(poll(), (rec{2, 2, 0})) << i;
    }
    EXPECT_EQ(poll(2, 9, 9), (rec{9, 9, 2}));
    EXPECT_EQ(macrostate, 0);
    EXPECT_EQ(macrorepeat, 1);
}

TEST_F(Macro, AKeystrokeStopsTheReplayAtTheNextPollAndIsConsumed) {
    writetemp(encode({{1, 1, 1}, {2, 2, 1}, {3, 3, 0}, END}));
    macrorepeat = 2;
    macro_replay();
    EXPECT_EQ(poll(), (rec{1, 1, 1}));
    zep_key_push('a');
    zep_key_push(0x100 | 75);  // a key without a character: 0, then its scan code
    EXPECT_EQ(poll(0, 60, 70), (rec{60, 70, 0}));
    EXPECT_EQ(macrostate, 0);
    EXPECT_EQ(macrofile, nullptr);
    EXPECT_FALSE(kbhit());
}

TEST_F(Macro, DamagedMacroFilesEndTheReplayCleanly) {
    auto bytes = [](std::vector<rec> rs, size_t extra) {
        std::vector<unsigned char> b = encode(rs);
        b.insert(b.end(), extra, 0x55);
        return b;
    };
    struct damaged {
        const char* what;
        std::vector<unsigned char> file;
        int16_t repeat;
        std::vector<rec> events;  // what the replay gives before the live state
    } const cases[] = {
        {"an empty file", {}, 2, {}},
        {"only the end record", bytes({END}, 0), 3, {}},
        {"no end record", bytes({{1, 2, 1}, {3, 4, 0}}, 0), 1, {{1, 2, 1}, {3, 4, 0}}},
        {"a record cut short", bytes({{1, 2, 1}}, 4), 1, {{1, 2, 1}}},
        {"values off the screen", bytes({{5000, -7, 0x7FF1}, {-2, 300, -1}, END}, 0), 1, {{319, 0, 1}, {0, 199, 15}}},
    };
    for (const damaged& c : cases) {
        reset();
        writetemp(c.file);
        macrorepeat = c.repeat;
        macro_replay();
        for (const rec& e : c.events) EXPECT_EQ(poll(), e) << c.what;
        EXPECT_EQ(poll(2, 100, 101), (rec{100, 101, 2})) << c.what;
        EXPECT_EQ(macrostate, 0) << c.what;
        EXPECT_EQ(macrorepeat, 1) << c.what;
    }
}

TEST_F(Macro, AFailingWriteEndsTheRecording) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    fs::create_symlink("/dev/full", tmp.file(MACRO_TEMP_NAME));
    macro_start();
    ASSERT_EQ(macrostate, 1);
    for (int i = 0; i < 5000 && macrostate == 1; i++) poll(1, 10, 10);
    EXPECT_EQ(macrostate, 0);
    EXPECT_EQ(macrofile, nullptr);
    EXPECT_EQ(poll(1, 11, 12), (rec{11, 12, 1}));  // polling goes on as usual
}

TEST_F(Macro, CopyFile) {
    for (size_t size : {size_t(0), size_t(1), size_t(2047), size_t(2048), size_t(2049), size_t(5000)}) {
        std::vector<unsigned char> data(size);
        for (size_t i = 0; i < size; i++) data[i] = uint8_t(i * 7 + size);
        zep_test_write(tmp.file("src"), data);
        EXPECT_EQ(copyfile(tmp.file("src").c_str(), tmp.file("dst").c_str()), 0) << size;
        EXPECT_EQ(zep_test_read(tmp.file("dst")), data) << size;
    }
    // A copy onto itself leaves the file whole.
    const std::vector<unsigned char> data = zep_test_read(tmp.file("src"));
    EXPECT_EQ(copyfile(tmp.file("src").c_str(), tmp.file("src").c_str()), 0);
    EXPECT_EQ(zep_test_read(tmp.file("src")), data);
    // Failures: no source, no destination directory, a full device.
    EXPECT_EQ(copyfile(tmp.file("missing").c_str(), tmp.file("out").c_str()), 1);
    EXPECT_FALSE(fs::exists(tmp.file("out")));
    EXPECT_EQ(copyfile(tmp.file("src").c_str(), tmp.file("nodir/out").c_str()), 1);
    if (fs::exists("/dev/full")) {
        EXPECT_EQ(copyfile(tmp.file("src").c_str(), "/dev/full"), 1);
    }
}

class MacroRepeat : public EditorTest {};

TEST_F(MacroRepeat, CountStopsAtItsLimitsAndTheRightButtonRepeats) {
    const std::string minus = edscript::click(MACRO_CONTROLS, "-"), plus = edscript::click(MACRO_CONTROLS, "+"),
                      ok = edscript::click(MACRO_CONTROLS, "ok");
    const std::string hold = edscript::hold(edscript::hitof(MACRO_CONTROLS, "+"), "right", 40);
    struct count_case {
        int16_t start;
        std::string script;
        int lo, hi;
    } const cases[] = {
        {1, minus + minus + ok, 1, 1},
        {1, plus + plus + plus + minus + ok, 3, 3},
        {1999, plus + plus + plus + plus + ok, 2001, 2001},
        {1, hold + ok, 6, 44},  // about one step per frame while held
    };
    for (const count_case& c : cases) {
        // The host keeps its buttons from the last script: let them go first.
        start("release all\n" + c.script);
        minit();
        mon();
        macrorepeat = c.start;
        set_macro_repeat();
        EXPECT_GE(macrorepeat, c.lo) << c.script;
        EXPECT_LE(macrorepeat, c.hi) << c.script;
        // The number on the panel is the count.
        char text[8];
        snprintf(text, sizeof text, "%4i", macrorepeat);
        block shown = wnewblock(144, 95, 175, 102);
        wsetscreen(shown);
        wcls(254);
        wtextcolor(255);
        wtextbackground(254);
        wtexttransparent(2);
        wouttextxy(0, 0, nullptr, text);
        wnormscreen();
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 32; x++)
                EXPECT_EQ(zep_screen[(95 + y) * 320 + 144 + x], wblockpixels(shown)[y * 32 + x]) << c.script;
        wfreeblock(shown);
    }
    macrorepeat = 1;
}

}  // namespace
