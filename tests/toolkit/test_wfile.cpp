// The file selector, driven through the headless host with scripted input
// in a temporary directory tree.  A watching input reader records the
// selector's state and the frame at every poll.
#include "toolkit/wfile.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/shots.h"
#include "toolkit/device/dosdir.h"
#include "toolkit/device/mouse.h"
#include "toolkit/device/pump.h"
#include "toolkit/device/video.h"
#include "toolkit/formats/libr.h"
#include "toolkit/winput.h"
#include "toolkit/wscreen.h"

namespace {

namespace fs = std::filesystem;

struct snap {
    int32_t num_in_list, curnum;
    int16_t oldselect, oldslide, slidesize, panelx, panely;
    std::string top, mask;
    std::vector<std::string> names;
    std::string cwd;
};
std::vector<snap> snaps;
std::vector<std::vector<uint8_t>> frames;
std::function<void(size_t)> at_poll;

void watch(int16_t* x, int16_t* y, int16_t* b) {
    zep_default_input(x, y, b);
    const wfile_view v = wfile_inspect();
    snap s{v.num_in_list, v.curnum, v.oldselect, v.oldslide, v.slidesize, v.panelx, v.panely,
           v.curpos ? v.curpos->name : "", v.mask ? v.mask : "", {}, fs::current_path().string()};
    for (const wfile_entry* e = v.head ? v.head->next : nullptr; e; e = e->next) s.names.push_back(e->name);
    snaps.push_back(s);
    frames.emplace_back(zep_screen, zep_screen + 64000);
    if (at_poll) at_poll(snaps.size());
}

constexpr int PX = 60, PY = 10;  // where the tests open the panel

std::string click(int rx, int ry, const char* button = "left") {
    return "click " + std::to_string(PX + rx) + " " + std::to_string(PY + ry) + " " + button + "\n";
}
std::string row(int r) { return click(40, 45 + 7 * r); }
const std::string DOWN = click(155, 142), UP = click(155, 45), CANCEL = click(77, 156);

// The interface greys, so that shots look as the editor shows them.
void greys() {
    const uint8_t g[3] = {60, 45, 30};
    for (int i = 0; i < 3; i++) memset(zep_display_palette + (253 + i) * 3, g[i], 3);
}

// A small proportional font like the editor's: glyphs 4 wide and 6 high
// (a blank column and row included), squeezed from the built-in set.
struct small_font {
    wfont font = nullptr;
    small_font() {
        block glyphs[WFONT_CHARS] = {};
        for (int c = 32; c < 127; c++) {
            block g = wallocblock(4, 6);
            for (int y = 0; y < 5; y++)
                for (int x = 0; x < 3; x++) {
                    bool ink = false;
                    for (int sy = y * 8 / 5; sy < (y + 1) * 8 / 5 + 1 && sy < 8; sy++)
                        for (int sx = x * 8 / 3; sx < (x + 1) * 8 / 3 && sx < 8; sx++)
                            ink |= (wfont8x8[c][sy] >> (7 - sx)) & 1;
                    wblockpixels(g)[y * 4 + x] = ink ? 1 : 0;
                }
            glyphs[c] = g;
        }
        std::vector<uint8_t> data;
        wfontencode(glyphs, data);
        for (block g : glyphs)
            if (g) wfreeblock(g);
        font = wfontfrommemory(data.data(), data.size());
    }
    ~small_font() { wfreefont(font); }
};

void touch(const std::string& path, size_t bytes = 0) { std::ofstream(path, std::ios::binary) << std::string(bytes, 'x'); }

// The list area of a frame (relative (9,41)-(145,147)).
std::vector<uint8_t> listpicture(const std::vector<uint8_t>& f, int px = PX, int py = PY) {
    std::vector<uint8_t> out;
    for (int y = 41; y <= 147; y++)
        for (int x = 9; x <= 145; x++) out.push_back(f[size_t((py + y) * 320 + px + x)]);
    return out;
}

class WFileSel : public testing::Test {
protected:
    zep_temp_dir tmp;
    std::string oldcwd, oldhome, work, home;
    bool hadhome = false;

