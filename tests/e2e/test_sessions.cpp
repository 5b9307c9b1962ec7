// Editors running at once each keep their own recovery copy: none offers,
// deletes or overwrites another's while it runs, and every way of ending
// (a signal, a kill, a shell that never returns) leaves each one's work.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/e2e/recovery_run.h"

namespace {

using namespace edscript;

// Two sessions in separate folders that share one state directory.
struct two_editors {
    zep_temp_dir state, a, b;
    std::vector<std::string> env() const { return {"XDG_STATE_HOME=" + state.path + "/.state"}; }
    std::vector<std::string> copies() const { return recovery_copies(state_dir(state)); }
    // Runs A's and B's scripts at once up to their pause, then sends both
    // SIGTERM: both must end as a signal ends the editor.
    void run_then_signal(const std::string& script_a, const std::string& script_b) {
        pid_t pa = start_editor(a, script_a, env()), pb = start_editor(b, script_b, env());
        wait_for_pause(a);
        wait_for_pause(b);
        kill(pa, SIGTERM);
        kill(pb, SIGTERM);
        EXPECT_EQ(wait_status(pa), 143);
        EXPECT_EQ(wait_status(pb), 143);
    }
};

// The record flag of slot n in a copy whose slots before n are empty.
int flag_after_empty(const bytes& copy, int n) { return copy.size() > 786u + 2 * n ? copy[785 + 2 * n] : -1; }

// Waits for a child for at most seconds; -1 (and the child killed) when it
// did not end in time.
int wait_at_most(pid_t pid, int seconds) {
    for (int i = 0; i < seconds * 100; i++) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

TEST(Sessions, TwoEditorsSignalledAfterTheirAutosavesKeepBothSets) {
    two_editors t;
    // A stores slot 0, B slot 1; each autosaves, then both are told to end.
    t.run_then_signal(draw_and_store + "wait 6000\npause\n",
                      "frames 2\n" + nextslot + cell(3, 3) + store + "wait 6000\npause\n");
    auto copies = t.copies();
    ASSERT_EQ(copies.size(), 2u) << "one copy for each session";
    std::vector<int> slot0, slot1;
    for (auto& c : copies) {
        const bytes kept = zep_test_read(c);
        slot0.push_back(flag_after_empty(kept, 0));
        slot1.push_back(flag_after_empty(kept, 1));
        EXPECT_NE(session_of(kept).find("\narea\n"), std::string::npos) << c << ": the session is in the copy";
    }
    std::sort(slot0.begin(), slot0.end());
    EXPECT_EQ(slot0, (std::vector<int>{0, 1})) << "A's slot 0 in one copy, empty in B's";
    EXPECT_TRUE(slot1[0] == 1 || slot1[1] == 1) << "B's slot 1";
    EXPECT_FALSE(std::filesystem::exists(state_dir(t.state) + "/recovery.session")) << "nothing beside the copies";
}

TEST(Sessions, AThirdEditorAnsweringNoLeavesARunningSessionsCopyAlone) {
    two_editors t;
    pid_t a = start_editor(t.a, draw_and_store + "wait 6000\npause\n", t.env());
    wait_for_pause(t.a);
    auto copies = t.copies();
    ASSERT_EQ(copies.size(), 1u) << "A's autosave";
    const std::string a_copy = copies[0];
    const bytes a_kept = zep_test_read(a_copy);
    // A copy of a session that is gone: the third editor is offered that
    // one alone, answers No, and quits cleanly.
    std::filesystem::create_directories(state_dir(t.state));
    const std::string dead = state_dir(t.state) + "/session-00000000000000aa.spr";
    zep_test_write(dead, spritefile(bytes(768, 0), {{0, {1, 1, {5}}}}));
    zep_test_stage_resources(t.b.path);
    configure(t.b.path);
    std::ofstream(t.b.file("s.txt")) << "frames 2\n" + cancel + "frames 2\n" + quit;
    auto r = zep_test_run(t.b.path, {zep_test_binary("zepsprite")},
                          {"ZEP_HOST=headless", "ZEP_SCRIPT=" + t.b.file("s.txt"), t.env()[0]});
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_FALSE(std::filesystem::exists(dead)) << "the copy answered No to goes";
    EXPECT_TRUE(zep_test_read(a_copy) == a_kept) << "the running session's copy stays as it was";
    kill(a, SIGTERM);
    EXPECT_EQ(wait_status(a), 143);
    EXPECT_TRUE(zep_test_read(a_copy) == a_kept) << "A's work, still current, is kept";
    EXPECT_EQ(t.copies().size(), 1u);
}

TEST(Sessions, TwoEditorsAutosavingLargeSetsManyTimesLoseNothing) {
    two_editors t;
    // A set of about 8 MB: 32 sprites of 512x512.
    set big;
    for (int n = 0; n < 32; n++) big.push_back({n, {512, 512, bytes(512 * 512, uint8_t(n + 1))}});
    const bytes file = spritefile(bytes(768, 0), big);
    std::string script = "frames 2\n" + load("big.spr");
    // Forty changes, each autosaved before the next.
    for (int i = 0; i < 40; i++) script += cell(i % 60, 3 + i / 60) + store + "wait 2500\n";
    script += "pause\n";
    for (const zep_temp_dir* d : {&t.a, &t.b}) zep_test_write(d->file("big.spr"), file);
    t.run_then_signal(script, script);
    for (const zep_temp_dir* d : {&t.a, &t.b}) {
        const std::string err = slurp(d->file("err.txt"));
        EXPECT_EQ(err.find("autosave failed"), std::string::npos) << err;
        EXPECT_EQ(err.find("could not be kept"), std::string::npos) << err;
    }
    auto copies = t.copies();
    ASSERT_EQ(copies.size(), 2u);
    // Slot 0 holds the 64x64 edit area now; the other 31 sprites stay.
    for (auto& c : copies) EXPECT_GT(zep_test_read(c).size(), 31u * 512 * 512 + 64 * 64) << c << ": the whole set";
    for (auto& e : std::filesystem::directory_iterator(state_dir(t.state)))
        EXPECT_EQ(e.path().string().find(".tmp-"), std::string::npos) << e.path() << " left behind";
}

// The set and the rest of the session are one file: a kill at any moment
// leaves them from the same autosave.
TEST(Sessions, AKillLeavesTheSetAndTheSessionOfOneAutosave) {
    zep_temp_dir d;
    pid_t pid = start_editor(d, draw_and_store + nextslot + cell(5, 6) + "wait 6000\npause\n");
    wait_for_pause(d);
    kill(pid, SIGKILL);
    EXPECT_EQ(wait_status(pid), 128 + SIGKILL);
    const bytes kept = zep_test_read(recovery(d));
    EXPECT_EQ(flag_after_empty(kept, 0), 1);
    EXPECT_NE(session_of(kept).find("\nslot 1\n"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(state_dir(d) + "/recovery.session"));
}

TEST(Sessions, ASavedSessionLeavesNoCopyToOffer) {
    zep_temp_dir d;
    pid_t pid = start_editor(d, draw_and_store + "wait 6000\n" + save("a.spr") + "pause\n");
    wait_for_pause(d);
    kill(pid, SIGTERM);
    EXPECT_EQ(wait_status(pid), 143);
    EXPECT_GT(zep_test_read(d.file("a.spr")).size(), 785u);
    EXPECT_TRUE(recovery_copies(state_dir(d)).empty()) << "the save took the copy's place";
    EXPECT_FALSE(std::filesystem::exists(state_dir(d) + "/recovery.spr")) << "nor a copy of the old name";
}

TEST(Sessions, OnlyAWholeCopyIsOffered) {
    const bytes good = spritefile(bytes(768, 0), {{0, {2, 2, {1, 2, 3, 4}}}});
    bytes wrong_signature = good;
    wrong_signature[3] ^= 0x20;
    bytes bright = good;
    bright[20] = 200;  // a palette component no set holds
    const struct {
        const char* what;
        bytes copy;
    } cases[] = {
        {"empty", {}},
        {"wrong signature", wrong_signature},
        {"palette cut short", bytes(good.begin(), good.begin() + 300)},
        {"record cut short", bytes(good.begin(), good.end() - 1)},
        {"palette out of range", bright},
    };
    for (auto& c : cases) {
        zep_temp_dir d;
        zep_test_stage_resources(d.path);
        configure(d.path);
        const std::string planted = dead_copy(d);
        zep_test_write(planted, c.copy);
        // Offered, the question would take the save's clicks.
        auto r = zep_test_run_editor(d.path, "frames 2\n" + save("out.spr") + quit, false);
        EXPECT_EQ(r.status, 0) << c.what << ": " << r.errors;
        EXPECT_NE(r.errors.find("not a whole recovery copy"), std::string::npos) << c.what << ": " << r.errors;
        EXPECT_GT(zep_test_read(d.file("out.spr")).size(), 785u) << c.what << ": no question was asked";
        EXPECT_TRUE(zep_test_read(planted) == c.copy) << c.what << ": left as it is";
    }
}

TEST(Sessions, ASignalDuringTheShellEndsItAndKeepsTheWork) {
    zep_temp_dir d;
    // A shell that never returns: it says who it is, then sleeps.
    const std::string shell = d.file("shell.sh");
    std::ofstream(shell) << "#!/bin/sh\necho $$ > " << d.file("shell.pid") << "\nexec sleep 300\n";
    std::filesystem::permissions(shell, std::filesystem::perms::owner_all);
    pid_t pid = start_editor(d, draw_and_store + tool(TOOL_BANK) + tool(TOOL_SHELL) + "frames 5\n", {"SHELL=" + shell});
    pid_t shell_pid = 0;
    for (int i = 0; i < 2000 && !shell_pid; i++) {
        std::ifstream(d.file("shell.pid")) >> shell_pid;
        if (!shell_pid) usleep(10000);
    }
    ASSERT_GT(shell_pid, 0) << "the shell started";
    const bytes before = zep_test_read(recovery(d));
    EXPECT_EQ(flag_after_empty(before, 0), 1) << "the copy is current before the shell starts";
    kill(pid, SIGTERM);
    EXPECT_EQ(wait_at_most(pid, 20), 143) << slurp(d.file("err.txt"));
    EXPECT_EQ(flag_after_empty(zep_test_read(recovery(d)), 0), 1);
    // The shell went with it (gone, or a zombie no one has reaped yet).
    bool gone = false;
    for (int i = 0; i < 500 && !gone; i++) {
        std::ifstream stat("/proc/" + std::to_string(shell_pid) + "/stat");
        std::string pidtext, name, state;
        gone = !(stat >> pidtext >> name >> state) || state == "Z";
        if (!gone) usleep(10000);
    }
    EXPECT_TRUE(gone) << "the shell was told to end";
    if (!gone) kill(shell_pid, SIGKILL);
}

// Newest first by the time a copy says it was written: file times may
// count only whole seconds (the browser's do), so three copies written in
// one second share a file time.  Each of them in turn is the newest, so
// the answer never rests on the order the folder lists them in.
TEST(Sessions, TheNewestCopyIsOfferedFirst) {
    const char* ids[] = {"00000000000000b1", "00000000000000a2", "00000000000000c3"};
    for (int newest = 0; newest < 3; newest++) {
        const std::string what = std::string("newest ") + ids[newest];
        zep_temp_dir d;
        zep_test_stage_resources(d.path);
        configure(d.path);
        for (int k = 0; k < 3; k++) {
            // Written 100, 200 and 300 ms into one second, the newest last.
            const int order = (k - newest + 5) % 3;  // 2 for the newest
            bytes copy = spritefile(bytes(768, 0), {{0, {1, 1, {uint8_t(5 + k)}}}});
            const std::string text = "zepsprite session 1\nwritten " + std::to_string(1700000000100LL + 100 * order) + "\n";
            copy.insert(copy.end(), text.begin(), text.end());
            const std::string path = dead_copy(d, ids[k]);
            zep_test_write(path, copy);
            std::filesystem::last_write_time(path, std::filesystem::file_time_type(std::chrono::seconds(1700000000)));
        }
        auto r = zep_test_run_editor(d.path, "frames 2\n" + ok + "frames 2\n" + save("back.spr") + quit, false);
        EXPECT_EQ(r.status, 0) << what << ": " << r.errors;
        const bytes back = zep_test_read(d.file("back.spr"));
        ASSERT_GT(back.size(), 791u) << what;
        EXPECT_EQ(back[791], 5 + newest) << what << ": the copy written last comes first";
        EXPECT_EQ(recovery_copies(state_dir(d)).size(), 2u) << what << ": the others stay for the next start";
    }
}

}  // namespace
