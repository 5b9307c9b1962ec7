// zeptool palette: each palette form in and out, the 8 to 6 bit step,
// --palette in every form, and third-party .gpl files that Debian ships.
#include <dirent.h>

#include <sstream>

#include "tests/zeptool/zt_fixtures.h"
#include "toolkit/formats/wpcx.h"

namespace {

std::string text_of(const std::string& path) {
    zt_bytes b = zep_test_read(path);
    return std::string(b.begin(), b.end());
}

const char* const forms[][2] = {
    {"out.gpl", nullptr}, {"out.act", nullptr}, {"out.hex", nullptr}, {"out.txt", nullptr}, {"jasc.pal", "jasc"},
};

std::vector<std::string> palette_args(const char* in, const char* const form[2]) {
    std::vector<std::string> a = {"palette", in, form[0]};
    if (form[1]) a.insert(a.end(), {"--format", form[1]});
    return a;
}

TEST(ZeptoolPalette, EveryFormCarriesThePaletteThereAndBack) {
    // The editor's 6-bit palette through each form and back to the raw form.
    for (auto& form : forms) {
        zep_temp_dir d;
        zep_test_write(d.file("in.pal"), zt_test_palette());
        auto r = zt_run(d, palette_args("in.pal", form));
        ASSERT_EQ(r.status, 0) << form[0] << ": " << r.errors;
        r = zt_run(d, {"palette", form[0], "back.pal"});
        ASSERT_EQ(r.status, 0) << form[0] << ": " << r.errors;
        EXPECT_EQ(r.errors, "") << form[0] << ": 6-bit colours come back unchanged";
        EXPECT_EQ(zep_test_read(d.file("back.pal")), zt_test_palette()) << form[0];
    }
    // Five 8-bit colours, most of them not 6-bit ones, through each form and
    // back to .hex: exact, and five entries long.
    const std::string hex = "0a0b0c\nffffff\n000000\n123456\n#fe0180\n";
    for (auto& form : forms) {
        zep_temp_dir d;
        std::ofstream(d.file("in.hex")) << hex;
        ASSERT_EQ(zt_run(d, palette_args("in.hex", form)).status, 0) << form[0];
        auto r = zt_run(d, {"palette", form[0], "back.hex"});
        ASSERT_EQ(r.status, 0) << form[0] << ": " << r.errors;
        EXPECT_EQ(text_of(d.file("back.hex")), "0a0b0c\nffffff\n000000\n123456\nfe0180\n") << form[0];
    }
}

TEST(ZeptoolPalette, AColourTableWhoseBytesSpellATextPaletteStaysATable) {
    // 256 colours whose 768 bytes read as a text palette's opening lines (a
    // fuzzer found that the table came back as text, or not at all).
    std::string table = "GIMP Palette\nName: x\n";
    table.resize(768, 'a');
    zep_temp_dir d;
    std::ofstream(d.file("in.act"), std::ios::binary) << table;
    auto r = zt_run(d, {"palette", "in.act", "in.hex"});
    ASSERT_EQ(r.status, 0) << r.errors;
    const std::string hex = text_of(d.file("in.hex"));
    EXPECT_EQ(hex.substr(0, 14), "47494d\n502050\n") << "the table's first colours";
    ASSERT_EQ(zt_run(d, {"palette", "in.hex", "out.act"}).status, 0);
    EXPECT_EQ(text_of(d.file("out.act")), table) << "written back byte for byte";
    ASSERT_EQ(zt_run(d, {"palette", "out.act", "back.hex"}).status, 0);
    EXPECT_EQ(text_of(d.file("back.hex")), hex) << "and read again the same";
}

TEST(ZeptoolPalette, TheFormsAreWrittenAsOtherProgramsReadThem) {
    zep_temp_dir d;
    std::ofstream(d.file("in.hex")) << "0a0b0c\nffffff\n";
    struct {
        const char* what;
        std::vector<std::string> args;
        const char* file;
        std::string want;
    } cases[] = {
        {"gpl", {"palette", "in.hex", "two.gpl"}, "two.gpl",
         "GIMP Palette\nName: two\nColumns: 16\n#\n 10  11  12\tIndex 0\n255 255 255\tIndex 1\n"},
        {"jasc", {"palette", "in.hex", "j.pal", "--format", "jasc"}, "j.pal",
         "JASC-PAL\r\n0100\r\n2\r\n10 11 12\r\n255 255 255\r\n"},
        {"txt", {"palette", "in.hex", "t.txt"}, "t.txt", "; palette of 2 colours, AARRGGBB\nFF0A0B0C\nFFFFFFFF\n"},
    };
    for (auto& c : cases) {
        auto r = zt_run(d, c.args);
        ASSERT_EQ(r.status, 0) << c.what << ": " << r.errors;
        EXPECT_EQ(text_of(d.file(c.file)), c.want) << c.what;
    }
    // A colour table of fewer than 256 colours carries its count and no
    // transparent colour.
    ASSERT_EQ(zt_run(d, {"palette", "in.hex", "t.act"}).status, 0);
    zt_bytes act = zep_test_read(d.file("t.act"));
    ASSERT_EQ(act.size(), 772u);
    EXPECT_EQ(zt_bytes(act.begin(), act.begin() + 6), (zt_bytes{10, 11, 12, 255, 255, 255}));
    EXPECT_EQ(zt_bytes(act.begin() + 768, act.end()), (zt_bytes{0, 2, 0xFF, 0xFF}));
    // The raw form: 8 bits to 6 by dropping the low bits, and it says how
    // many entries that changed (0a0b0c does, ffffff does not).
    auto r = zt_run(d, {"palette", "in.hex", "raw.pal"});
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(r.errors, "zeptool: in.hex: 1 of 2 colours changed going from 8 to 6 bits a component\n");
    zt_bytes raw = zep_test_read(d.file("raw.pal"));
    ASSERT_EQ(raw.size(), 768u);
    EXPECT_EQ(zt_bytes(raw.begin(), raw.begin() + 9), (zt_bytes{2, 2, 3, 63, 63, 63, 0, 0, 0}));
}

TEST(ZeptoolPalette, ReadsTheFormsOtherProgramsWrite) {
    struct {
        const char* what;
        const char* file;
        std::string text;
        const char* hex;  // what comes out as .hex, or the start of the refusal
        int status;
    } cases[] = {
        {"gpl with RGBA channels", "a.gpl",
         "GIMP Palette\nName: x\nChannels: RGBA\n# comment\n\n1 2 3 4 first\n 255 0 128 0\n", "010203\nff0080\n", 0},
        {"gpl with names and tabs", "b.gpl", "GIMP Palette\r\nColumns: 4\r\n 7\t8\t9\tSeven Eight\r\n", "070809\n", 0},
        {"jasc with LF lines", "c.pal", "JASC-PAL\n0100\n1\n4 5 6\n", "040506\n", 0},
        {"act of 768 bytes", "d.act", std::string(768, '\x40'), nullptr, 0},
        {"txt with comments", "e.txt", "; a comment\n;another\nFF102030\n80405060\n", "102030\n405060\n", 0},
        {"hex with # marks", "f.hex", "#aabbcc\n\nDDEEFF\n", "aabbcc\nddeeff\n", 0},
        {"gpl with a bad line", "g.gpl", "GIMP Palette\n1 2\n", "g.gpl: line 2: not three numbers 0-255", 1},
        {"gpl component above 255", "h.gpl", "GIMP Palette\n1 2 256\n", "h.gpl: line 2: not three numbers", 1},
        {"jasc count past the lines", "i.pal", "JASC-PAL\n0100\n3\n1 2 3\n", "i.pal: fewer colour lines", 1},
        {"hex of five digits", "j.hex", "abcde\n", "j.hex: line 1: not a colour RRGGBB", 1},
        {"act of the wrong size", "k.act", std::string(700, '\0'), "k.act: not a colour table (700 bytes", 1},
        {"raw pal of the wrong size", "l.pal", std::string(769, '\0'), "l.pal: not a palette file (769 bytes", 1},
        {"no colours", "m.gpl", "GIMP Palette\nName: empty\n", "m.gpl: a palette file without colours", 1},
        // A 1x1 GIF of a two-colour table, its name saying nothing.
        {"a GIF's colour table", "n.bin",
         std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00\xaa\xbb\xcc\xdd\xee\xff\x2c\x00\x00\x00\x00\x01\x00"
                     "\x01\x00\x00\x02\x02\x44\x01\x00\x3b",
                     35),
         "aabbcc\nddeeff\n", 0},
    };
    for (auto& c : cases) {
        zep_temp_dir d;
        std::ofstream(d.file(c.file), std::ios::binary) << c.text;
        auto r = zt_run(d, {"palette", c.file, "out.hex"});
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.errors;
        if (c.status) {
            EXPECT_EQ(r.errors.rfind(std::string("zeptool: ") + c.hex, 0), 0u) << c.what << ": " << r.errors;
            EXPECT_FALSE(std::ifstream(d.file("out.hex")).good()) << c.what;
        } else if (c.hex) {
            EXPECT_EQ(text_of(d.file("out.hex")), c.hex) << c.what;
        } else {
            std::string want;
            for (int i = 0; i < 256; i++) want += "404040\n";
            EXPECT_EQ(text_of(d.file("out.hex")), want) << c.what;
        }
    }
}

