// The OS seam's entries that the save and recovery tests do not reach on
// their own: what a name is, listing, the workers, the private directory.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "tests/support/shots.h"
#include "toolkit/os/os.h"

namespace {

// Checks the toolkit's operating system calls against real files, links and processes. The tests
// share no state: those that need files get their own temporary directory, set it up mostly with
// plain POSIX calls, and compare what the os_ functions then report. Results come in three forms:
// 0 or -1 for looking up and listing, an empty string for success from the private directory and
// write calls, and a descriptor or -1 with errno for locks. Locks are also tried from a forked
// child, because the question there is what a second process sees.
TEST(OsSeam, TellsWhatANameIs) {
    zep_temp_dir d;
    zep_test_write(d.file("file"), {1, 2, 3});
    ASSERT_EQ(mkdir(d.file("dir").c_str(), 0700), 0);
    ASSERT_EQ(mkfifo(d.file("fifo").c_str(), 0600), 0);
    // The link stores only the relative name "file", yet os_link_target is expected to give the
    // full path, so the target has to be resolved against the link's own directory.
    ASSERT_EQ(symlink("file", d.file("link").c_str()), 0);
    ASSERT_EQ(symlink("nothing", d.file("dangling").c_str()), 0);
    struct row {
        const char* what;
        std::string name;
        bool follow;
        int result;
        os_kind kind;
    } rows[] = {
        {"a regular file", d.file("file"), true, 0, OS_REGULAR},
        {"a directory", d.file("dir"), true, 0, OS_DIRECTORY},
        {"a FIFO", d.file("fifo"), true, 0, OS_FIFO},
        {"a character device", "/dev/null", true, 0, OS_CHARDEV},
        {"a link, followed", d.file("link"), true, 0, OS_REGULAR},
        {"a link itself", d.file("link"), false, 0, OS_LINK},
        {"a dangling link, followed", d.file("dangling"), true, -1, OS_MISSING},
        {"a missing name", d.file("missing"), true, -1, OS_MISSING},
    };
    for (const row& r : rows) {
        os_info info;
        EXPECT_EQ(os_stat(r.name.c_str(), &info, r.follow), r.result) << r.what;
        // The kind is checked for the -1 rows too, so a failed os_stat must still set it to
        // OS_MISSING.
        EXPECT_EQ(info.kind, r.kind) << r.what;
    }
    os_info info;
    ASSERT_EQ(os_stat(d.file("file").c_str(), &info), 0);
    EXPECT_EQ(info.size, 3u);
    EXPECT_TRUE(info.mine);
    EXPECT_TRUE(os_same_file(d.file("link").c_str(), d.file("file").c_str()));
    EXPECT_FALSE(os_same_file(d.file("dir").c_str(), d.file("file").c_str()));
    EXPECT_EQ(os_link_target(d.file("link").c_str()), d.file("file"));
}

TEST(OsSeam, ListsADirectoryAndRefusesAMissingOne) {
    zep_temp_dir d;
    zep_test_write(d.file("a"), {});
    zep_test_write(d.file("b"), {});
    std::vector<std::string> names;
    ASSERT_EQ(os_list_dir(d.path.c_str(), names), 0);
    // Directory order is not guaranteed, so the names are sorted before the comparison.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".", "..", "a", "b"}));
    // names still holds four entries here; a failed listing must empty it, not leave the old ones.
    EXPECT_EQ(os_list_dir(d.file("missing").c_str(), names), -1);
    EXPECT_TRUE(names.empty());
}

TEST(OsSeam, PrivateDirectoryHoldsOnlyTheUsersOwnFiles) {
    zep_temp_dir d;
    // Neither "state" nor "zepsprite" exists yet, so creating the directory has to make both
    // levels.
    const std::string dir = d.file("state/zepsprite");
    EXPECT_NE(os_private_dir(dir, false), "") << "a missing directory is no private one";
    EXPECT_EQ(os_private_dir(dir, true), "");
    struct stat st;
    ASSERT_EQ(stat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    const std::string text = "kept";
    EXPECT_EQ(os_private_write(dir, "copy", text.data(), text.size()), "");
    std::string back;
    EXPECT_TRUE(os_private_read(dir, "copy", back, 100));
    EXPECT_EQ(back, text);
    // "kept" is 4 bytes against a limit of 3. back still holds the text of the read before, so the
    // next check shows that a refused read clears it.
    EXPECT_FALSE(os_private_read(dir, "copy", back, 3)) << "past the limit";
    EXPECT_TRUE(back.empty());

    // A leftover of a cut-short write goes at the next write; a link planted
    // at the name is replaced, not followed.
    zep_test_write(dir + "/copy.tmp-abc123", {1});
    zep_test_write(d.file("elsewhere"), {9});
    // symlink fails on a name that exists, so the real copy has to go first.
    ASSERT_EQ(unlink((dir + "/copy").c_str()), 0);
    ASSERT_EQ(symlink(d.file("elsewhere").c_str(), (dir + "/copy").c_str()), 0);
    EXPECT_FALSE(os_private_read(dir, "copy", back, 100)) << "read through a link";
    EXPECT_EQ(os_private_write(dir, "copy", text.data(), text.size()), "");
    // The 9 is still there, so the write did not pass through the link.
    EXPECT_EQ(zep_test_read(d.file("elsewhere")), std::vector<unsigned char>{9});
    EXPECT_TRUE(os_private_read(dir, "copy", back, 100));
    std::vector<std::string> names;
    ASSERT_EQ(os_list_dir(dir.c_str(), names), 0);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".", "..", "copy"}));
    os_private_remove(dir, "copy");
    EXPECT_FALSE(os_private_read(dir, "copy", back, 100));

    struct row {
        const char* what;
        std::string dir;
        mode_t mode;
    } refused[] = {{"others may write in it", d.file("open"), 0777}, {"a link to a directory", d.file("linked"), 0}};
    ASSERT_EQ(mkdir(refused[0].dir.c_str(), 0700), 0);
    // The umask can take bits away from mkdir's mode (0777 under 022 gives 0755), so the open mode
    // is set by chmod.
    ASSERT_EQ(chmod(refused[0].dir.c_str(), 0777), 0);
    // The link leads to a directory that was accepted above, so being a link is the only ground
    // for refusing it.
    ASSERT_EQ(symlink(dir.c_str(), refused[1].dir.c_str()), 0);
    for (const row& r : refused) {
        EXPECT_NE(os_private_dir(r.dir, false), "") << r.what;
        EXPECT_NE(os_private_write(r.dir, "copy", text.data(), text.size()), "") << r.what;
    }
}

