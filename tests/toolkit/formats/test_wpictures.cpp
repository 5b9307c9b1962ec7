// The picture format table, every loader through the data library, and
// every writer's failure status.
#include <unistd.h>

#include "tests/toolkit/formats/fmt_helpers.h"
#include "toolkit/formats/libr.h"
#include "toolkit/formats/loadspr.h"
#include "toolkit/formats/wpcx.h"
#include "toolkit/formats/wpictures.h"

namespace {

// A data library holding the given members, optionally with a password.
bytes_t make_library(const std::vector<std::pair<std::string, bytes_t>>& members, const char* pw = "") {
    // The layout is two zero bytes, the seed, a 15-byte password field, then for each member a
    // name length byte, a 14-byte name field, the data size and the data. One seed scrambles both
    // password and names; the data goes in as it is. A password may have up to 15 characters and a
    // name up to 14.
    const int32_t seed = 90210;
    bytes_t lib = {0, 0};
    fmt_put32(lib, uint32_t(seed));
    uint8_t p[15];
    memset(p, ' ', sizeof p);
    memcpy(p, pw, strlen(pw));
    lib_scramble(p, 15, seed);
    lib.insert(lib.end(), p, p + 15);
    for (auto& m : members) {
        uint8_t name[14] = {0};
        memcpy(name, m.first.data(), m.first.size());
        // Only the name's own characters are scrambled and the rest of the field stays 0, whereas
        // the password is scrambled together with the spaces that pad it.
        lib_scramble(name, int(m.first.size()), seed);
        lib.push_back(uint8_t(m.first.size()));
        lib.insert(lib.end(), name, name + 14);
        fmt_put32(lib, uint32_t(m.second.size()));
        lib.insert(lib.end(), m.second.begin(), m.second.end());
    }
    return lib;
}

struct library_guard {
    // The library and password outlive the test that sets them. Clearing them in a destructor also
    // covers a test that returns early at a failed ASSERT, so later tests load from the disk
    // again.
    ~library_guard() {
        setlib(nullptr);
        setpassword("");
    }
};

}  // namespace

// The extension is what follows the last dot of the file name itself, compared whole and without
// regard to case: dir.x/p.Pcx gives pcx, while a dot in a directory name, the longer pcxx or a
// bare blk match nothing.
TEST(PictureFormats, TableLookup) {
    struct { const char* name; const char* ext; } cases[] = {
        {"a.blk", "blk"}, {"A.PAK", "pak"}, {"dir.x/p.Pcx", "pcx"}, {"x.cel", "cel"},
        {"x.bmp", "bmp"}, {"X.LBM", "lbm"}, {"x.iff", "iff"}, {"x.png", nullptr},
        {"blk", nullptr}, {"dir.pcx/file", nullptr}, {"x.pcxx", nullptr},
    };
    for (auto& c : cases) {
        const zep_picture_format* f = zep_picture_format_for(c.name);
        if (!c.ext) {
            EXPECT_EQ(f, nullptr) << c.name;
        } else {
            ASSERT_NE(f, nullptr) << c.name;
            EXPECT_STREQ(f->ext, c.ext);
        }
    }
}

