// Sprite files: layouts, the reader's versions and ranges, both writers,
// backups, and damaged files.
#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <unistd.h>

#include "tests/toolkit/formats/fmt_helpers.h"
#include "toolkit/formats/loadspr.h"

namespace {

struct sprite_set {
    block s[2001] = {};
    ~sprite_set() { wfreesprites(s, 0, 2000); }
};

// Header of a sprite file with the given version, signature and last slot.
bytes_t spr_header(uint16_t version, int16_t last, const char* sig = " Sprite File ") {
    bytes_t v;
    fmt_put16(v, version);
    fmt_puts(v, sig);
    bytes_t pal = fmt_palette();
    v.insert(v.end(), pal.begin(), pal.end());
    fmt_put16(v, uint16_t(last));
    return v;
}

void spr_record(bytes_t& v, int w, int h, uint8_t colour) {
    fmt_put16(v, 1);
    fmt_put16(v, uint16_t(w));
    fmt_put16(v, uint16_t(h));
    v.insert(v.end(), size_t(w * h), colour);
}

void spr_empty(bytes_t& v, uint16_t presence = 0) { fmt_put16(v, presence); }

int16_t decode(const bytes_t& f, sprite_set& set, uint8_t* pal, int16_t start = 0, int16_t end = 2000) {
    return sprites_decode(f.data(), f.size(), pal, set.s, start, end);
}

}  // namespace

TEST(SpriteFile, EditorWriterOnEmptySetWritesAllRecords) {
    zep_temp_dir dir;
    sprite_set set;
    bytes_t pal = fmt_palette();
    std::string name = dir.file("EMPTY.SPR");
    ASSERT_EQ(savesprites(pal.data(), name.c_str(), set.s, 0), 0);
    bytes_t want = spr_header(4, 2000);
    for (int i = 0; i <= 2000; i++) spr_empty(want);
    bytes_t got = zep_test_read(name);
    EXPECT_EQ(got.size(), 4787u);
    EXPECT_EQ(got, want);
}

TEST(SpriteFile, BothWritersGiveTheSameBytesForOneSprite) {
    zep_temp_dir dir;
    sprite_set set;
    set.s[0] = fmt_block(4, 3, [](int x, int y) { return x + 10 * y; });
    bytes_t pal = fmt_palette();
    ASSERT_EQ(savesprites(pal.data(), dir.file("A.SPR").c_str(), set.s, 0), 0);
    ASSERT_EQ(wsavesprites(pal.data(), dir.file("B.SPR").c_str(), set.s, 0, 2000), 0);
    bytes_t want = spr_header(4, 0);
    fmt_put16(want, 1);
    fmt_put16(want, 4);
    fmt_put16(want, 3);
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < 4; x++) want.push_back(uint8_t(x + 10 * y));
    EXPECT_EQ(want.size(), 803u);
    EXPECT_EQ(zep_test_read(dir.file("A.SPR")), want);
    EXPECT_EQ(zep_test_read(dir.file("B.SPR")), want);
}

TEST(SpriteFile, ToolkitWriterRangeStoresLowerSlotsEmpty) {
    sprite_set set;
    for (int n : {0, 1, 2, 4}) set.s[n] = fmt_block(1, 1, [n](int, int) { return n + 1; });
    bytes_t pal = fmt_palette();
    byte_writer w;
    // start 3: slots 0-2 empty although occupied, slot 3 empty, slot 4 stored.
    int16_t last = 4;
    sprites_encode(w, pal.data(), set.s, 3, last);
    bytes_t want = spr_header(4, 4);
    for (int i = 0; i < 4; i++) spr_empty(want);
    spr_record(want, 1, 1, 5);
    EXPECT_EQ(w.out, want);

    // start beyond the last occupied slot: start empty records after the field.
    zep_temp_dir dir;
    ASSERT_EQ(wsavesprites(pal.data(), dir.file("R.SPR").c_str(), set.s, 10, 20), 0);
    want = spr_header(4, 4);
    for (int i = 0; i < 10; i++) spr_empty(want);
    EXPECT_EQ(zep_test_read(dir.file("R.SPR")), want);
}

