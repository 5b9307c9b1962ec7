#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/shots.h"
#include "toolkit/formats/wsave.h"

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
