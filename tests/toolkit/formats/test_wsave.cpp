#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/shots.h"
#include "toolkit/formats/wsave.h"
#include "toolkit/os/os.h"

namespace {

size_t entries(const std::string& dir) {
    size_t n = 0;
    for (auto& e : std::filesystem::directory_iterator(dir)) n += e.is_regular_file();
    return n;
}

TEST(SaveFile, EveryFailedWriteLeavesTheTargetAsItWas) {
    zep_temp_dir d;
    const std::string target = d.file("set.spr");
    const std::vector<unsigned char> old(1000, 7);
    std::vector<uint8_t> fresh(ZEP_SAVE_CHUNK * 3 + 10);
    for (size_t i = 0; i < fresh.size(); i++) fresh[i] = uint8_t(i * 31);
    for (int k = 1; k <= 4; k++) {
        zep_test_write(target, old);
        zep_savefile_fail_write = k;
        EXPECT_EQ(zep_savefile(target.c_str(), fresh.data(), fresh.size()), 0) << k;
        EXPECT_EQ(zep_test_read(target), old) << k;
        EXPECT_EQ(entries(d.path), 1u) << "temporary file left behind at write " << k;
    }
    zep_savefile_fail_write = 5;  // past the last write: no failure
    EXPECT_EQ(zep_savefile(target.c_str(), fresh.data(), fresh.size()), 1);
    zep_savefile_fail_write = 0;
    EXPECT_EQ(zep_test_read(target), std::vector<unsigned char>(fresh.begin(), fresh.end()));
}

TEST(SaveFile, ReadOnlyDirectoryAndFullDiskAreReported) {
    zep_temp_dir d;
    const uint8_t data[3] = {1, 2, 3};
    std::string ro = d.file("ro");
    mkdir(ro.c_str(), 0555);
    if (geteuid() != 0) {
        EXPECT_EQ(zep_savefile((ro + "/x.spr").c_str(), data, 3), 0);
    }
    EXPECT_EQ(zep_savefile("/nonexistent-dir/x.spr", data, 3), 0);
    EXPECT_EQ(zep_savefile("/dev/full", data, 3), 0);

    // A file size limit stands for a full disk.
    const std::string target = d.file("big.bin");
    zep_test_write(target, {9, 9});
    pid_t pid = fork();
    if (pid == 0) {
        signal(SIGXFSZ, SIG_IGN);
        rlimit lim = {4096, 4096};
        setrlimit(RLIMIT_FSIZE, &lim);
        std::vector<uint8_t> big(100000, 1);
        _exit(zep_savefile(target.c_str(), big.data(), big.size()) == 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(zep_test_read(target), (std::vector<unsigned char>{9, 9}));
    EXPECT_EQ(entries(d.path), 1u);
}

TEST(SaveFile, KeepsThePermissionsOfTheFileItReplaces) {
    zep_temp_dir d;
    const std::string target = d.file("p.pal");
    zep_test_write(target, {1});
    chmod(target.c_str(), 0640);
    const uint8_t data[1] = {2};
    ASSERT_EQ(zep_savefile(target.c_str(), data, 1), 1);
    struct stat st;
    stat(target.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

}  // namespace

namespace {

// Two-step saving must never rename a file over a device a link points at.
TEST(SaveFile, TwoStepSaveRefusesDevices) {
    zep_temp_dir d;
    const std::string link = d.file("full.spr");
    ASSERT_EQ(symlink("/dev/null", link.c_str()), 0);
    const uint8_t data[3] = {1, 2, 3};
    char tmp[4200];
    EXPECT_EQ(zep_savefile_prepare(link.c_str(), data, 3, tmp, sizeof tmp), 0);
    struct stat st;
    ASSERT_EQ(stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    EXPECT_EQ(entries(d.path), 0u);  // no temporary file, the link untouched
}

}  // namespace

namespace {

// A named socket in dir; the descriptor stays open for the test.
struct bound_socket {
    int fd = -1;
    explicit bound_socket(const std::string& path) {
        fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
        if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) ADD_FAILURE() << "bind " << path;
    }
    ~bound_socket() { close(fd); }
};

// Special files as inputs and outputs: nothing waits, FIFOs, sockets and
// directories are refused with a reason, a character device takes the
// bytes, and a link is followed to the file it names.
TEST(SaveFile, SpecialFilesNeverBlockAndAreRefusedWithAReason) {
    alarm(30);  // a blocking open would otherwise hang the run
    zep_temp_dir d;
    ASSERT_EQ(mkfifo(d.file("fifo").c_str(), 0600), 0);
    bound_socket sock(d.file("sock"));
    mkdir(d.file("dir").c_str(), 0700);
    zep_test_write(d.file("plain"), {1, 2, 3});
    symlink(d.file("fifo").c_str(), d.file("to-fifo").c_str());
    symlink(d.file("plain").c_str(), d.file("to-plain").c_str());
    symlink("missing", d.file("dangling").c_str());
    symlink(d.file("dangling").c_str(), d.file("to-dangling").c_str());
    struct row {
        const char* what;
        std::string path;
        int reads;            // 1 when reading gives the bytes
        int saves;            // 1 when a save succeeds
        const char* why;      // the reason of a refusal (reading and saving), or ""
    } rows[] = {
        {"FIFO", d.file("fifo"), 0, 0, "is a FIFO"},
        {"link to a FIFO", d.file("to-fifo"), 0, 0, "is a FIFO"},
        {"socket", d.file("sock"), 0, 0, "is a socket"},
        {"directory", d.file("dir"), 0, 0, "is a directory"},
        {"character device", "/dev/null", 0, 1, ""},
        {"regular file", d.file("plain"), 1, 1, ""},
        {"link to a regular file", d.file("to-plain"), 1, 1, ""},
    };
    const uint8_t data[4] = {9, 8, 7, 6};
    for (const row& r : rows) {
        std::vector<uint8_t> got;
        const char* why = "";
        EXPECT_EQ(zep_readfile(r.path.c_str(), got, 1000, &why), r.reads) << r.what;
        if (!r.reads && *r.why) EXPECT_STREQ(why, r.why) << r.what;
        zep_file_bytes raw;
        why = "";
        EXPECT_EQ(zep_readfile_bytes(r.path.c_str(), raw, 1000, 1, &why), r.reads) << r.what << " (bytes)";
        if (!r.reads && *r.why) EXPECT_STREQ(why, r.why) << r.what << " (bytes)";
        if (r.reads) {
            EXPECT_EQ(std::vector<uint8_t>(raw.data, raw.data + raw.size), got) << r.what << " (bytes)";
            EXPECT_EQ(raw.data[raw.size], 0) << r.what << ": the spare byte";
        }
        EXPECT_EQ(zep_savefile(r.path.c_str(), data, sizeof data), r.saves) << r.what;
        if (!r.saves) EXPECT_STREQ(zep_savefile_reason(), r.why) << r.what;
        FILE* out = zep_fopen_output(r.path.c_str());
        EXPECT_EQ(out != nullptr, r.saves == 1) << r.what << " as a stream";
        if (out) fclose(out);
    }
    // The saves through links went to the files they name.
    EXPECT_EQ(zep_test_read(d.file("plain")), std::vector<unsigned char>());  // emptied by the stream
    struct stat st;
    ASSERT_EQ(lstat(d.file("to-plain").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(lstat(d.file("fifo").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    // A dangling link, even through another link, creates the file it names.
    EXPECT_EQ(zep_savefile(d.file("to-dangling").c_str(), data, sizeof data), 1);
    ASSERT_EQ(lstat(d.file("dangling").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(zep_test_read(d.file("missing")), (std::vector<unsigned char>{9, 8, 7, 6}));
    alarm(0);
}

// Temporary files of an interrupted save of the same target go at its next
// save; those of other targets and look-alikes stay.
TEST(SaveFile, StaleTemporaryFilesOfTheTargetAreRemoved) {
    zep_temp_dir d;
    struct row {
        const char* what;
        const char* name;
        bool removed;
    } rows[] = {
        {"left by an interrupted save", "set.spr.tmp-Ab12Cd", true},
        {"another one", "set.spr.tmp-zzzzzz", true},
        {"another target's", "other.spr.tmp-Ab12Cd", false},
        {"a longer suffix", "set.spr.tmp-Ab12Cde", false},
        {"not letters or digits", "set.spr.tmp-Ab_2Cd", false},
        {"the target's own backup", "set.bak", false},
    };
    for (const row& r : rows) zep_test_write(d.file(r.name), {1});
    const uint8_t data[2] = {5, 6};
    ASSERT_EQ(zep_savefile(d.file("set.spr").c_str(), data, 2), 1);
    for (const row& r : rows) EXPECT_EQ(access(d.file(r.name).c_str(), F_OK) != 0, r.removed) << r.what;
    EXPECT_EQ(zep_test_read(d.file("set.spr")), (std::vector<unsigned char>{5, 6}));
    // The directory is read once for many saves, and again when other hands
    // changed it: a leftover that appeared since the last save goes too.
    usleep(30000);  // past the file system's clock step
    zep_test_write(d.file("set.spr.tmp-late01"), {1});
    ASSERT_EQ(zep_savefile(d.file("set.spr").c_str(), data, 2), 1);
    EXPECT_NE(access(d.file("set.spr.tmp-late01").c_str(), F_OK), 0) << "a leftover that came after the last save";
}


// The longest names a directory holds can be saved: the temporary name is
// cut to fit, and what an interrupted save of such a name left is known.
TEST(SaveFile, NamesUpToTheLongestAreSaved) {
    const struct {
        const char* what;
        std::string leaf;
    } cases[] = {
        {"244 bytes, the temporary name just fits", std::string(240, 'a') + ".spr"},
        {"245 bytes", std::string(241, 'b') + ".spr"},
        {"255 bytes", std::string(251, 'c') + ".spr"},
        {"255 bytes of two-byte letters, cut between letters", std::string(1, 'x') + [] {
             std::string t;
             for (int i = 0; i < 127; i++) t += "\xc3\xa9";
             return t;
         }()},
    };
    const uint8_t data[3] = {7, 8, 9};
    for (const auto& c : cases) {
        zep_temp_dir d;
        const std::string stale = os_temp_stem(c.leaf.c_str()) + ".tmp-Zz0099";
        zep_test_write(d.file(stale), {1});
        ASSERT_EQ(zep_savefile(d.file(c.leaf).c_str(), data, 3), 1) << c.what << ": " << zep_savefile_reason();
        EXPECT_EQ(zep_test_read(d.file(c.leaf)), (std::vector<unsigned char>{7, 8, 9})) << c.what;
        EXPECT_NE(access(d.file(stale).c_str(), F_OK), 0) << c.what << ": the leftover goes";
        EXPECT_EQ(entries(d.path), 1u) << c.what;
        EXPECT_LE(stale.size(), OS_LONGEST_NAME) << c.what;
        if (c.leaf[1] == '\xc3') EXPECT_EQ((os_temp_stem(c.leaf.c_str()).size() - 1) % 2, 0u) << c.what << ": cut between letters";
    }
}

// A link is followed once, when the save starts: a link changed between
// the write and the rename does not move the save to its new target.
TEST(SaveFile, ALinkIsResolvedOnceForTheWholeSave) {
    zep_temp_dir d;
    zep_test_write(d.file("a.spr"), {1});
    zep_test_write(d.file("b.spr"), {2});
    ASSERT_EQ(symlink("a.spr", d.file("link.spr").c_str()), 0);
    const uint8_t data[2] = {5, 6};
    char tmp[4200];
    ASSERT_EQ(zep_savefile_prepare(d.file("link.spr").c_str(), data, 2, tmp, sizeof tmp), 1);
    ASSERT_EQ(unlink(d.file("link.spr").c_str()), 0);
    ASSERT_EQ(symlink("b.spr", d.file("link.spr").c_str()), 0);
    ASSERT_EQ(zep_savefile_commit(tmp, d.file("link.spr").c_str()), 1);
    EXPECT_EQ(zep_test_read(d.file("a.spr")), (std::vector<unsigned char>{5, 6})) << "the target when the save began";
    EXPECT_EQ(zep_test_read(d.file("b.spr")), (std::vector<unsigned char>{2})) << "the link's new target untouched";
    struct stat st;
    ASSERT_EQ(lstat(d.file("link.spr").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays a link";

    // A link to a missing file creates it; a save that fails takes the
    // file it made back.
    ASSERT_EQ(symlink("new.spr", d.file("tonew.spr").c_str()), 0);
    ASSERT_EQ(zep_savefile(d.file("tonew.spr").c_str(), data, 2), 1);
    EXPECT_EQ(zep_test_read(d.file("new.spr")), (std::vector<unsigned char>{5, 6}));
    ASSERT_EQ(symlink("never.spr", d.file("tonever.spr").c_str()), 0);
    zep_savefile_fail_write = 1;
    EXPECT_EQ(zep_savefile(d.file("tonever.spr").c_str(), data, 2), 0);
    EXPECT_NE(access(d.file("never.spr").c_str(), F_OK), 0) << "nothing left where the failed save went";
}

}  // namespace
