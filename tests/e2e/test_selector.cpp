// The file selector in the editor's hands: a typed name gets the dialog's
// extension, and a double click on a folder enters it once.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/e2e/editor_script.h"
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
