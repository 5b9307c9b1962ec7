#include <unistd.h>

#include <filesystem>

#include "editor/sprsetup.h"
#include "tests/e2e/editor_script.h"
#include "tests/editor/editor_fixture.h"

namespace {

class Config : public EditorTest {
protected:
    zep_temp_dir dir;
    char saved[ORIGPATH_SIZE];
    void SetUp() override {
        EditorTest::SetUp();
        memcpy(saved, origpath, sizeof saved);
        snprintf(origpath, sizeof origpath, "%s", dir.path.c_str());
        set_colorlock = 0, set_sound = 1, set_backup = 1, coloroff = 0;
    }
    void TearDown() override {
        memcpy(origpath, saved, sizeof saved);
        EditorTest::TearDown();
    }
};

TEST_F(Config, DefaultsAreWrittenAsSixBytes) {
    EXPECT_EQ(find_config(), 0);
    ASSERT_EQ(save_config(), 1);
    EXPECT_EQ(zep_test_read(dir.file("tilepad.cfg")), (std::vector<unsigned char>{0, 0, 1, 0, 1, 0}));
    EXPECT_EQ(find_config(), 1);
}

TEST_F(Config, ValuesAreReadOneByOne) {
    struct cfgcase {
        std::vector<unsigned char> file;
        int16_t lock, sound, backup;
    };
    const cfgcase cases[] = {
        {{2, 0, 0, 0, 0x34, 0x12}, 2, 0, 0x1234},
        {{1, 0, 0, 0}, 1, 0, 1},   // short file: backup keeps its value
        {{0xFF, 0xFF}, -1, 1, 1},  // a single odd byte is not a value
        {{}, 0, 1, 1},
    };
    for (const cfgcase& c : cases) {
        set_colorlock = 0, set_sound = 1, set_backup = 1, coloroff = 0;
        zep_test_write(dir.file("tilepad.cfg"), c.file);
        load_config();
        EXPECT_EQ(set_colorlock, c.lock);
        EXPECT_EQ(coloroff, c.lock);
        EXPECT_EQ(set_sound, c.sound);
        EXPECT_EQ(set_backup, c.backup);
    }
}

TEST_F(Config, TheFileStaysInTheStartUpDirectory) {
    zep_temp_dir elsewhere;
    char here[4096];
    ASSERT_TRUE(getcwd(here, sizeof here));
    ASSERT_EQ(chdir(elsewhere.path.c_str()), 0);
    set_sound = 0;
    EXPECT_EQ(save_config(), 1);
    EXPECT_EQ(chdir(here), 0);
    EXPECT_EQ(zep_test_read(dir.file("tilepad.cfg")), (std::vector<unsigned char>{0, 0, 0, 0, 1, 0}));
    EXPECT_FALSE(std::filesystem::exists(elsewhere.file("tilepad.cfg")));
}

// A held right button repeats a toggle; its release must end the repeat
// (the loop used to wait for it without ever polling input).
TEST_F(Config, RightButtonOnAToggleRepeatsUntilReleased) {
    start(edscript::hold(edscript::hitof(SETUP_CONTROLS, "color lock"), "right", 2) +
          edscript::click(SETUP_CONTROLS, "exit"));
    minit();
    draw_setup();
    mon();
    check_config();
    SUCCEED();  // reaching here is the test: EXIT ended the setup screen
}

}  // namespace
