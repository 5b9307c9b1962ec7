// Unsaved work survives a termination signal, a close while the quit
// question shows, a lost display and the autosave, and is offered back at
// the next start, the whole session with it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <map>
#include <sstream>

#include "tests/e2e/editor_script.h"
#include "tests/e2e/recovery_run.h"
#include "tests/editor/readonly_dir.h"
#include "tests/support/shots.h"

namespace {

using namespace edscript;

TEST(Recovery, TerminationSignalKeepsUnsavedSpritesAndTheNextStartOffersThem) {
    zep_temp_dir d;
    pid_t pid = start_editor(d, draw_and_store + "pause\n");
    wait_for_pause(d);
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
    // The taken copy went; the save and the clean quit remove the new one.
    EXPECT_TRUE(recovery_copies(state_dir(d)).empty());
}

TEST(Recovery, AnsweringNoDeletesTheFile) {
    zep_temp_dir d;
    zep_test_stage_resources(d.path);
    configure(d.path);
    const std::string planted = dead_copy(d);
    zep_test_write(planted, spritefile(bytes(768, 0), {{0, {1, 1, {5}}}}));
    auto r = zep_test_run_editor(d.path, "frames 2\n" + cancel + "frames 2\n");
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(access(planted.c_str(), F_OK), 0);
}

TEST(Recovery, RepeatedCloseWritesTheSetAndExits) {
    zep_temp_dir d;
    configure(d.path);
    auto r = zep_test_run_editor(d.path, draw_and_store + "quit\nframes 10\nquit\nframes 5\n");
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_NE(r.errors.find("unsaved sprites kept in " + state_dir(d) + "/session-"), std::string::npos) << r.errors;
    EXPECT_GT(zep_test_read(recovery(d)).size(), 785u);
}

TEST(Recovery, ChangesAreKeptWithinFiveSecondsOnlyWhenThereAreAny) {
    zep_temp_dir d;
    configure(d.path);
    auto r = zep_test_run_editor(d.path, "wait 6000\nframes 3\n");
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(access(recovery(d).c_str(), F_OK), 0) << "nothing changed, nothing to keep";
    r = zep_test_run_editor(d.path, draw_and_store + "wait 5000\nframes 3\n");
    EXPECT_EQ(r.status, 3);
    auto kept = zep_test_read(recovery(d));
    ASSERT_GT(kept.size(), 786u) << "no recovery file five seconds after the store";
    EXPECT_EQ(kept[785], 1);
}

std::string session_text(const std::string& slot_region_ani, int colour_at_3_3) {
    std::string t = "zepsprite session 1\n" + slot_region_ani + "area\n";
    for (int y = 0; y < 64; y++) {
        for (int x = 0; x < 64; x++) {
            char hex[3];
            snprintf(hex, sizeof hex, "%02x", x == 3 && y == 3 ? colour_at_3_3 : 0);
            t += hex;
        }
        t += "\n";
    }
    return t;
}

// Reads back the session a copy holds after its set: its lines, and the
// edit area.
struct written_session {
    std::vector<std::string> lines;
    std::vector<int> area;  // x * 64 + y
};
written_session read_session(const std::string& path) {
    written_session w;
    std::istringstream in(session_of(zep_test_read(path)));
    std::string line;
    while (std::getline(in, line) && line != "area") w.lines.push_back(line);
    for (int y = 0; y < 64 && std::getline(in, line); y++) {
        w.area.resize(64 * 64);
        for (int x = 0; x < 64 && size_t(x * 2 + 2) <= line.size(); x++)
            w.area[x * 64 + y] = std::stoi(line.substr(size_t(x) * 2, 2), nullptr, 16);
    }
    return w;
}

// The occupied slots of a sprite file.
std::map<int, sprite> slots_of(const bytes& f) {
    std::map<int, sprite> out;
    auto u16 = [&](size_t at) { return at + 1 < f.size() ? f[at] | (f[at + 1] << 8) : -1; };
    size_t at = 783;
    const int last = u16(at);
    at += 2;
    for (int n = 0; n <= last && at + 1 < f.size(); n++) {
        const int flag = u16(at);
        at += 2;
        if (!flag) continue;
        sprite sp{u16(at), u16(at + 2), {}};
        at += 4;
        const size_t size = size_t(sp.w) * size_t(sp.h);
        if (at + size > f.size()) break;
        sp.pixels.assign(f.begin() + long(at), f.begin() + long(at + size));
        at += size;
        out[n] = sp;
    }
    return out;
}

bool has_line(const written_session& w, const std::string& l) {
    return std::find(w.lines.begin(), w.lines.end(), l) != w.lines.end();
}

// The whole session comes back: the edit area (drawn, not stored), the
// displayed region, the current slot and the animation sequence.
TEST(Recovery, TheWholeSessionIsKeptWhenTheDisplayIsLostAndComesBack) {
    zep_temp_dir d;
    pid_t pid = start_editor(d, draw_and_store + nextslot + cell(5, 6) + "wait 2000\nlose-display\n");
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(wait_status(pid), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(20)) << "ends promptly";
    auto kept = zep_test_read(recovery(d));
    ASSERT_GT(kept.size(), 786u);
    EXPECT_EQ(kept[785], 1) << "the stored slot";
    auto w = read_session(recovery(d));
    EXPECT_TRUE(has_line(w, "slot 1")) << "the current slot";
    EXPECT_TRUE(has_line(w, "region 1 1 64 64"));
    ASSERT_EQ(w.area.size(), 4096u);
    EXPECT_EQ(w.area[5 * 64 + 6], 1) << "the unstored pencil dot in the edit area";

    // A session of our own making comes back whole: stored into its slot,
    // the edit area shows the slot and region; the sequencer saves the
    // sequence.
    std::filesystem::remove_all(state_dir(d));
    const bytes set = spritefile(bytes(768, 0), {{0, {1, 1, {9}}}});
    const std::string text = session_text("slot 7\nregion 1 1 32 32\nani 1 4 20\nani 2 9 30\n", 5);
    bytes copy = set;
    copy.insert(copy.end(), text.begin(), text.end());
    zep_test_write(dead_copy(d), copy);
    configure(d.path);
    auto r = zep_test_run_editor(d.path, "frames 2\n" + ok + store + save("back.spr") + tool(29) + tool(43) +
                                             "type out.ani\nkey enter\n", false);
    EXPECT_EQ(r.status, 3) << r.errors;
    std::ifstream ani(d.file("out.ani"));
    std::string zero, first, second;  // the file starts at sequence slot 0
    std::getline(ani, zero);
    std::getline(ani, first);
    std::getline(ani, second);
    EXPECT_EQ(zero, "-1 0");
    EXPECT_EQ(first, "4 20");
    EXPECT_EQ(second, "9 30");
    auto back = slots_of(zep_test_read(d.file("back.spr")));
    ASSERT_EQ(back.count(7), 1u) << "stored into the recovered current slot";
    EXPECT_EQ(back[7].w, 32) << "the recovered region";
    EXPECT_EQ(back[7].h, 32);
    ASSERT_EQ(back[7].pixels.size(), 32u * 32u);
    EXPECT_EQ(back[7].pixels[3 * 32 + 3], 5) << "the recovered edit area";
    EXPECT_EQ(back[0].pixels, bytes{9});
}

// Loading over unsaved changes asks first; CANCEL keeps the set.
TEST(Recovery, LoadingOverUnsavedSpritesAsksFirst) {
    const bytes other = spritefile(bytes(768, 0), {{0, {1, 1, {9}}}});
    struct load_case {
        const char* what;
        std::string before, answer;
        int pixel;  // slot 0's first pixel after the load, as saved
    } const cases[] = {
        {"unsaved, cancel", draw_and_store, cancel, 0},
        {"unsaved, OK", draw_and_store, ok + "type other.spr\nkey enter\n", 9},
        {"nothing unsaved", "frames 2\n", "type other.spr\nkey enter\n", 9},
    };
    for (const load_case& c : cases) {
        zep_temp_dir d;
        zep_test_stage_resources(d.path);
        configure(d.path);
        zep_test_write(d.file("other.spr"), other);
        auto r = zep_test_run_editor(d.path, c.before + tool(26) + c.answer + save("after.spr") + quit, false);
        EXPECT_EQ(r.status, 0) << c.what << r.errors;
        auto after = zep_test_read(d.file("after.spr"));
        ASSERT_GT(after.size(), 791u) << c.what;
        EXPECT_EQ(after[785], 1) << c.what;
        if (c.pixel) {
            EXPECT_EQ(after[791], c.pixel) << c.what;
        } else {
            EXPECT_NE(after[791], 9) << c.what << ": the drawn sprite stays";
        }
    }
}

// Places where the recovery copy cannot be kept.  Each is tried with a
// repeated close and with SIGTERM: the editor says why on standard error,
// a close that would exit 0 exits 1, and nothing is written elsewhere.
struct unkept_case {
    const char* what;
    std::vector<std::string> env;                // beside the usual ones
    void (*plant)(const zep_temp_dir&);          // prepares the state directory
    const char* said;                            // in the message on standard error
    bool told_at_start;                          // the start-up notice names it too
    bool locked = false;                         // the state directory refuses new files
};

void plant_nothing(const zep_temp_dir&) {}
void plant_file(const zep_temp_dir& d) {
    std::filesystem::create_directories(d.path + "/.state");
    zep_test_write(d.path + "/.state/zepsprite", {1});
}
void plant_dir_link(const zep_temp_dir& d) {
    std::filesystem::create_directories(d.path + "/.state");
    std::filesystem::create_directories(d.path + "/elsewhere");
    symlink((d.path + "/elsewhere").c_str(), (d.path + "/.state/zepsprite").c_str());
}
void plant_private_dir(const zep_temp_dir& d) {
    std::filesystem::create_directories(d.path + "/.state/zepsprite");
    chmod((d.path + "/.state/zepsprite").c_str(), 0700);
}
void plant_open_dir(const zep_temp_dir& d) {
    std::filesystem::create_directories(d.path + "/.state/zepsprite");
    chmod((d.path + "/.state/zepsprite").c_str(), 0777);
}

const unkept_case unkept_cases[] = {
    {"HOME and XDG_STATE_HOME unset", {"HOME", "XDG_STATE_HOME"}, plant_nothing, "HOME", true},
    {"state directory is a file", {}, plant_file, "not a directory", true},
    {"state directory is a link", {}, plant_dir_link, "not a directory", true},
    {"state directory writable by others", {}, plant_open_dir, "others may write", true},
    {"state directory refuses new files", {}, plant_private_dir, "cannot create a file", false, true},
    {"state directory cannot be made", {"XDG_STATE_HOME=/proc/self/none"}, plant_nothing, "cannot make", false},
};

TEST(Recovery, WorkThatCannotBeKeptIsToldAndTheExitFails) {
    for (const unkept_case& c : unkept_cases) {
        for (bool by_signal : {false, true}) {
            zep_temp_dir d;
            c.plant(d);
            std::unique_ptr<readonly_dir> lock;
            if (c.locked) {
                lock = std::make_unique<readonly_dir>(d.path + "/.state/zepsprite");
                if (!lock->works()) {
                    printf("skipped: %s (cannot make a directory refuse new files here)\n", c.what);
                    continue;
                }
            }
            const std::string tail = by_signal ? "pause\n" : "quit\nframes 10\nquit\nframes 5\n";
            pid_t pid = start_editor(d, draw_and_store + tail, c.env);
            if (by_signal) {
                wait_for_pause(d);
                kill(pid, SIGTERM);
            }
            const int status = wait_status(pid);
            const std::string err = slurp(d.file("err.txt"));
            const std::string what = std::string(c.what) + (by_signal ? ", SIGTERM" : ", double close");
            EXPECT_EQ(status, by_signal ? 143 : 1) << what << "\n" << err;
            EXPECT_NE(err.find("unsaved sprites could not be kept"), std::string::npos) << what << "\n" << err;
            EXPECT_NE(err.find(c.said), std::string::npos) << what << "\n" << err;
            if (c.told_at_start)
                EXPECT_NE(err.find("no recovery copy of unsaved work will be kept"), std::string::npos) << what;
            if (std::filesystem::exists(d.path + "/elsewhere"))
                EXPECT_TRUE(std::filesystem::is_empty(d.path + "/elsewhere")) << what;
        }
    }
}

// A link planted as a copy is never followed nor offered: the file it
// names keeps its bytes; the editor's own copy is a private regular file,
// and what a gone session's cut-short write left goes.
TEST(Recovery, APlantedLinkIsNotFollowed) {
    zep_temp_dir d;
    const std::string planted = dead_copy(d);
    chmod(state_dir(d).c_str(), 0700);
    zep_test_write(d.file("victim"), {'k', 'e', 'e', 'p'});
    ASSERT_EQ(symlink(d.file("victim").c_str(), planted.c_str()), 0);
    zep_test_write(planted + ".tmp-AbC123", {1, 2});
    pid_t pid = start_editor(d, draw_and_store + "pause\n");
    wait_for_pause(d);
    kill(pid, SIGTERM);
    EXPECT_EQ(wait_status(pid), 143);
    EXPECT_EQ(zep_test_read(d.file("victim")), (std::vector<unsigned char>{'k', 'e', 'e', 'p'}));
    EXPECT_FALSE(std::filesystem::exists(planted + ".tmp-AbC123"));
    auto copies = recovery_copies(state_dir(d));
    ASSERT_EQ(copies.size(), 2u) << "the planted link and the editor's copy";
    const std::string own = copies[0] == planted ? copies[1] : copies[0];
    struct stat st;
    ASSERT_EQ(lstat(own.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_GT(zep_test_read(own).size(), 785u);
}

// A missing state directory is made with mode 0700, its parents too.
TEST(Recovery, TheStateDirectoryIsMadePrivate) {
    zep_temp_dir d;
    configure(d.path);
    auto r = zep_test_run_editor(d.path, draw_and_store + "quit\nframes 10\nquit\nframes 5\n");
    EXPECT_EQ(r.status, 0) << r.errors;
    struct stat st;
    ASSERT_EQ(stat((d.path + "/.state/zepsprite").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(stat((d.path + "/.state").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

}  // namespace