TEST(SpriteFile, ReaderVersionsAndPresenceWords) {
    // Version 3: records begin at slot 1; a presence word of 2 is an empty slot.
    bytes_t f = spr_header(3, 5);
    spr_record(f, 2, 2, 7);  // slot 1
    spr_empty(f, 2);         // slot 2
    spr_record(f, 1, 3, 8);  // slot 3
    spr_empty(f);            // slot 4
    spr_record(f, 3, 1, 9);  // slot 5
    sprite_set set;
    uint8_t pal[768];
    ASSERT_EQ(decode(f, set, pal), 0);
    EXPECT_EQ(bytes_t(pal, pal + 768), fmt_palette());
    EXPECT_EQ(set.s[0], nullptr);
    ASSERT_NE(set.s[1], nullptr);
    EXPECT_EQ(fmt_pixels(set.s[1]), bytes_t(4, 7));
    EXPECT_EQ(set.s[2], nullptr);
    ASSERT_NE(set.s[3], nullptr);
    EXPECT_EQ(wgetblockwidth(set.s[3]), 1);
    EXPECT_EQ(wgetblockheight(set.s[3]), 3);
    EXPECT_EQ(set.s[4], nullptr);
    ASSERT_NE(set.s[5], nullptr);
    EXPECT_EQ(fmt_pixels(set.s[5]), bytes_t(3, 9));

    // The same records under version 4 start at slot 0.
    f[0] = 4;
    sprite_set set4;
    ASSERT_EQ(decode(f, set4, pal), 0);
    EXPECT_NE(set4.s[0], nullptr);
    EXPECT_EQ(set4.s[5], nullptr);
}

TEST(SpriteFile, ReaderRangeEmptiesOnlyItsSlots) {
    bytes_t f = spr_header(4, 30);
    for (int n = 0; n <= 30; n++) {
        if (n % 2) spr_record(f, 1, 1, uint8_t(n));
        else spr_empty(f);
    }
    sprite_set set;
    block keep5 = fmt_block(1, 1, [](int, int) { return 99; });
    block keep25 = fmt_block(1, 1, [](int, int) { return 98; });
    set.s[5] = keep5;
    set.s[25] = keep25;
    for (int n = 10; n <= 20; n++) set.s[n] = nullptr;
    uint8_t pal[768];
    ASSERT_EQ(decode(f, set, pal, 10, 20), 0);
    EXPECT_EQ(set.s[5], keep5);
    EXPECT_EQ(set.s[25], keep25);
    for (int n = 10; n <= 20; n++) {
        if (n % 2) {
            ASSERT_NE(set.s[n], nullptr) << n;
            EXPECT_EQ(wblockpixels(set.s[n])[0], n);
        } else {
            EXPECT_EQ(set.s[n], nullptr) << n;
        }
    }
}

TEST(SpriteFile, SignatureRules) {
    uint8_t pal[768];
    memset(pal, 42, sizeof pal);
    // Lower-case signature is accepted.
    bytes_t f = spr_header(4, 0, " sprite file ");
    spr_record(f, 1, 1, 3);
    sprite_set a;
    ASSERT_EQ(decode(f, a, pal), 0);
    EXPECT_NE(a.s[0], nullptr);

    // A wrong signature touches neither the palette nor the slots.
    memset(pal, 42, sizeof pal);
    f = spr_header(4, 0, " Sprite Fiel ");
    spr_record(f, 1, 1, 3);
    sprite_set b;
    block mine = fmt_block(1, 1, [](int, int) { return 1; });
    b.s[0] = mine;
    ASSERT_EQ(decode(f, b, pal), 0);
    EXPECT_EQ(b.s[0], mine);
    EXPECT_EQ(pal[0], 42);
    EXPECT_EQ(pal[767], 42);
}

TEST(SpriteFile, NegativeLastSlotReadsNoRecord) {
    bytes_t f = spr_header(4, int16_t(0x8000));
    spr_record(f, 1, 1, 3);
    sprite_set set;
    set.s[0] = fmt_block(1, 1, [](int, int) { return 1; });
    block old = set.s[0];
    uint8_t pal[768];
    ASSERT_EQ(decode(f, set, pal), 0);
    EXPECT_EQ(set.s[0], nullptr);  // emptied, not released: the caller frees first
    wfreeblock(old);
}

