// Reference screens: every screen and state of the editor rendered by the
// headless host and compared, indices and palette, with the PNGs in refs/.
//
// A deliberate visual change renews the references in the same commit:
//   ZEP_UPDATE_REFS=1 build/tests/test_refscreens
// writes every shot into tests/refscreens/refs/ instead of comparing.  A
// failing screen leaves its shot in $ZEP_ARTIFACTS/refscreens/ (or in the
// build's refscreens/ folder) to look at beside the reference.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "tests/e2e/test_pics_support.h"
#include "tests/refscreens/refpng.h"

namespace {

using namespace edscript;
using pics::BLK;
using pics::blkfile;
using pics::loadpic;
namespace fs = std::filesystem;

const std::string bank = tool(TOOL_BANK);
const std::string settle = "frames 3\n";

// A small set with something in the first slots, for the screens that show slots.
bytes smallset(const bytes& pal) {
    bytes a(16 * 16), b(16 * 16), c(64 * 64);
    for (int i = 0; i < 256; i++) {
        a[size_t(i)] = uint8_t((i % 16 + i / 16) % 8 + 1);
        b[size_t(i)] = uint8_t(i % 3 == 0 ? 40 : 0);
    }
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) c[size_t(y * 64 + x)] = uint8_t((x / 8 + y / 8) % 2 ? 100 + x : 0);
    return spritefile(pal, {{0, {16, 16, a}}, {1, {16, 16, b}}, {2, {64, 64, c}}});
}

// A drag on the grid from one cell to another.
std::string drag(int x1, int y1, int x2, int y2) {
    return "move " + cellat(x1, y1) + "\npress left\nframes 2\nmove " + cellat(x2, y2) +
           "\nframes 2\nrelease left\nframes 2\n";
}
// Draws a little of everything on the grid: dots, a line, a box, a circle, a fill.
const std::string drawing = colour(4) + cell(3, 3) + cell(4, 3) + tool(TOOL_LINE) + colour(12) + drag(2, 10, 30, 20) +
                            tool(TOOL_BOX) + colour(44) + drag(8, 30, 20, 40) + tool(TOOL_FILLED_CIRCLE) +
                            colour(70) + drag(45, 45, 52, 45) + tool(TOOL_FILL) + colour(100) + cell(12, 35) +
                            tool(TOOL_PENCIL);
// A 320x200 picture in bands and steps, as a BLK file for the picture page.
uint8_t pagepixel(int x, int y) { return uint8_t(y < 100 ? (x / 10) + 32 * (y / 25) : (x ^ y) & 0x3F); }

struct screen_case {
    const char* name;   // the reference is refs/NAME.png
    bool configured;    // a configuration with the colour lock off, or none (first run)
    bool withset;       // sprites.spr (see smallset) and page.blk (see pagepixel) in the folder
    std::string script; // what leads to the screen; the shot follows, unless the
                        // script takes it itself by the clock at "{shot}"
    bool high_contrast = false;  // run with --high-contrast
};

void PrintTo(const screen_case& c, std::ostream* os) { *os << c.name; }

std::vector<screen_case> cases() {
    const std::string loadset = load("sprites.spr") + settle;
    const std::string loadpage = loadpic(BLK, "page.blk") + settle;
    return {
        {"first_run_setup", false, false, "key enter\n" + settle},
        {"setup", true, false, bank + tool(TOOL_SETUP) + settle},
        {"main_bank0", true, false, settle},
        {"main_bank1", true, false, bank + settle},
        {"main_drawn", true, false, drawing + store + nextslot + drawing + settle},
        {"main_set_loaded", true, true, loadset},
        {"main_next_slots", true, true, loadset + nextslot + nextslot + settle},
        {"field_width", true, false, click(WIDTH_FIELD) + settle},
        {"question_quit", true, false, tool(TOOL_QUIT) + settle},
        {"question_delete_all", true, false, tool(TOOL_DELETE_ALL) + settle},
        {"selector_load", true, true, tool(TOOL_LOAD) + settle},
        {"selector_save_typed", true, true, tool(TOOL_SAVE) + "type hero\n" + settle},
        {"help_choosing", true, false, help + settle},
        {"help_topic", true, false, help + tool(TOOL_PENCIL) + settle},
        {"help_index", true, false, help + help + settle},
        {"palette_editor", true, false, click(PALETTE_EDIT_AREA) + settle},
        {"spray_options", true, false, click(toolhit(toolcolumn(TOOL_SPRAY), toolrow(TOOL_SPRAY)), "right") + settle},
        {"extra_colour_pick", true, false, extrabox(2, "right") + settle},
        {"pictures_menu", true, false, tool(TOOL_PICTURES) + settle},
        {"pictures_load_menu", true, false, tool(TOOL_PICTURES) + pics::picrow("load pic") + settle},
        {"pictures_selector", true, true, tool(TOOL_PICTURES) + pics::picrow("load pic") + pics::loadrow(BLK) + settle},
        {"picture_page", true, true, loadpage + bank + tool(TOOL_GRAB) + settle},
        {"text_menu", true, false, tool(TOOL_TEXT) + settle},
        {"text_typing", true, false, tool(TOOL_TEXT) + click(TEXT_CONTROLS, "type text") + settle + cell(5, 5) + "type Zep\n" + settle},
        {"rotate_menu", true, false, drawing + bank + tool(TOOL_ROTATE) + settle},
        {"copy_sprites", true, true, loadset + bank + tool(TOOL_COPY) + settle},
        {"cursor_designer", true, true, loadset + bank + tool(TOOL_CURSOR) + settle},
        {"grid_grab", true, false, bank + tool(TOOL_GRID_GRAB) + settle},
        {"sequencer", true, true, loadset + bank + tool(TOOL_ANIMATE) + settle},
        {"font_question", true, true, loadset + bank + tool(TOOL_FONT) + settle},
        {"free_memory", true, false, bank + tool(TOOL_FREE_MEMORY) + settle},
        {"remap_selector", true, false, bank + tool(TOOL_REMAP) + settle},
        {"stretch_page", true, true, loadpage + bank + tool(TOOL_STRETCH_PAGE) + settle},
        // The high-contrast display mode: the same pixels, other colours in 252-255.
        // Screens that show while the editor waits without reading input,
        // shot by the virtual clock: the title, then messages shown for a time.
        {"title", true, false, "shot-at 4000 {shot}\n" + settle},
        {"message_not_a_set", true, true, "shot-after 1500 {shot}\n" + load("page.blk") + "wait 2500\n"},
        {"message_picture_refused", true, true, "shot-after 1500 {shot}\n" + loadpic(pics::PCX, "page.blk") + "wait 2500\n"},
        {"message_cursor_not_16x16", true, false, "shot-after 1000 {shot}\n" + bank + tool(TOOL_CURSOR) + "wait 2500\n"},
        {"high_contrast_main", true, true, loadset + settle, true},
        {"high_contrast_selector", true, true, tool(TOOL_LOAD) + settle, true},
        {"high_contrast_help_index", true, false, help + help + settle, true},
        {"high_contrast_setup", true, false, bank + tool(TOOL_SETUP) + settle, true},
    };
}