TEST(OsSeam, TemporaryNamesOfASave) {
    struct row {
        const char* what;
        const char* leaf;
        bool temporary;
    } rows[] = {
        {"six letters and digits", "set.spr.tmp-a1B2c3", true},
        {"five", "set.spr.tmp-a1B2c", false},
        {"seven", "set.spr.tmp-a1B2c3d", false},
        {"a dot among them", "set.spr.tmp-a1.2c3", false},
        {"another file's", "other.spr.tmp-a1B2c3", false},
        {"the file itself", "set.spr", false},
    };
    // Only the names are compared: none of these files exists. A match is the saved file's name,
    // ".tmp-" and exactly six letters or digits.
    for (const row& r : rows) EXPECT_EQ(os_is_temporary("set.spr", r.leaf), r.temporary) << r.what;
}

TEST(OsSeam, PlacesOfTheProgram) {
    EXPECT_EQ(os_exe_dir(), std::string(ZEP_BUILD_DIR) + "/tests");
    const std::vector<os_root> roots = os_roots();
    ASSERT_FALSE(roots.empty());
    EXPECT_EQ(roots[0].path, "/");
    EXPECT_EQ(os_getcwd().empty(), false);
    EXPECT_GE(os_cores(), 1);
}


// What another process finds when it tries the lock: 0 taken, 1 held
// elsewhere, 2 anything else.  With hold, it keeps the lock and waits to
// be killed.
int try_lock_elsewhere(const std::string& dir, const char* name, bool hold = false, pid_t* holder = nullptr) {
    int ready[2];
    if (pipe(ready) != 0) return 2;
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = os_private_lock(dir, name, false);
        // errno is read before write, which could change it.
        const char r = fd >= 0 ? 0 : errno == EWOULDBLOCK ? 1 : 2;
        (void)!write(ready[1], &r, 1);
        if (hold)
            for (;;) pause();
        // _exit keeps the child from running the test program's exit handlers or flushing its
        // copied output buffers.
        _exit(0);
    }
    // Stays 2 if nothing can be read. The read waits for the child's byte, so the lock has been
    // tried by the time this function returns.
    char r = 2;
    (void)!read(ready[0], &r, 1);
    close(ready[0]);
    close(ready[1]);
    // With hold, holder must not be null, and the caller has to kill and reap the child.
    if (hold) *holder = pid;
    else waitpid(pid, nullptr, 0);
    return r;
}

TEST(OsSeam, APrivateLockIsHeldUntilItsOwnerLetsGoOrEnds) {
    zep_temp_dir d;
    const std::string dir = d.file("state");
    ASSERT_EQ(os_private_dir(dir, true), "");
    const int mine = os_private_lock(dir, "one.lock", true);
    ASSERT_GE(mine, 0);
    EXPECT_EQ(os_private_lock(dir, "one.lock", true), -1) << "a new lock on a taken name";
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(try_lock_elsewhere(dir, "one.lock"), 1) << "held by this process";
    os_private_unlock(mine);
    EXPECT_EQ(try_lock_elsewhere(dir, "one.lock"), 0) << "let go";
    pid_t holder = 0;
    // "two.lock" does not exist yet: without the demand for a new lock, a missing file is made and
    // an existing one accepted.
    ASSERT_EQ(try_lock_elsewhere(dir, "two.lock", true, &holder), 0);
    EXPECT_EQ(os_private_lock(dir, "two.lock", false), -1) << "held by a running process";
    EXPECT_EQ(errno, EWOULDBLOCK);
    kill(holder, SIGKILL);
    // kill only sends the signal; waiting for the child's end makes sure its lock is gone before
    // the next try.
    waitpid(holder, nullptr, 0);
    const int after = os_private_lock(dir, "two.lock", false);
    EXPECT_GE(after, 0) << "its holder was killed";
    os_private_unlock(after);
    EXPECT_NE(os_unique(), os_unique());
}

}  // namespace