TEST(SpriteFile, FileThatCannotBeOpened) {
    sprite_set set;
    uint8_t pal[768];
    EXPECT_EQ(wloadsprites(pal, "/nonexistent/dir/x.spr", set.s, 0, 2000), -1);
    EXPECT_EQ(wsavesprites(pal, "/nonexistent/dir/x.spr", set.s, 0, 2000), -1);
    EXPECT_EQ(savesprites(pal, "/nonexistent/dir/x.spr", set.s, 0), -1);
    // A full disk is a failure, not a success.
    EXPECT_EQ(wsavesprites(pal, "/dev/full", set.s, 0, 2000), -1);
}

TEST(SpriteFile, RoundTripThroughFile) {
    zep_temp_dir dir;
    sprite_set set;
    set.s[0] = fmt_block(64, 64, [](int x, int y) { return x ^ y; });
    set.s[7] = fmt_block(3, 5, [](int x, int y) { return 200 + x + y; });
    set.s[2000] = fmt_block(320, 200, [](int x, int y) { return (x * y) & 255; });
    bytes_t pal = fmt_palette();
    std::string name = dir.file("SET.SPR");
    ASSERT_EQ(savesprites(pal.data(), name.c_str(), set.s, 0), 0);
    sprite_set back;
    uint8_t pal2[768];
    ASSERT_EQ(wloadsprites(pal2, name.c_str(), back.s, 0, 2000), 0);
    EXPECT_EQ(bytes_t(pal2, pal2 + 768), pal);
    for (int n = 0; n <= 2000; n++) {
        ASSERT_EQ(back.s[n] == nullptr, set.s[n] == nullptr) << n;
        if (set.s[n]) {
            EXPECT_EQ(wgetblockwidth(back.s[n]), wgetblockwidth(set.s[n]));
            EXPECT_EQ(fmt_pixels(back.s[n]), fmt_pixels(set.s[n])) << n;
        }
    }
    wfreesprites(back.s, 0, 2000);
    for (int n = 0; n <= 2000; n++) EXPECT_EQ(back.s[n], nullptr);
}

TEST(SpriteFile, BackupNames) {
    struct { const char* name; const char* backup; } cases[] = {
        {"HERO.SPR", "HERO.SPB"}, {"HERO", "HERO.SPB"}, {"A.B.C", "A.SPB"},
        {"hero.spr", "hero.SPB"}, {"dir.v2/HERO", "dir.v2/HERO.SPB"}, {"/a/b.c/x.y.z", "/a/b.c/x.SPB"},
    };
    for (auto& c : cases) EXPECT_EQ(sprbackupname(c.name), c.backup) << c.name;
}

TEST(SpriteFile, EditorWriterKeepsBackupOfTheOldFile) {
    zep_temp_dir dir;
    sprite_set set;
    bytes_t pal = fmt_palette();
    set.s[3] = fmt_block(2, 2, [](int, int) { return 5; });
    bytes_t old = {1, 2, 3, 4};
    for (const char* name : {"HERO.SPR", "HERO"}) {
        std::string path = dir.file(name), bak = dir.file("HERO.SPB");
        unlink(bak.c_str());
        zep_test_write(path, old);
        ASSERT_EQ(savesprites(pal.data(), path.c_str(), set.s, 1), 0);
        EXPECT_EQ(zep_test_read(bak), old) << name;
        EXPECT_EQ(zep_test_read(path).size(), 785u + 3 * 2 + 2 + 4 + 4) << name;
    }
    // No backup for a new file, nor with the option off.
    unlink(dir.file("HERO.SPB").c_str());
    ASSERT_EQ(savesprites(pal.data(), dir.file("NEW.SPR").c_str(), set.s, 1), 0);
    ASSERT_EQ(savesprites(pal.data(), dir.file("HERO.SPR").c_str(), set.s, 0), 0);
    EXPECT_NE(access(dir.file("NEW.SPB").c_str(), F_OK), 0);
    EXPECT_NE(access(dir.file("HERO.SPB").c_str(), F_OK), 0);

    // Saving over the backup itself must not empty it.
    std::string self = dir.file("X.SPB");
    zep_test_write(self, old);
    ASSERT_EQ(savesprites(pal.data(), self.c_str(), set.s, 1), 0);
    EXPECT_EQ(zep_test_read(self).size(), 785u + 3 * 2 + 2 + 4 + 4);
}

