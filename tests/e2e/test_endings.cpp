// Every way the editor can end keeps the work or says why it cannot run:
// no display, memory running out.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

#include "tests/e2e/recovery_run.h"

namespace {

using namespace edscript;

TEST(Endings, WithoutADisplayTheEditorSaysSoAndFails) {
    struct {
        const char* what;
        std::vector<std::string> env;
        int status;
    } cases[] = {
        {"no display at all", {"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY"}, 1},
        {"a display that is not there", {"-u", "WAYLAND_DISPLAY", "DISPLAY=:987"}, 1},
    };
    for (auto& c : cases) {
        zep_temp_dir d;
        zep_test_stage_resources(d.path);
        configure(d.path);
        std::vector<std::string> argv = {"/usr/bin/timeout", "20", "/usr/bin/env", "-u", "ZEP_HOST", "-u", "SDL_VIDEODRIVER"};
        argv.insert(argv.end(), c.env.begin(), c.env.end());
        argv.insert(argv.end(), {"XDG_STATE_HOME=" + d.path + "/.state", zep_test_binary("zepsprite")});
        auto r = zep_test_run(d.path, argv);
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.errors;
        EXPECT_NE(r.errors.find("zepsprite: no display available"), std::string::npos) << c.what << ": " << r.errors;
        EXPECT_NE(r.errors.find("ZEP_HOST=headless"), std::string::npos) << c.what;
    }
}

TEST(Endings, RunningOutOfMemoryKeepsTheWorkAndSaysSo) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator reports and aborts by itself";
#endif
    zep_temp_dir d;
    zep_test_stage_resources(d.path);
    configure(d.path);
    // A sprite file of 400 MB (its header, then nothing but holes): reading
    // it needs more memory than the editor may have.
    zep_test_write(d.file("big.spr"), spritefile(bytes(768, 0), {{0, {1, 1, {9}}}}));
    ASSERT_EQ(truncate(d.file("big.spr").c_str(), 400l << 20), 0);
    std::ofstream(d.file("s.txt")) << draw_and_store + tool(26) + ok + "type big.spr\nkey enter\nframes 5\n";
    auto r = zep_test_run(d.path, {"/usr/bin/prlimit", "--as=268435456", "--", zep_test_binary("zepsprite")},
                          {"ZEP_HOST=headless", "ZEP_SCRIPT=" + d.file("s.txt"), "XDG_STATE_HOME=" + d.path + "/.state"});
    EXPECT_EQ(r.status, 1) << r.errors;
    EXPECT_NE(r.errors.find("zepsprite: out of memory"), std::string::npos) << r.errors;
    EXPECT_NE(r.errors.find("unsaved sprites kept in"), std::string::npos) << r.errors;
    auto kept = zep_test_read(recovery(d));
    ASSERT_GT(kept.size(), 786u) << "no recovery copy";
    EXPECT_EQ(kept[785], 1) << "slot 0 is in the copy";
}

}  // namespace
