// Installed like a desktop program: cmake --install puts the editor in bin,
// its resources in share/zepsprite, a desktop entry and its icon where
// desktops look; the installed editor finds its resources from its own
// place, started anywhere.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/e2e/editor_script.h"

namespace {

using namespace edscript;

TEST(Install, TheInstalledEditorFindsItsResourcesAndHasADesktopEntry) {
    zep_temp_dir prefix, elsewhere;
    auto r = zep_test_run(prefix.path, {"/usr/bin/env", "cmake", "--install", ZEP_BUILD_DIR, "--prefix", prefix.path});
    ASSERT_EQ(r.status, 0) << r.output << r.errors;
    namespace fs = std::filesystem;
    for (const char* f : {"bin/zepsprite", "share/zepsprite/zize.dat", "share/zepsprite/default.pal",
                          "share/zepsprite/sprite.hlp", "share/applications/zepsprite.desktop",
                          "share/icons/hicolor/64x64/apps/zepsprite.png"})
        EXPECT_TRUE(fs::exists(prefix.file(f))) << f;
    EXPECT_FALSE(fs::exists(prefix.file("bin/zize.dat"))) << "resources no longer sit in bin";

    // The entry starts the installed program by name, with its icon.
    std::ifstream entry(prefix.file("share/applications/zepsprite.desktop"));
    std::string text((std::istreambuf_iterator<char>(entry)), {});
    for (const char* line : {"[Desktop Entry]", "Type=Application", "Exec=zepsprite", "Icon=zepsprite"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    // The icon is a PNG.
    const bytes png = zep_test_read(prefix.file("share/icons/hicolor/64x64/apps/zepsprite.png"));
    ASSERT_GE(png.size(), 8u);
    EXPECT_EQ(bytes(png.begin(), png.begin() + 8), (bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));

    // Started from a directory without resources, it shows its screen, saves and quits.
    configure(elsewhere.path);
    std::ofstream(elsewhere.file("s.txt")) << cell(3, 3) + store + save("out.spr") + quit;
    r = zep_test_run(elsewhere.path, {prefix.file("bin/zepsprite")},
                     {"ZEP_HOST=headless", "ZEP_SCRIPT=s.txt", "XDG_STATE_HOME=" + elsewhere.path + "/.state"});
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_GT(zep_test_read(elsewhere.file("out.spr")).size(), 785u);
}

}  // namespace