    void SetUp() override {
        oldcwd = fs::current_path().string();
        if (const char* h = getenv("HOME")) {
            hadhome = true;
            oldhome = h;
        }
        work = tmp.file("work");
        home = tmp.file("home");
        fs::create_directories(work);
        fs::create_directories(home);
        setenv("HOME", home.c_str(), 1);
        ASSERT_EQ(chdir(work.c_str()), 0);
        snaps.clear();
        frames.clear();
        at_poll = nullptr;
        filefont = nullptr;
    }
    void TearDown() override {
        at_poll = nullptr;
        zep_set_input_reader(nullptr);
        zep_test_headless_stop();
        if (chdir(oldcwd.c_str()) != 0) ADD_FAILURE() << "cannot return to " << oldcwd;
        if (hadhome)
            setenv("HOME", oldhome.c_str(), 1);
        else
            unsetenv("HOME");
    }

    // Runs the dialog over the script; the result as a string ("<null>" for none).
    std::string run(const std::string& script, const char* ext = "spr", block screen = nullptr,
                    wfile_purpose purpose = WFILE_LOAD) {
        zep_test_headless(script);
        vga256();
        greys();
        wnormscreen();
        minit();
        zep_set_input_reader(watch);
        char* r = wfilesel(ext, "Load a sprite file", PX, PY, screen, purpose);
        std::string out = r ? r : "<null>";
        free(r);
        return out;
    }