static int16_t save_with_small_file_limit(const std::string& path) {
    signal(SIGXFSZ, SIG_IGN);
    rlimit rl;
    rl.rlim_cur = rl.rlim_max = 1000;
    setrlimit(RLIMIT_FSIZE, &rl);
    sprite_set set;
    set.s[0] = fmt_block(64, 64, [](int, int) { return 1; });
    bytes_t pal = fmt_palette();
    return savesprites(pal.data(), path.c_str(), set.s, 0);
}

TEST(SpriteFile, FailedSaveLeavesTheOldFile) {
    // The child's files may not grow past 1000 bytes, so the new file cannot be written.
    zep_temp_dir dir;
    std::string path = dir.file("HERO.SPR");
    bytes_t old = {9, 9, 9};
    zep_test_write(path, old);
    EXPECT_EXIT(exit(save_with_small_file_limit(path) == -1 ? 0 : 1), testing::ExitedWithCode(0), "");
    EXPECT_EQ(zep_test_read(path), old);
    // Nothing is left beside it.
    int entries = 0;
    if (DIR* d = opendir(dir.path.c_str())) {
        while (dirent* e = readdir(d)) entries += e->d_name[0] != '.';
        closedir(d);
    }
    EXPECT_EQ(entries, 1);
}

// Damaged files never crash the reader, never load a block beyond the
// limit, and keep what they hold.
TEST(SpriteFile, DamagedFiles) {
    bytes_t good = spr_header(4, 2);
    spr_record(good, 3, 2, 6);
    spr_record(good, 2, 2, 7);
    spr_record(good, 1, 1, 8);

    // Every truncation.
    for (size_t n = 0; n < good.size(); n++) {
        bytes_t f(good.begin(), good.begin() + long(n));
        sprite_set set;
        uint8_t pal[768];
        EXPECT_EQ(decode(f, set, pal), 0);
        for (int s = 0; s <= 2000; s++) {
            if (set.s[s]) { EXPECT_LE(wgetblockwidth(set.s[s]), 3); }
        }
    }
    // A record cut in its pixels keeps the pixels there are, the rest 0.
    bytes_t cut(good.begin(), good.begin() + 785 + 6 + 4);
    sprite_set set;
    uint8_t pal[768];
    decode(cut, set, pal);
    ASSERT_NE(set.s[0], nullptr);
    EXPECT_EQ(fmt_pixels(set.s[0]), (bytes_t{6, 6, 6, 6, 0, 0}));
    EXPECT_EQ(set.s[1], nullptr);

    // Absurd and zero dimensions.
    struct { uint16_t w, h; bool loaded; } dims[] = {{0, 5, false}, {5, 0, false}, {16385, 1, false},
                                                   {65535, 65535, false}, {16384, 1, true}};
    for (auto& d : dims) {
        bytes_t f = spr_header(4, 1);
        fmt_put16(f, 1);
        fmt_put16(f, d.w);
        fmt_put16(f, d.h);
        f.insert(f.end(), 16384, 1);
        sprite_set s2;
        EXPECT_EQ(decode(f, s2, pal), 0);
        EXPECT_EQ(s2.s[0] != nullptr, d.loaded) << d.w << "x" << d.h;
    }

    // Palette components above 63 are held at 63.
    bytes_t hot = spr_header(4, 0);
    hot[15] = 200;
    hot[16] = 64;
    spr_empty(hot);
    sprite_set s3;
    decode(hot, s3, pal);
    EXPECT_EQ(pal[0], 63);
    EXPECT_EQ(pal[1], 63);
}
