// Unsaved work survives a termination signal, a repeated window close and
// the autosave, and is offered back at the next start.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/e2e/editor_script.h"
#include "tests/support/shots.h"

namespace {

using namespace edscript;

std::string recovery(const zep_temp_dir& d) { return d.path + "/.state/zepsprite/recovery.spr"; }

// A slot-0 sprite drawn with the pencil in colour 1 and stored.
const std::string draw_and_store = "frames 2\n" + cell(3, 3) + cell(4, 3) + store;

// Starts the editor headless with the script and returns its pid.
pid_t start_editor(const zep_temp_dir& d, const std::string& script) {
    zep_test_stage_resources(d.path);
    configure(d.path);
    std::ofstream(d.file("s.txt")) << script;
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(d.path.c_str()) != 0) _exit(126);
        freopen("/dev/null", "w", stdout);
        setenv("ZEP_HOST", "headless", 1);
        setenv("ZEP_SCRIPT", "s.txt", 1);
        setenv("XDG_STATE_HOME", (d.path + "/.state").c_str(), 1);
        setenv("ZEP_HEADLESS_LOG", (d.path + "/host.log").c_str(), 1);
        std::string bin = zep_test_binary("zepsprite");
        execl(bin.c_str(), bin.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

int wait_status(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(Recovery, TerminationSignalKeepsUnsavedSpritesAndTheNextStartOffersThem) {
    zep_temp_dir d;
    pid_t pid = start_editor(d, draw_and_store + "pause\n");
    // The scripted part runs on virtual time; wait until the editor pauses.
    for (int i = 0; i < 3000; i++) {
        std::ifstream log(d.file("host.log"));
        std::string all((std::istreambuf_iterator<char>(log)), {});
        if (all.find("pause") != std::string::npos) break;
        usleep(10000);
    }
    kill(pid, SIGTERM);
    EXPECT_EQ(wait_status(pid), 143);
    auto kept = zep_test_read(recovery(d));
    ASSERT_GT(kept.size(), 785u) << "no recovery file";
    // Slot 0 is occupied in the recovered set: its record flag is 1.
    EXPECT_EQ(kept[785], 1);
    EXPECT_EQ(kept[786], 0);

    // Next start: answer yes, save the recovered set, quit.
    configure(d.path);
    auto r = zep_test_run_editor(d.path, "frames 2\n" + ok + save("back.spr") + quit);
    EXPECT_EQ(r.status, 0) << r.errors;
    auto saved = zep_test_read(d.file("back.spr"));
    ASSERT_GT(saved.size(), 790u);
    EXPECT_EQ(saved[785], kept[785]);
    EXPECT_EQ(std::vector<unsigned char>(saved.begin() + 785, saved.begin() + 795),
              std::vector<unsigned char>(kept.begin() + 785, kept.begin() + 795));
    // A clean quit removes the recovery file.
    EXPECT_NE(access(recovery(d).c_str(), F_OK), 0);
}

TEST(Recovery, AnsweringNoDeletesTheFile) {
    zep_temp_dir d;
    zep_test_stage_resources(d.path);
    configure(d.path);
    std::filesystem::create_directories(d.path + "/.state/zepsprite");
    zep_test_write(recovery(d), spritefile(bytes(768, 0), {{0, {1, 1, {5}}}}));
    auto r = zep_test_run_editor(d.path, "frames 2\n" + cancel + "frames 2\n");
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(access(recovery(d).c_str(), F_OK), 0);
}

TEST(Recovery, RepeatedCloseWritesTheSetAndExits) {
    zep_temp_dir d;
    configure(d.path);
    auto r = zep_test_run_editor(d.path, draw_and_store + "quit\nframes 10\nquit\nframes 5\n");
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_NE(r.errors.find("recovery.spr"), std::string::npos);
    EXPECT_GT(zep_test_read(recovery(d)).size(), 785u);
}

TEST(Recovery, AutosaveWritesAfterAMinuteOnlyWhenChanged) {
    zep_temp_dir d;
    configure(d.path);
    auto r = zep_test_run_editor(d.path, "wait 61000\nframes 3\n");
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(access(recovery(d).c_str(), F_OK), 0) << "nothing changed, nothing to keep";
    r = zep_test_run_editor(d.path, draw_and_store + "wait 61000\nframes 3\n");
    EXPECT_EQ(r.status, 3);
    EXPECT_GT(zep_test_read(recovery(d)).size(), 785u);
}

}  // namespace
