// The file selector in the editor's hands: a typed name gets the dialog's
// extension, and a double click on a folder enters it once.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/e2e/test_pics_support.h"
#include "toolkit/device/dosdir.h"

namespace {

using namespace edscript;

class SelectorRun : public editor_dir_test {
protected:
    zep_run_result run(const std::string& script) { return zep_test_run_editor(dir.path, script, false); }
};

// Row r of the list in the editor's dialogs, which open at (60, 10).
std::string listrow(int r) { return "click 100 " + std::to_string(10 + 45 + 7 * r) + "\n"; }

TEST_F(SelectorRun, ATypedNameGetsTheExtensionAndLoadsBack) {
    auto r = run(cell(2, 2) + store + save("hero") + quit);
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_TRUE(std::filesystem::exists(dir.file("hero.spr")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("hero")));
    // Typed the same way, the load finds it; saved again it is the same set.
    r = run(load("hero") + save("again.spr") + quit);
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(zep_test_read(dir.file("again.spr")), zep_test_read(dir.file("hero.spr")));
}

// A typed name opens the file of exactly that name when there is one, in
// every dialog that loads: earlier releases wrote "hero" for a name typed
// without an extension.  Slot 0 of each set tells which was loaded.
TEST_F(SelectorRun, ATypedNameOpensTheFileOfExactlyThatName) {
    const struct {
        const char* what;
        std::vector<std::pair<std::string, uint8_t>> files;  // file, the colour of its one pixel
        std::string typed;
        uint8_t loaded;
    } cases[] = {
        {"only hero", {{"hero", 5}}, "hero", 5},
        {"hero and hero.spr", {{"hero", 5}, {"hero.spr", 9}}, "hero", 5},
        {"only hero.spr", {{"hero.spr", 9}}, "hero", 9},
        {"only HERO.SPR, typed in another case", {{"HERO.SPR", 11}}, "hero", 11},
    };
    for (const auto& c : cases) {
        for (const char* f : {"hero", "hero.spr", "HERO.SPR", "out.spr"}) std::remove(dir.file(f).c_str());
        for (const auto& [name, colour] : c.files) zep_test_write(dir.file(name), spritefile(pal, {{0, {1, 1, {colour}}}}));
        auto r = run(load(c.typed) + save("out.spr") + quit);
        ASSERT_EQ(r.status, 0) << c.what << ": " << r.errors;
        pics::spriteset set(dir.file("out.spr"));
        ASSERT_EQ(set.status, 0) << c.what;
        ASSERT_NE(set.slots[0], nullptr) << c.what;
        EXPECT_EQ(wblockpixels(set.slots[0])[0], c.loaded) << c.what;
    }
}

// The picture menu's masks are upper case; a picture saved by a typed name
// is found by the same name, and the extension follows the case typed.
TEST_F(SelectorRun, APictureSavedByATypedNameLoadsByTheSameName) {
    using namespace pics;
    zep_test_write(dir.file("pic.blk"), blkfile(320, 200, [](int x, int y) { return uint8_t((x * 3 + y) % 250 + 1); }));
    const std::string place = "click 160 100 right\nframes 2\n" + cancelrow;
    for (const std::string typed : {"page", "PAGE"}) {
        const std::string file = typed == "page" ? "page.blk" : "PAGE.BLK";
        auto r = run(loadpic(BLK, "pic.blk") + place + picmenu + savepic(BLK, typed) + cancelrow + quit);
        ASSERT_EQ(r.status, 0) << typed << ": " << r.errors;
        ASSERT_TRUE(std::filesystem::exists(dir.file(file))) << typed;
        r = run(loadpic(BLK, typed) + place + picmenu + savepic(BLK, "again.blk") + cancelrow + quit);
        ASSERT_EQ(r.status, 0) << typed << ": " << r.errors;
        EXPECT_EQ(zep_test_read(dir.file("again.blk")), zep_test_read(dir.file("pic.blk"))) << typed;
        std::remove(dir.file(file).c_str());
    }
}

TEST_F(SelectorRun, ADoubleClickOnAFolderEntersItOnce) {
    std::filesystem::create_directories(dir.file("sub/deeper"));
    // Drives, "..", then the folders: "sub" here, "deeper" at the same row
    // inside sub.  The set saved afterwards lands where the dialog was left.
    const int row = int(dos_drives().size()) + 1;
    auto r = run(tool(TOOL_LOAD) + listrow(row) + listrow(row) + "wait 600\nkey esc\nframes 2\n" + save("here.spr") + quit);
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_TRUE(std::filesystem::exists(dir.file("sub/here.spr"))) << "entered sub once, not sub/deeper";
}

}  // namespace
