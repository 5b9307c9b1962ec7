#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/shots.h"
#include "toolkit/formats/bytes.h"
#include "toolkit/formats/libr.h"

namespace {

constexpr int32_t SEED = 0x1234567;

// Builds a library the way the library tool does, independently of it.
struct member {
    std::string name;
    std::string data;
    int stored_len = -1;  // name length field, when it differs from the name
};
std::vector<unsigned char> make_library(const std::string& pw, const std::vector<member>& members,
                                        const std::string& tail = "") {
    byte_writer w;
    w.u8(0);
    w.u8(0);
    w.u32le(uint32_t(SEED));
    uint8_t p[15];
    memset(p, ' ', 15);
    for (size_t i = 0; i < pw.size(); i++) p[i] = uint8_t(toupper(pw[i]));
    lib_scramble(p, 15, SEED);
    w.bytes(p, 15);
    for (auto& m : members) {
        uint8_t field[14] = {0};
        memcpy(field, m.name.data(), m.name.size());
        lib_scramble(field, 14, SEED);
        w.u8(uint8_t(m.stored_len >= 0 ? m.stored_len : int(m.name.size())));
        w.bytes(field, 14);
        w.u32le(uint32_t(m.data.size()));
        w.bytes(m.data.data(), m.data.size());
    }
    w.bytes(tail.data(), tail.size());
    return w.out;
}

struct Library : testing::Test {
    zep_temp_dir dir;
    std::string lib;
    void build(const std::string& pw, const std::vector<member>& members, const std::string& tail = "") {
        lib = dir.file("test.dat");
        zep_test_write(lib, make_library(pw, members, tail));
        setlib(lib.c_str());
        setpassword("");
    }
    std::string load(const char* name) {
        std::vector<uint8_t> d;
        if (!zep_loadfile(name, d)) return "<fail>";
        return std::string(d.begin(), d.end());
    }
    void TearDown() override { closelibr(); }
};

TEST_F(Library, FindsMembersByUpperCaseNameFirstInFileOrder) {
    build("", {{"SPRITE2.BIN", "buttons"}, {"A.PAL", "first"}, {"A.PAL", "second"}}, "short tail");
    EXPECT_EQ(load("sprite2.bin"), "buttons");
    EXPECT_EQ(load("a.pal"), "first");
    EXPECT_EQ(lsize, 5u);
    EXPECT_EQ(lresult, 1);
    int n = 0;
    for (lib_node* p = filenode->next; p; p = p->next) n++;
    EXPECT_EQ(n, 3);  // the tail under 19 bytes is not an entry
}

TEST_F(Library, BlankPasswordOpensWithAnything) {
    build("", {{"X", "x"}});
    for (const char* offered : {"", " ", "anything"}) {
        setpassword(offered);
        EXPECT_EQ(load("X"), "x") << offered;
    }
}

TEST_F(Library, PasswordComparesUpToStoredLength) {
    build("abc", {{"X", "x"}});
    struct {
        const char* offered;
        int opens;
    } cases[] = {{"abc", 1}, {"ABC", 1}, {"abcdef", 1}, {"ab", 0}, {"abd", 0}, {"", 0}};
    FILE* f = fopen(lib.c_str(), "rb");
    libf = f;
    readheader();
    fclose(f);
    libf = nullptr;
    for (auto& c : cases) EXPECT_EQ(checkpassword(c.offered), c.opens) << c.offered;
    EXPECT_EQ(passwordexists("   "), 0);
    EXPECT_EQ(passwordexists("  a"), 1);
}

// Runs fn in a child and returns what it printed on standard output.
template <class F>
std::pair<int, std::string> child_output(F fn) {
    fflush(stdout);
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        fn();
        fflush(stdout);
        _exit(0);
    }
    close(fds[1]);
    std::string out;
    char buf[256];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST_F(Library, FatalMessages) {
    build("abc", {{"X", "x"}});
    auto wrong = child_output([&] {
        setpassword("zzz");
        load("X");
    });
    EXPECT_EQ(wrong.first, 1);
    EXPECT_EQ(wrong.second, "Incorrect password");

    auto missing = child_output([&] { load("nothere.pcx"); });
    EXPECT_EQ(missing.first, 1);
    EXPECT_EQ(missing.second, "File not found in library: NOTHERE.PCX");

    auto gone = child_output([&] { setlib(dir.file("absent.dat").c_str()); });
    EXPECT_EQ(gone.first, 1);
    EXPECT_NE(gone.second.find("\nCannot find library file: "), std::string::npos);

    auto pal = child_output([&] {
        remove(lib.c_str());
        std::vector<uint8_t> d;
        zep_loadfile("X", d, true);
    });
    EXPECT_EQ(pal.first, 1);
    EXPECT_NE(pal.second.find("Cannot find library file"), std::string::npos);
}

// Names in the fatal messages come from the user's files and folders: a
// terminal must not act on them.
TEST_F(Library, FatalMessagesShowNamesEscaped) {
    build("", {{"X", "x"}});
    const std::string odd_lib = dir.file("a\x1b]0;t\x07\xff.dat");
    struct {
        const char* what;
        std::function<void()> run;
        std::string shown;
    } cases[] = {
        {"a member name", [&] { load("n\x1b[2J\x9b"); }, "File not found in library: N\\x1b[2J\\x9b"},
        {"a library path", [&] { setlib(odd_lib.c_str()); },
         "Cannot find library file: " + dir.path + "/a\\x1b]0;t\\x07\\xff.dat\n"},
    };
    for (auto& c : cases) {
        auto r = child_output(c.run);
        EXPECT_EQ(r.first, 1) << c.what;
        EXPECT_NE(r.second.find(c.shown), std::string::npos) << c.what << ": " << r.second;
        for (unsigned char ch : r.second) EXPECT_TRUE(ch == '\n' || (ch >= 32 && ch < 127)) << c.what << ": byte " << int(ch);
    }
}

TEST_F(Library, HeaderOnlyLibraryFindsNothing) {
    build("", {});
    auto r = child_output([&] { load("a"); });
    EXPECT_EQ(r.first, 1);
    EXPECT_EQ(r.second, "File not found in library: A");
}

TEST_F(Library, LoadersReturnFailureWhenLibraryFileVanishes) {
    build("", {{"X", "x"}});
    remove(lib.c_str());
    EXPECT_EQ(load("X"), "<fail>");
}

TEST_F(Library, MemberRunningPastTheEndFailsCleanly) {
    auto bytes = make_library("", {{"BIG", "0123456789"}});
    bytes.resize(bytes.size() - 4);  // the size field still says 10
    lib = dir.file("cut.dat");
    zep_test_write(lib, bytes);
    setlib(lib.c_str());
    EXPECT_EQ(load("BIG"), "<fail>");
}

TEST_F(Library, OverlongNameLengthIsCut) {
    build("", {{"ABCDEFGHIJKL", "z", 200}});
    ASSERT_NE(filenode->next, nullptr);
    EXPECT_STREQ(filenode->next->name, "ABCDEFGHIJKL");
}

TEST(LibraryOff, PlainFilesAndLib2buf) {
    closelibr();
    zep_temp_dir dir;
    zep_test_write(dir.file("plain.bin"), {1, 2, 3});
    std::vector<uint8_t> d;
    EXPECT_EQ(zep_loadfile(dir.file("plain.bin").c_str(), d), 1);
    EXPECT_EQ(d, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(zep_loadfile(dir.file("none.bin").c_str(), d), 0);
    EXPECT_EQ(lib2buf("plain.bin"), nullptr);
}

TEST(LibraryOff, SaveReportsWriteFailure) {
    const uint8_t data[4] = {1, 2, 3, 4};
    EXPECT_EQ(zep_savefile("/dev/full", data, sizeof data), 0);
    EXPECT_EQ(zep_savefile("/nonexistent-dir/x", data, sizeof data), 0);
    zep_temp_dir dir;
    EXPECT_EQ(zep_savefile(dir.file("ok").c_str(), data, sizeof data), 1);
}

}  // namespace