// Every format through its table entry: to a file, back from the disk, and
// back from a data library under an upper-case member name.
TEST(PictureFormats, EveryLoaderReadsFromTheLibrary) {
    zep_temp_dir dir;
    library_guard guard;
    fmt_owned b(fmt_block(21, 13, [](int x, int y) { return (x * 5 + y * 3) % 256; }));
    bytes_t pal = fmt_palette();
    std::vector<std::pair<std::string, bytes_t>> members;
    // This disk pass has to run before setlib, because the loaders look in the library once one is
    // set.
    for (size_t i = 0; i < zep_picture_format_count; i++) {
        const zep_picture_format& f = zep_picture_formats[i];
        std::string file = std::string("PIC.") + f.title;
        ASSERT_EQ(f.save(dir.file(file).c_str(), b.b, pal.data()), 0) << f.ext;
        members.push_back({file, zep_test_read(dir.file(file))});
        uint8_t back[768] = {};
        fmt_owned d(f.load(dir.file(file).c_str(), back, nullptr));
        ASSERT_NE(d.b, nullptr) << f.ext;
        EXPECT_EQ(fmt_pixels(d.b), fmt_pixels(b.b)) << f.ext;
        if (f.palette) {
            EXPECT_EQ(bytes_t(back, back + 768), pal) << f.ext;
        }
    }
    // Slots 1 and 2 are left empty to show that a gap keeps its place: the second picture has to
    // come back in slot 3, not in slot 1.
    block set[4] = {b.b, nullptr, nullptr, b.b};
    byte_writer sw;
    sprites_encode(sw, pal.data(), set, 0, 3);
    members.push_back({"SPRITE2.BIN", sw.out});
    zep_test_write(dir.file("zize.dat"), make_library(members, "ZEP"));

    setlib(dir.file("zize.dat").c_str());
    setpassword("ZeP");
    for (size_t i = 0; i < zep_picture_format_count; i++) {
        const zep_picture_format& f = zep_picture_formats[i];
        std::string member = std::string("pic.") + f.ext;  // asked in lower case
        uint8_t back[768] = {};
        fmt_owned d(f.load(member.c_str(), back, nullptr));
        ASSERT_NE(d.b, nullptr) << f.ext;
        EXPECT_EQ(fmt_pixels(d.b), fmt_pixels(b.b)) << f.ext;
        if (f.palette) {
            EXPECT_EQ(bytes_t(back, back + 768), pal) << f.ext;
        }
    }
    block slots[80] = {};
    uint8_t back[768];
    ASSERT_EQ(wloadsprites(back, "sprite2.bin", slots, 0, 79), 0);
    ASSERT_NE(slots[0], nullptr);
    ASSERT_NE(slots[3], nullptr);
    EXPECT_EQ(slots[1], nullptr);
    EXPECT_EQ(fmt_pixels(slots[3]), fmt_pixels(b.b));
    wfreesprites(slots, 0, 79);

    // A library file that has gone: the loaders give their failure values.
    unlink(dir.file("zize.dat").c_str());
    // The path is still set, but the loaders open the library anew, or unlinking it would not
    // matter. A missing library only fails the load, whereas a missing member or a wrong password
    // ends the program.
    EXPECT_EQ(wloadsprites(back, "sprite2.bin", slots, 0, 79), -1);
    for (size_t i = 0; i < zep_picture_format_count; i++)
        EXPECT_EQ(zep_picture_formats[i].load("pic.pcx", back, nullptr), nullptr) << zep_picture_formats[i].ext;
}

// Runs in the child; the fatal message goes to standard output (the text
// console), which is sent to standard error here for the death test to see.
static void load_from_library(const std::string& lib, const char* pw, const char* name) {
    dup2(2, 1);
    setlib(lib.c_str());
    setpassword(pw);
    uint8_t pal[768];
    wloadpcx(name, pal);
    // Reached only when the load returns, so an exit code of 0 tells that it did not end the
    // program.
    exit(0);
}

TEST(PictureFormats, LibraryFailuresEndTheProgram) {
    zep_temp_dir dir;
    std::string lib = dir.file("x.dat");
    // The member has four bytes, too few for a PCX header, so even with the right password no
    // picture comes of it; the load still returns and the child exits with 0.
    zep_test_write(lib, make_library({{"A.PCX", {10, 5, 1, 8}}}, "KEY"));
    EXPECT_EXIT(load_from_library(lib, "key", "b.pcx"), testing::ExitedWithCode(1), "File not found in library: B.PCX");
    EXPECT_EXIT(load_from_library(lib, "kez", "a.pcx"), testing::ExitedWithCode(1), "Incorrect password");
    EXPECT_EXIT(load_from_library(lib, "key", "a.pcx"), testing::ExitedWithCode(0), "");
}

TEST(PictureFormats, WritersReportFailure) {
    fmt_owned b(fmt_block(9, 9, [](int x, int y) { return x + y; }));
    bytes_t pal = fmt_palette();
    for (size_t i = 0; i < zep_picture_format_count; i++) {
        const zep_picture_format& f = zep_picture_formats[i];
        EXPECT_EQ(f.save("/dev/full", b.b, pal.data()), 1) << f.ext << ": a full disk";
        EXPECT_EQ(f.save("/nonexistent/dir/x", b.b, pal.data()), 1) << f.ext << ": no such directory";
        // /dev/null takes any bytes, so the failure here can only come from the null block.
        EXPECT_EQ(f.save("/dev/null", nullptr, pal.data()), 1) << f.ext << ": no block";
    }
}
