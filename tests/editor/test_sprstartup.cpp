#include <filesystem>

#include "editor/sprsetup.h"
#include "host/headless/headless.h"
#include "tests/editor/editor_fixture.h"
#include "toolkit/device/machine.h"
#include "toolkit/device/console.h"
#include "toolkit/wtext.h"

namespace {

class Startup : public EditorTest {
protected:
    zep_temp_dir dir;
    void SetUp() override {
        EditorTest::SetUp();
        snprintf(origpath, sizeof origpath, "%s", dir.path.c_str());
        console_set_font(wfont8x8);
    }
    void TearDown() override {
        origpath[0] = 0;
        EditorTest::TearDown();
    }
};

TEST_F(Startup, ReportsTheMachineInTextModeAndReturnsWithAConfiguration) {
    zep_test_write(dir.file("tilepad.cfg"), {1, 0, 0, 0, 2, 0});
    startup_detect();
    EXPECT_EQ(set_colorlock, 1);
    EXPECT_EQ(coloroff, 1);
    EXPECT_EQ(set_sound, 0);
    EXPECT_EQ(set_backup, 2);
    EXPECT_STREQ(console_line(0), "ZEP SPRITE EDITOR v5.0");
    EXPECT_STREQ(console_line(3), "System Statistics");
    EXPECT_STREQ(console_line(5), "Video:  VGA compatible card detected");
    EXPECT_STREQ(console_line(6), "Mouse:  Microsoft compatible 3-button");
    // A PS/2 mouse: its name and no interrupt line; the line ends, so what
    // is printed next starts a line of its own.
    EXPECT_STREQ(console_line(7), "        PS/2 mouse");
    zep_textprint("next");
    EXPECT_STREQ(console_line(8), "next");
    std::filesystem::create_directories(std::string(ZEP_BUILD_DIR) + "/shots");
    const uint8_t* cpal = nullptr;
    const uint8_t* img = console_image(&cpal);
    headless_write_png((std::string(ZEP_BUILD_DIR) + "/shots/editor_startup_report.png").c_str(), img, 640, 400, cpal);
}

}  // namespace