TEST(ZeptoolPalette, PalettesOfEveryFormServeWhereverAPaletteIsTaken) {
    zep_temp_dir d;
    // The test palette as .gpl, and a picture of indices 0-3 under another.
    zep_test_write(d.file("test.pal"), zt_test_palette());
    ASSERT_EQ(zt_run(d, {"palette", "test.pal", "test.gpl"}).status, 0);
    block b = wallocblock(4, 1);
    for (int i = 0; i < 4; i++) wblockpixels(b)[i] = uint8_t(i);
    ASSERT_EQ(wsavepcx(d.file("p.pcx").c_str(), b, zt_bytes(768, 7).data()), 0);
    wfreeblock(b);
    struct {
        const char* what;
        std::vector<std::string> args;
        const char* made;
    } cases[] = {
        {"convert --palette", {"convert", "p.pcx", "q.pcx", "--palette", "test.gpl"}, "q.pcx"},
        {"import --palette", {"import", "s.spr", "--first", "0", "q.png", "--palette", "test.gpl"}, "s.spr"},
        {"remap to a picture's palette", {"remap", "s.spr", "q.pcx", "r.spr"}, "r.spr"},
    };
    ASSERT_EQ(zt_run(d, {"convert", "p.pcx", "q.png"}).status, 0);
    for (auto& c : cases) {
        auto r = zt_run(d, c.args);
        ASSERT_EQ(r.status, 0) << c.what << ": " << r.errors;
        EXPECT_EQ(r.errors, "") << c.what;
        ASSERT_EQ(zt_run(d, {"palette", c.made, "got.pal"}).status, 0) << c.what;
        EXPECT_EQ(zep_test_read(d.file("got.pal")), zt_test_palette()) << c.what;
    }
}

