#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "editor/sprdialog.h"
#include "editor/sprfiles.h"
#include "editor/sprsetup.h"
#include "tests/editor/editor_fixture.h"
#include "tests/editor/readonly_dir.h"
#include "toolkit/formats/wsave.h"

namespace {

using bytes = std::vector<unsigned char>;

// The sprite file for a set, built here from the format's description.
static bytes spritefile(const uint8_t* pal, int last, const std::vector<std::pair<int, block>>& set) {
    bytes f;
    auto u16 = [&](unsigned v) { f.push_back(uint8_t(v)); f.push_back(uint8_t(v >> 8)); };
    u16(4);
    for (char c : std::string(" Sprite File ")) f.push_back(uint8_t(c));
    f.insert(f.end(), pal, pal + 768);
    u16(unsigned(last));
    for (int slot = 0; slot <= last; slot++) {
        block b = nullptr;
        for (auto& e : set) if (e.first == slot) b = e.second;
        if (!b) { u16(0); continue; }
        u16(1);
        int w = b[0] | b[1] << 8, h = b[2] | b[3] << 8;
        u16(unsigned(w));
        u16(unsigned(h));
        f.insert(f.end(), b + 4, b + 4 + w * h);
    }
    return f;
}

class Files : public EditorTest {
protected:
    zep_temp_dir dir;
    uint8_t pal[768];
    void SetUp() override {
        EditorTest::SetUp();
        for (int i = 0; i < 768; i++) pal[i] = uint8_t(i % 64);
        set_backup = 1;
    }
    static std::vector<std::string> names(const std::string& d) {
        std::vector<std::string> out;
        for (auto& e : std::filesystem::directory_iterator(d)) out.push_back(e.path().filename());
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(Files, SavedSetsMatchTheFormatByteForByte) {
    std::string name = dir.file("a.spr");
    ASSERT_EQ(savesprites(pal, name.c_str()), 0);
    bytes empty = zep_test_read(name);
    EXPECT_EQ(empty.size(), 4787u);
    EXPECT_EQ(empty, spritefile(pal, 2000, {}));

    block b = wallocblock(4, 3);
    for (int i = 0; i < 12; i++) b[4 + i] = uint8_t(i + 1);
    sprites[0] = b;
    ASSERT_EQ(savesprites(pal, name.c_str()), 0);
    bytes one = zep_test_read(name);
    EXPECT_EQ(one.size(), 803u);
    EXPECT_EQ(one, spritefile(pal, 0, {{0, b}}));

    block c = wallocblock(2, 70);
    c[4] = 9;
    sprites[1500] = c;
    ASSERT_EQ(savesprites(pal, name.c_str()), 0);
    EXPECT_EQ(zep_test_read(name), spritefile(pal, 1500, {{0, b}, {1500, c}}));
    EXPECT_EQ(maxsprite, 2000);
}

TEST_F(Files, BackupsKeepThePreviousFile) {
    struct backupcase { const char* file; const char* backup; };
    const backupcase cases[] = {{"HERO.SPR", "HERO.SPB"}, {"HERO", "HERO.SPB"}, {"A.B.C", "A.SPB"}};
    for (const backupcase& c : cases) {
        std::string name = dir.file(c.file), backup = dir.file(c.backup);
        const bytes old = {1, 2, 3, 4};
        zep_test_write(name, old);
        ASSERT_EQ(savesprites(pal, name.c_str()), 0);
        EXPECT_EQ(zep_test_read(backup), old) << c.file;
        EXPECT_EQ(zep_test_read(name).size(), 4787u);
        std::filesystem::remove(name);
        std::filesystem::remove(backup);
    }
    // A new file has nothing to back up; with backups off none is made.
    ASSERT_EQ(savesprites(pal, dir.file("NEW.SPR").c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.file("NEW.SPB")));
    set_backup = 0;
    ASSERT_EQ(savesprites(pal, dir.file("NEW.SPR").c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.file("NEW.SPB")));
    EXPECT_EQ(names(dir.path), (std::vector<std::string>{"NEW.SPR"}));
}

TEST_F(Files, SavingABackupFileOverItselfKeepsIt) {
    std::string name = dir.file("X.SPB");
    zep_test_write(name, {5, 6, 7});
    ASSERT_EQ(savesprites(pal, name.c_str()), 0);
    EXPECT_EQ(zep_test_read(name).size(), 4787u);
}

TEST_F(Files, AFailedSaveLeavesTheFileAndItsBackupAlone) {
    std::string name = dir.file("HERO.SPR"), backup = dir.file("HERO.SPB");
    const bytes old = {1, 2, 3}, oldbackup = {4, 5};
    zep_test_write(name, old);
    zep_test_write(backup, oldbackup);
    {
        readonly_dir ro(dir.path);
        if (!ro.works()) GTEST_SKIP() << "cannot make a read-only directory here";
        EXPECT_EQ(savesprites(pal, name.c_str()), -1);
    }
    EXPECT_EQ(zep_test_read(name), old);
    EXPECT_EQ(zep_test_read(backup), oldbackup);
    EXPECT_EQ(names(dir.path), (std::vector<std::string>{"HERO.SPB", "HERO.SPR"}));
    EXPECT_EQ(savesprites(pal, dir.file("no/such/dir.spr").c_str()), -1);
}

// A failed save is told with the system's reason, in the words the
// message shows.
TEST_F(Files, AFailedSaveGivesTheSystemsReasonInPlainWords) {
    struct reason_case {
        const char* what;
        std::string target;
        const char* words;
    } const cases[] = {
        {"a missing folder", dir.file("no/such/dir.spr"), "No such directory"},
    };
    for (const reason_case& c : cases) {
        EXPECT_EQ(savesprites(pal, c.target.c_str()), -1) << c.what;
        EXPECT_EQ(plainreason(zep_savefile_reason(), true), c.words) << c.what;
    }
    {
        readonly_dir ro(dir.path);
        if (ro.works()) {
            EXPECT_EQ(savesprites(pal, dir.file("HERO.SPR").c_str()), -1);
            EXPECT_EQ(plainreason(zep_savefile_reason(), true), "Permission denied");
        }
    }
    // Loading: a missing file is no such file, not no such directory.
    EXPECT_EQ(plainreason(strerror(ENOENT), false), "No such file");
    EXPECT_EQ(plainreason(strerror(ENOSPC), true), "Disk full");
    EXPECT_EQ(plainreason("", true), "");
}

}  // namespace
