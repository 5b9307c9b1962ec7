#include <gtest/gtest.h>

#include "tests/support/shots.h"
#include "toolkit/formats/libr.h"

namespace {

zep_run_result zeptool(const zep_temp_dir& d, std::vector<std::string> args, std::vector<std::string> env = {}) {
    args.insert(args.begin(), zep_test_binary("zeptool"));
    return zep_test_run(d.path, args, env);
}

TEST(ZeptoolLib, CreatedLibraryReadsBackMemberByMember) {
    zep_temp_dir d;
    zep_test_write(d.file("sprite2.bin"), {1, 2, 3, 4, 5});
    zep_test_write(d.file("Little.wfn"), {9, 8});
    zep_test_write(d.file("empty.pal"), {});
    auto r = zeptool(d, {"lib", "create", "zize.dat", "sprite2.bin", "Little.wfn", "empty.pal"});
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(r.output, "");

    setlib(d.file("zize.dat").c_str());
    setpassword("");
    std::vector<uint8_t> got;
    ASSERT_EQ(zep_loadfile("sprite2.bin", got), 1);
    EXPECT_EQ(got, (std::vector<uint8_t>{1, 2, 3, 4, 5}));
    ASSERT_EQ(zep_loadfile("little.wfn", got), 1);
    EXPECT_EQ(got, (std::vector<uint8_t>{9, 8}));
    ASSERT_EQ(zep_loadfile("EMPTY.PAL", got), 1);
    EXPECT_TRUE(got.empty());
    closelibr();

    r = zeptool(d, {"lib", "list", "zize.dat"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.output.find("SPRITE2.BIN"), std::string::npos);
    EXPECT_NE(r.output.find("LITTLE.WFN"), std::string::npos);

    r = zeptool(d, {"lib", "extract", "zize.dat", "little.wfn", "out.wfn"});
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(zep_test_read(d.file("out.wfn")), (std::vector<unsigned char>{9, 8}));
}

TEST(ZeptoolLib, PasswordFromFileGuardsTheLibrary) {
    zep_temp_dir d;
    zep_test_write(d.file("a.bin"), {7});
    zep_test_write(d.file("pw.txt"), {'s', 'e', 'c', '\n'});
    ASSERT_EQ(zeptool(d, {"lib", "create", "p.dat", "a.bin", "--password-file", "pw.txt"}).status, 0);
    EXPECT_EQ(zeptool(d, {"lib", "extract", "p.dat", "a.bin", "o.bin"}).status, 1);
    EXPECT_EQ(zeptool(d, {"lib", "extract", "p.dat", "a.bin", "o.bin"}, {"ZEPTOOL_PASSWORD=SEC"}).status, 0);

    setlib(d.file("p.dat").c_str());
    setpassword("sec");
    std::vector<uint8_t> got;
    EXPECT_EQ(zep_loadfile("a.bin", got), 1);
    closelibr();
}

TEST(ZeptoolLib, ErrorsAndUsage) {
    zep_temp_dir d;
    zep_test_write(d.file("averyverylongname.bin"), {1});
    struct {
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {{"lib"}, 2},
        {{"lib", "create", "x.dat"}, 2},
        {{"lib", "frobnicate"}, 2},
        {{"nosuch"}, 2},
        {{"lib", "create", "x.dat", "missing.bin"}, 1},
        {{"lib", "create", "x.dat", "averyverylongname.bin"}, 1},
        {{"lib", "list", "missing.dat"}, 1},
        {{"lib", "--help"}, 0},
    };
    for (auto& c : cases) {
        auto r = zeptool(d, c.args);
        EXPECT_EQ(r.status, c.status) << c.args.back();
        if (c.status) {
            EXPECT_FALSE(r.errors.empty());
        }
    }
}

}  // namespace