// The colours of a .gpl file as its lines give them, or none when it has
// more than 256.
std::vector<std::string> gpl_colours(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::vector<std::string> out;
    std::getline(in, line);
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream s(line);
        int r, g, b;
        if (line.rfind("Name:", 0) == 0 || line.rfind("Columns:", 0) == 0 || !(s >> r >> g >> b)) continue;
        char hex[8];
        snprintf(hex, sizeof hex, "%02x%02x%02x", r, g, b);
        out.push_back(hex);
    }
    return out;
}

void check_shipped_palettes(const std::string& dir) {
    DIR* d = opendir(dir.c_str());
    ASSERT_TRUE(d) << dir;
    std::vector<std::string> files;
    while (dirent* e = readdir(d)) {
        std::string n = e->d_name;
        if (n.size() > 4 && n.substr(n.size() - 4) == ".gpl") files.push_back(dir + "/" + n);
    }
    closedir(d);
    ASSERT_FALSE(files.empty()) << dir;
    int read = 0;
    for (const std::string& f : files) {
        zep_temp_dir t;
        auto r = zt_run(t, {"palette", f, "out.hex"});
        const std::vector<std::string> want = gpl_colours(f);
        if (want.size() > 256) {
            EXPECT_EQ(r.status, 1) << f;
            EXPECT_NE(r.errors.find("more than 256 colours"), std::string::npos) << f << ": " << r.errors;
            continue;
        }
        ASSERT_EQ(r.status, 0) << f << ": " << r.errors;
        std::string hex;
        for (const std::string& c : want) hex += c + "\n";
        EXPECT_EQ(text_of(t.file("out.hex")), hex) << f;
        read++;
    }
    EXPECT_GT(read, 0) << dir;
}

TEST(ZeptoolPalette, ReadsTheGplFilesOfDebiansPaintProgram) {
    const std::string dir = "/usr/share/gimp/2.0/palettes";
    ZEP_NEED(std::ifstream(dir + "/Default.gpl").good(), "gimp-data's palettes");
    check_shipped_palettes(dir);
}

TEST(ZeptoolPalette, ReadsTheGplFilesOfDebiansVectorDrawingProgram) {
    // Installed with the program, or taken from its package by scripts/deps.sh ci.
    std::string dir = "/usr/share/inkscape/palettes";
    if (!std::ifstream(dir + "/Gray.gpl").good()) dir = std::string(ZEP_SOURCE_DIR) + "/build-deps/palettes/inkscape";
    ZEP_NEED(std::ifstream(dir + "/Gray.gpl").good(), "inkscape's palettes (scripts/deps.sh ci)");
    check_shipped_palettes(dir);
}

}  // namespace