std::string refdir() { return std::string(ZEP_SOURCE_DIR) + "/tests/refscreens/refs"; }

std::string faildir() {
    const char* art = getenv("ZEP_ARTIFACTS");
    return art && *art ? std::string(art) + "/refscreens" : std::string(ZEP_BUILD_DIR) + "/refscreens";
}

class RefScreens : public ::testing::TestWithParam<screen_case> {};

TEST_P(RefScreens, MatchesItsReference) {
    const screen_case& c = GetParam();
    // The file selector shows the folder's path and the drives, so every run
    // uses the same folder (one run at a time, whichever build runs it), the
    // same home and no mounted volumes.
    const int lock = open("/tmp/zep-refscreens.lock", O_RDWR | O_CREAT, 0600);
    ASSERT_GE(lock, 0) << "cannot open /tmp/zep-refscreens.lock";
    ASSERT_EQ(flock(lock, LOCK_EX), 0);
    struct unlock {
        int fd;
        ~unlock() { close(fd); }
    } held{lock};
    const std::string dir = "/tmp/zep-refscreens";
    std::error_code ec;
    fs::remove_all(dir, ec);
    ASSERT_TRUE(fs::create_directory(dir, ec)) << dir << ": " << ec.message();
    zep_test_stage_resources(dir);
    if (c.configured) configure(dir);
    if (c.withset) {
        zep_test_write(dir + "/sprites.spr", smallset(zep_test_read(dir + "/default.pal")));
        zep_test_write(dir + "/page.blk", blkfile(320, 200, pagepixel));
    }
    const std::string shot = faildir() + "/" + c.name + ".new.png";
    fs::create_directories(faildir());
    std::string script = c.script;
    if (const size_t at = script.find("{shot}"); at != std::string::npos)
        script.replace(at, 6, shot);
    else
        script += "shot " + shot + "\n";
    zep_test_write(dir + "/.script", bytes(script.begin(), script.end()));
    std::vector<std::string> argv = {zep_test_binary("zepsprite")};
    if (c.high_contrast) argv.push_back("--high-contrast");
    zep_run_result r = zep_test_run(dir, argv,
                                    {"ZEP_HOST=headless", "ZEP_SCRIPT=" + dir + "/.script", "XDG_STATE_HOME=" + dir + "/.state",
                                     "HOME=" + dir, "ZEP_DRIVES="});
    fs::remove_all(dir, ec);
    // The script ends on the screen it shows, so the run ends with status 3.
    ASSERT_EQ(r.status, 3) << c.name << ": " << r.errors;
    ASSERT_TRUE(fs::exists(shot)) << c.name << ": no shot taken";
    const std::string ref = refdir() + "/" + c.name + ".png";
    if (getenv("ZEP_UPDATE_REFS")) {
        fs::create_directories(refdir());
        fs::copy_file(shot, ref, fs::copy_options::overwrite_existing);
        return;
    }
    ref_picture actual, expected;
    std::string why;
    ASSERT_TRUE(ref_read_png(shot, actual, why)) << c.name << ": " << why;
    ASSERT_TRUE(ref_read_png(ref, expected, why)) << c.name << ": " << why << " (renew with ZEP_UPDATE_REFS=1)";
    const std::string diff = ref_compare(actual, expected);
    if (diff.empty()) fs::remove(shot, ec);
    EXPECT_EQ(diff, "") << c.name << ": the screen differs from " << ref << "; the shot is " << shot;
}

INSTANTIATE_TEST_SUITE_P(Editor, RefScreens, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<screen_case>& i) { return std::string(i.param.name); });

// The comparison itself: one moved pixel, one changed palette entry.
TEST(RefCompare, FindsOnePixelAndOnePaletteEntry) {
    ref_picture a;
    a.width = 320;
    a.height = 200;
    a.colours = 256;
    a.indices.assign(320 * 200, 7);
    ref_picture b = a;
    EXPECT_EQ(ref_compare(a, b), "");
    b.indices[200 * 320 - 1] = 8;
    EXPECT_EQ(ref_compare(a, b), "1 pixels differ, first at (319,199): index 7, reference 8");
    b = a;
    b.palette[3 * 253] = 60;
    EXPECT_EQ(ref_compare(a, b), "1 palette entries differ, first 253: (0,0,0), reference (60,0,0); ");
}

}  // namespace