    static std::vector<std::string> drivelabels() {
        std::vector<std::string> out;
        for (const zep_drive& d : dos_drives()) out.push_back(d.label);
        return out;
    }
    // Fills the work directory so that the listing holds n entries in all:
    // the drives, "..", and files f000.spr ...
    int fill_entries(int n) {
        const int files = n - int(drivelabels().size()) - 1;
        for (int i = 0; i < files; i++) {
            char name[32];
            snprintf(name, sizeof name, "f%03d.spr", i);
            touch(work + "/" + name);
        }
        return files;
    }
};

TEST_F(WFileSel, ListsDrivesThenDirectoriesThenMatchingFilesEachInByteOrder) {
    fs::create_directory(work + "/beta");
    fs::create_directory(work + "/Alpha");
    touch(work + "/b.spr", 3);
    touch(work + "/a.SPR", 10);
    touch(work + "/Z.spr", 0);
    touch(work + "/c.txt", 5);
    touch(work + "/spr", 1);  // no extension: not matched by *.spr

    buildlist("*.spr");
    const wfile_view v = wfile_inspect();
    std::vector<std::string> expect = drivelabels();
    const size_t ndrives = expect.size();
    for (const char* n : {"..", "Alpha", "beta", "Z.spr", "a.SPR", "b.spr"}) expect.push_back(n);

    std::vector<std::string> names;
    std::vector<int16_t> kinds;
    std::vector<uint32_t> sizes;
    const wfile_entry* prev = v.head;
    for (const wfile_entry* e = v.head->next; e; e = e->next) {
        EXPECT_EQ(e->previous, prev) << e->name;
        prev = e;
        names.push_back(e->name);
        kinds.push_back(e->kind);
        sizes.push_back(e->size);
    }
    EXPECT_EQ(names, expect);
    EXPECT_EQ(v.num_in_list, int32_t(expect.size() + 1));
    for (size_t i = 0; i < ndrives; i++) EXPECT_EQ(kinds[i], WFILE_KIND_DRIVE);
    for (size_t i = ndrives; i < ndrives + 3; i++) EXPECT_EQ(kinds[i], WFILE_KIND_DIR);
    EXPECT_EQ(std::vector<uint32_t>(sizes.end() - 3, sizes.end()), (std::vector<uint32_t>{0, 10, 3}));

    buildlist("*.*");
    std::vector<std::string> all;
    for (const wfile_entry* e = wfile_inspect().head->next; e; e = e->next) all.push_back(e->name);
    EXPECT_EQ(std::vector<std::string>(all.end() - 5, all.end()),
              (std::vector<std::string>{"Z.spr", "a.SPR", "b.spr", "c.txt", "spr"}));
    freelist();
    EXPECT_EQ(wfile_inspect().head, nullptr);
}

TEST_F(WFileSel, WrongExtensionLengthReturnsAtOnceWithoutDrawing) {
    for (const char* ext : {"", "sp", "sprx"}) {
        zep_test_headless("");  // any input poll would end the run
        vga256();
        wnormscreen();
        minit();
        char* r = wfilesel(ext, "Title", PX, PY, nullptr, WFILE_LOAD);
        EXPECT_EQ(r, nullptr) << ext;
        EXPECT_TRUE(std::all_of(zep_screen, zep_screen + 64000, [](uint8_t c) { return c == 0; })) << ext;
    }
    EXPECT_EQ(wfilesel(nullptr, "Title", PX, PY, nullptr, WFILE_LOAD), nullptr);
}

TEST_F(WFileSel, ClickingAFileReturnsItsWholeNameWhileTheRowShowsWhatFits) {
    const std::string longname = "a_file_name_much_longer_than_eight_dot_three.spr";
    touch(work + "/" + longname, 1234567);
    touch(work + "/short.spr", 9);
    const int r = int(drivelabels().size()) + 1;  // after the drives and ".."
    EXPECT_EQ(run(row(r)), longname);
    // The name stops before the size column: column 86 of that row is bare.
    const std::vector<uint8_t>& f = frames.front();
    int inked = 0;
    for (int y = 42 + 7 * r; y <= 48 + 7 * r; y++) {
        EXPECT_EQ(f[size_t((PY + y) * 320 + PX + 86)], 253) << "row pixel " << y;
        for (int x = 10; x < 86; x++) inked += f[size_t((PY + y) * 320 + PX + x)] == 254;
    }
    EXPECT_GT(inked, 40);
}

TEST_F(WFileSel, TypedNames) {
    touch(work + "/x.spr");
    const int xrow = int(drivelabels().size()) + 1;
    struct typed {
        std::string script, expect;
    } const cases[] = {
        {"type hello.spr\nkey enter\n", "hello.spr"},
        // The name box takes 18 built-in characters; the rest is refused.
        // A name without an extension gets the dialog's.
        {"type abcdefghijklmnopqrstuvwxyz\nkey enter\n", "abcdefghijklmnopqr.spr"},
        {"type ab\nkey backspace\nkey backspace\nkey backspace\ntype q\nkey enter\n", "q.spr"},
        // Escape clears the box and the dialog goes on.
        {"type abc\nkey esc\ntype xyz\nkey enter\n", "xyz.spr"},
        // Keys without a character are no part of a name.
        {"key left\nkey delete\ntype k\nkey enter\n", "k.spr"},
        // A click in the name box starts the entry as well.
        {click(80, 14) + "type hi\nkey enter\n", "hi.spr"},
        // Enter on an empty box is no name: the dialog stays open.
        {"key enter\n" + row(xrow), "x.spr"},
        {"type gone\nkey esc\n" + CANCEL, "<null>"},
    };
    for (const typed& c : cases) EXPECT_EQ(run(c.script), c.expect) << c.script;

    // With a narrow font the box takes more: 37 glyphs 4 pixels wide.
    small_font small;
    filefont = small.font;
    const std::string fifty(50, 'n');
    EXPECT_EQ(run("type " + fifty + "\nkey enter\n"), std::string(37, 'n') + ".spr");
}

TEST_F(WFileSel, SliderArithmeticAndLineScrolling) {
    fill_entries(30);  // num_in_list 31
    small_font small;
    filefont = small.font;
    run(DOWN + DOWN + UP + CANCEL);
    // Before any scrolling: thumb 81 * 15 / 31 = 39 long at 81 * 1 / 31 = 2.
    EXPECT_EQ(snaps.front().num_in_list, 31);
    EXPECT_EQ(snaps.front().slidesize, 39);
    EXPECT_EQ(snaps.front().oldslide, 2);
    // Find the first poll after each step by the position it left.
    std::vector<size_t> changes;
    for (size_t i = 1; i < snaps.size(); i++)
        if (snaps[i].curnum != snaps[i - 1].curnum) changes.push_back(i);
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(snaps[changes[0]].curnum, 2);
    EXPECT_EQ(snaps[changes[0]].oldslide, 5);
    EXPECT_EQ(snaps[changes[1]].curnum, 3);
    EXPECT_EQ(snaps[changes[2]].curnum, 2);
    // One line up from the third position shows exactly the entry before.
    EXPECT_EQ(snaps[changes[2]].top, snaps[changes[0]].top);
    EXPECT_EQ(snaps[changes[0]].top, snaps[changes[0]].names[1]);
    // Moving the picture down gives the same picture as drawing it there.
    EXPECT_EQ(listpicture(frames[changes[2]]), listpicture(frames[changes[0]]));
    // The thumb at offset 5: rows 54+5 to 54+5+39 dark, the rows around it face.
    const std::vector<uint8_t>& f = frames[changes[0]];
    auto thumb = [&](int y) { return f[size_t((PY + y) * 320 + PX + 154)]; };
    EXPECT_EQ(thumb(58), 254);
    EXPECT_EQ(thumb(59), 255);
    EXPECT_EQ(thumb(98), 255);
    EXPECT_EQ(thumb(99), 254);
}

TEST_F(WFileSel, AListThatFitsDoesNotScroll) {
    fs::create_directory(work + "/d1");
    fs::create_directory(work + "/d2");
    for (const char* n : {"p.spr", "q.spr", "r.spr"}) touch(work + "/" + n);
    run(DOWN + DOWN + UP + CANCEL);
    for (const snap& s : snaps) {
        EXPECT_EQ(s.curnum, 1);
        EXPECT_EQ(s.slidesize, 81);
        EXPECT_EQ(s.oldslide, 0);
    }
    // The rows stay as they were drawn (the pointer never visits the list).
    EXPECT_EQ(listpicture(frames.back()), listpicture(frames.front()));
}

TEST_F(WFileSel, RightButtonRepeatsScrollingLeftButtonStepsOncePerClick) {
    fill_entries(60);
    const std::string hold_left = "move " + std::to_string(PX + 155) + " " + std::to_string(PY + 142) +
                                  "\npress left\nframes 30\nrelease left\nframes 2\n";
    run(hold_left + DOWN + CANCEL);
    EXPECT_EQ(snaps.back().curnum, 3);
    const std::string hold_right = "move " + std::to_string(PX + 155) + " " + std::to_string(PY + 142) +
                                   "\npress right\nframes 30\nrelease right\nframes 2\n";
    run(hold_right + CANCEL);
    EXPECT_GT(snaps.back().curnum, 5);
    EXPECT_LE(snaps.back().curnum, 60 - 15 + 1);
}

TEST_F(WFileSel, PagingAndDraggingTheThumb) {
    fill_entries(100);  // num_in_list 101: thumb 12 long
    auto at = [](int rx, int ry) { return std::to_string(PX + rx) + " " + std::to_string(PY + ry); };
    const std::string script = click(155, 100)  // below the thumb: page down
                               + click(155, 60)  // above it: page up
                               + "move " + at(155, 55) + "\npress left\nframes 2\nmove " + at(155, 100) +
                               "\nframes 2\nrelease left\nframes 2\n"  // drag the thumb to 100
                               + "move " + at(155, 101) + "\npress left\nframes 2\nmove " + at(155, 199) +
                               "\nframes 2\nrelease left\nframes 2\n"  // and to the bottom
                               + CANCEL;
    run(script);
    std::vector<snap> steps;
    for (size_t i = 1; i < snaps.size(); i++)
        if (snaps[i].curnum != snaps[i - 1].curnum) steps.push_back(snaps[i]);
    ASSERT_EQ(steps.size(), 4u);
    EXPECT_EQ(snaps.front().slidesize, 12);
    EXPECT_EQ(steps[0].curnum, 16);
    EXPECT_EQ(steps[0].oldslide, 81 * 16 / 101);
    EXPECT_EQ(steps[1].curnum, 1);
    // Released at 100: offset 100 - 53 = 47, position 101 * 47 / 81.
    EXPECT_EQ(steps[2].curnum, 101 * 47 / 81);
    EXPECT_EQ(steps[2].top, steps[2].names[size_t(steps[2].curnum - 1)]);
    // The drag stops at 134 - 12; the position never passes the last page.
    EXPECT_EQ(steps[3].curnum, 101 - 15);
    EXPECT_EQ(steps[3].top, steps[3].names[85]);
    EXPECT_EQ(steps[3].oldselect, -1);
}

// A FIFO or a socket, typed or put in place of a listed file, is refused
// with a word in the name box; the selector stays open for another choice
// instead of handing over a name whose opening would wait for ever.
TEST_F(WFileSel, FifosAndSocketsAreRefusedAndTheSelectorStaysOpen) {
    ASSERT_EQ(mkfifo((work + "/pipe.spr").c_str(), 0600), 0);
    int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    snprintf(addr.sun_path, sizeof addr.sun_path, "%s", (work + "/sock.spr").c_str());
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    touch(work + "/x.spr", 3);
    const int nd = int(drivelabels().size());
    // The listing holds regular files only: after the drives and "..",
    // a.spr (when there) and x.spr.
    struct {
        const char* what;
        bool swap;  // a.spr is listed and then becomes a FIFO
        std::string script, result;
    } cases[] = {
        {"FIFO typed", false, "type pipe.spr\nkey enter\ntype x.spr\nkey enter\n", "x.spr"},
        {"socket typed", false, "type sock.spr\nkey enter\n" + row(nd + 1), "x.spr"},
        {"FIFO typed, then cancel", false, "type pipe.spr\nkey enter\n" + CANCEL, "<null>"},
        {"listed file turned FIFO, clicked", true, row(nd + 1) + row(nd + 2), "x.spr"},
    };
    for (const auto& c : cases) {
        if (c.swap) {
            touch(work + "/a.spr", 1);
            at_poll = [&](size_t) {
                if (fs::is_regular_file(work + "/a.spr")) {
                    fs::remove(work + "/a.spr");
                    mkfifo((work + "/a.spr").c_str(), 0600);
                }
            };
        }
        EXPECT_EQ(run(c.script), c.result) << c.what;
        at_poll = nullptr;
    }
    close(sock);
}

TEST_F(WFileSel, DirectoriesAndDrivesAreEnteredAndTheNameIsRelativeToTheNewDirectory) {
    fs::create_directory(work + "/sub");
    touch(work + "/sub/inner.spr");
    touch(home + "/athome.spr");
    const int nd = int(drivelabels().size());
    // ".." is row nd, "sub" row nd + 1; inside sub, "inner.spr" follows "..".
    // (A click at the same place right after entering would be the second
    // click of a double click: the second click waits a moment.)
    EXPECT_EQ(run(row(nd + 1) + "wait 600\n" + row(nd + 1)), "inner.spr");
    EXPECT_EQ(fs::current_path(), fs::path(work) / "sub");
    // The home drive (row 1) and then its file; the change stays in force.
    EXPECT_EQ(run(row(1) + row(nd + 1)), "athome.spr");
    EXPECT_EQ(fs::current_path(), fs::path(home));
    // ".." leads back up.
    ASSERT_EQ(chdir((work + "/sub").c_str()), 0);
    run(row(nd) + CANCEL);
    EXPECT_EQ(fs::current_path(), fs::path(work));
}

// A double click on a folder enters it once: its second click, at the same
// place a moment later, does not act on the new listing (where "deeper"
// now lies under the pointer).
TEST_F(WFileSel, ADoubleClickOnAFolderEntersItOnce) {
    fs::create_directories(work + "/sub/deeper");
    const int nd = int(drivelabels().size());
    struct dbl_case {
        const char* what;
        std::string script;
        std::string where;
    } const cases[] = {
        {"double click", row(nd + 1) + row(nd + 1) + "wait 600\n" + CANCEL, "/sub"},
        {"two clicks apart in time", row(nd + 1) + "wait 600\n" + row(nd + 1) + "wait 600\n" + CANCEL, "/sub/deeper"},
    };
    for (const dbl_case& c : cases) {
        ASSERT_EQ(chdir(work.c_str()), 0);
        EXPECT_EQ(run(c.script), "<null>") << c.what;
        EXPECT_EQ(fs::current_path(), fs::path(work + c.where)) << c.what;
    }
}

// The keys: Escape cancels, the movement keys move the highlight and scroll,
// Enter chooses the highlighted entry; the wheel scrolls three rows a step.
TEST_F(WFileSel, KeysAndTheWheelMoveThroughTheList) {
    fill_entries(40);  // f000.spr ... after the drives and ".."
    const int nd = int(drivelabels().size());
    const int first = nd + 1;  // the entry index of f000.spr, from 0
    auto fname = [](int i) {
        char b[32];
        snprintf(b, sizeof b, "f%03d.spr", i);
        return std::string(b);
    };
    std::string downs;
    for (int i = 0; i < first; i++) downs += "key down\n";
    struct key_case {
        const char* what;
        std::string script, expect;
    } const cases[] = {
        {"Escape cancels", "key esc\n", "<null>"},
        {"End, Enter: the last entry", "key end\nkey enter\n", fname(40 - first - 1)},
        {"Home, Down to the first file", "key home\n" + downs + "key enter\n", fname(0)},
        {"Page Down twice, Up", "key down\nkey pgdn\nkey pgdn\nkey up\nkey enter\n", fname(2 * 15 - 1 - first)},
        {"Page Up from the end", "key end\nkey pgup\nkey enter\n", fname(40 - first - 1 - 15)},
    };
    for (const key_case& c : cases) EXPECT_EQ(run(c.script), c.expect) << c.what;
    run("wheel -2\nframes 1\n" + CANCEL);
    bool scrolled = false;
    for (const snap& sn : snaps) scrolled |= sn.curnum == 7;
    EXPECT_TRUE(scrolled) << "two steps towards the user scroll six rows down";
    run("wheel -2\nframes 1\nwheel 1\nframes 1\n" + CANCEL);
    EXPECT_EQ(snaps.back().curnum, 4) << "and one away scrolls three back";
}

// A typed name: the file of exactly that name when there is one, else the
// name with the dialog's extension in the letter case typed; loading also
// finds that name in another letter case.
TEST_F(WFileSel, TypedNamesFindTheirFile) {
    fs::create_directory(work + "/folder");
    for (const char* f : {"hero", "hero.spr", "folder/Scene.BMP", "map.SPR", "tile.Pal", "tile.PAL"}) touch(work + "/" + f);
    struct name_case {
        const char* what;
        const char* ext;
        std::string typed, load, save;
    } const cases[] = {
        {"a file of exactly that name", "spr", "hero", "hero", "hero"},
        {"no such file: the extension is added", "spr", "villain", "villain.spr", "villain.spr"},
        {"upper case typed, upper case added", "spr", "VILLAIN", "VILLAIN.SPR", "VILLAIN.SPR"},
        {"mixed case typed, lower case added", "pcx", "Villain", "Villain.pcx", "Villain.pcx"},
        {"no letters typed, lower case added", "BLK", "2001", "2001.blk", "2001.blk"},
        {"an upper-case mask adds the case typed", "BLK", "page", "page.blk", "page.blk"},
        {"loading finds another letter case", "spr", "map", "map.SPR", "map.spr"},
        {"the first in byte order of several", "pal", "tile", "tile.PAL", "tile.pal"},
        {"and in a folder typed", "bmp", "folder/scene", "folder/Scene.BMP", "folder/scene.bmp"},
        {"a name with an extension of its own", "spr", "hero.bin", "hero.bin", "hero.bin"},
        {"a name ending in a full stop", "spr", "hero.", "hero.", "hero."},
        {"an existing directory", "spr", "folder", "folder", "folder"},
        {"a dialog without an extension", "   ", "hero2", "hero2", "hero2"},
        {"a dialog with a wildcard", "*  ", "hero2", "hero2", "hero2"},
        {"a two-letter extension", "c  ", "cursor", "cursor.c", "cursor.c"},
    };
    for (const name_case& c : cases) {
        EXPECT_EQ(wfile_typedname(c.typed, c.ext, WFILE_LOAD), c.load) << c.what << ", loading";
        EXPECT_EQ(wfile_typedname(c.typed, c.ext, WFILE_SAVE), c.save) << c.what << ", saving";
    }
    // The dialog takes a typed name through the same rule.
    EXPECT_EQ(run("type map\nkey enter\n"), "map.SPR");
    EXPECT_EQ(run("type map\nkey enter\n", "spr", nullptr, WFILE_SAVE), "map.spr");
    EXPECT_EQ(run("type hero\nkey enter\n"), "hero");
}

TEST_F(WFileSel, VanishedDirectoriesAndDrivesAreSkippedQuietly) {
    fs::create_directory(work + "/gone");
    touch(work + "/keep.spr");
    const int nd = int(drivelabels().size());
    // Both go away after the listing was built.
    at_poll = [&](size_t n) {
        if (n == 1) {
            fs::remove(work + "/gone");
            fs::remove_all(home);
        }
    };
    EXPECT_EQ(run(row(nd + 1) + row(1) + row(nd + 2)), "keep.spr");
    EXPECT_EQ(fs::current_path(), fs::path(work));
    // The clicks on the vanished entries left the listing alone.
    for (const snap& s : snaps) EXPECT_EQ(s.cwd, work);
}

TEST_F(WFileSel, MaskButtons) {
    touch(work + "/a.spr");
    touch(work + "/b.txt");
    touch(work + "/c.tx");
    touch(work + "/noext");
    const size_t nd = drivelabels().size();
    // What follows the drives and "..".
    auto files = [&](const snap& s) { return std::vector<std::string>(s.names.begin() + long(nd) + 1, s.names.end()); };
    struct mask_case {
        std::string script, mask;
        std::vector<std::string> files;
    } const cases[] = {
        {click(82, 28), "*.*", {"a.spr", "b.txt", "c.tx", "noext"}},
        {click(82, 28) + click(138, 28), "*.spr", {"a.spr"}},
        {click(26, 28) + "type txt\nkey enter\n", "*.txt", {"b.txt"}},
        // What was typed counts even when the entry ends with Escape.
        {click(26, 28) + "type tx\nkey esc\n", "*.tx", {"c.tx"}},
        {click(26, 28) + "key enter\n", "*.", {"noext"}},
        {click(26, 28) + "type abcd\nkey enter\n", "*.abc", {}},
    };
    for (const mask_case& c : cases) {
        run(c.script + CANCEL);
        EXPECT_EQ(snaps.back().mask, c.mask) << c.script;
        EXPECT_EQ(files(snaps.back()), c.files) << c.script;
        EXPECT_EQ(snaps.back().curnum, 1);
    }
}

TEST_F(WFileSel, ClosingTheWindowCancels) {
    touch(work + "/a.spr");
    EXPECT_EQ(run("quit\n"), "<null>");
    zep_quit_requested = 0;
    // (Closes within a tenth of a second of each other are one close.)
    EXPECT_EQ(run("wait 200\ntype abc\nquit\n"), "<null>");
    zep_quit_requested = 0;
}

TEST_F(WFileSel, ExtensionWithBlanksMatchesTheShortExtension) {
    touch(work + "/cursor.c");
    touch(work + "/cursor.cpp");
    const int nd = int(drivelabels().size());
    EXPECT_EQ(run(row(nd + 1) + CANCEL, "c  "), "cursor.c");
    EXPECT_EQ(snaps.front().mask, "*.c");
}

TEST_F(WFileSel, MovingThePanelRestoresTheScreenFromTheCopy) {
    touch(work + "/a.spr");
    // A recognisable screen under the panel.
    vga256();
    for (int i = 0; i < 64000; i++) zep_screen[i] = uint8_t(i % 7 + 1);
    block copy = wnewblock(0, 0, 319, 199);
    ASSERT_NE(copy, nullptr);
    const std::vector<uint8_t> before(zep_screen, zep_screen + 64000);
    const std::string script = "move " + std::to_string(PX + 80) + " " + std::to_string(PY + 5) +
                               "\npress left\nframes 2\nmove 20 30\nframes 2\nrelease left\nframes 2\n" +
                               "click 97 186\n";  // cancel at its new place (20 + 77, 30 + 156)
    zep_test_headless(script);
    wnormscreen();
    minit();
    zep_set_input_reader(watch);
    char* r = wfilesel("spr", "Move me", PX, PY, copy, WFILE_LOAD);
    EXPECT_EQ(r, nullptr);
    EXPECT_EQ(snaps.back().panelx, 20);
    EXPECT_EQ(snaps.back().panely, 30);
    // While open, the panel showed at its new place over the restored picture.
    const std::vector<uint8_t>& f = frames.back();
    EXPECT_EQ(f[size_t(30 * 320 + 20 + 80)], 253);      // its top edge
    EXPECT_EQ(f[size_t(15 * 320 + 300)], before[15 * 320 + 300]);
    EXPECT_EQ(f[size_t(PY * 320 + PX + 164)], before[PY * 320 + PX + 164]);  // old corner gone
    // On return the screen is the copy again.
    EXPECT_EQ(std::vector<uint8_t>(zep_screen, zep_screen + 64000), before);
    wfreeblock(copy);

    // Without a copy the title bar does not move the panel.
    run("move " + std::to_string(PX + 80) + " " + std::to_string(PY + 5) +
        "\npress left\nframes 2\nmove 20 30\nframes 2\nrelease left\nframes 2\n" + CANCEL);
    EXPECT_EQ(snaps.back().panelx, PX);
    EXPECT_EQ(snaps.back().panely, PY);

    // A panel asked for past the edge is kept on the screen.
    zep_test_headless("click 231 190\n");  // its cancel button at (154, 34)
    zep_set_input_reader(watch);
    EXPECT_EQ(wfilesel("spr", "Edge", 300, 190, nullptr, WFILE_LOAD), nullptr);
    EXPECT_EQ(snaps.back().panelx, 154);
    EXPECT_EQ(snaps.back().panely, 34);
}

TEST_F(WFileSel, ScreenshotOverARealDirectory) {
    fs::create_directory(work + "/pictures");
    fs::create_directory(work + "/sprites");
    touch(work + "/hero.spr", 20517);
    touch(work + "/monsters.spr", 98304);
    touch(work + "/tiles_for_the_second_level.spr", 4100);
    touch(work + "/notes.txt", 12);
    // The editor's own font when the build has made it.
    small_font small;
    filefont = small.font;
    wfont little = nullptr;
    const std::string lib = std::string(ZEP_BUILD_DIR) + "/editor/zize.dat";
    if (fs::exists(lib)) {
        setlib(lib.c_str());
        setpassword("");
        little = wloadfont("little.wfn");
        closelibr();
        if (little) filefont = little;
    }
    const std::string dir = std::string(ZEP_BUILD_DIR) + "/shots";
    fs::create_directories(dir);
    // Highlight a row, then take the picture from inside the dialog.
    const int nd = int(drivelabels().size());
    at_poll = [&](size_t) {
        if (snaps.back().oldselect == nd + 3 && !fs::exists(dir + "/wfilesel.png")) {
            EXPECT_TRUE(zep_test_save_png(dir + "/wfilesel.png"));
        }
    };
    fs::remove(dir + "/wfilesel.png");
    const std::string script = "move " + std::to_string(PX + 40) + " " + std::to_string(PY + 45 + 7 * (nd + 3)) +
                               "\nframes 2\nframes 2\n" + CANCEL;
    run(script);
    EXPECT_TRUE(fs::exists(dir + "/wfilesel.png"));
    if (little) wfreefont(little);
}

}  // namespace
