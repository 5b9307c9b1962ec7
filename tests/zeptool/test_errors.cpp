// Failure paths of every command: one line on standard error, status 1 (2
// for bad usage), and no output file left behind, whole or half-written.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "tests/zeptool/zt_fixtures.h"
#include "toolkit/formats/wpcx.h"
#include "toolkit/formats/wsave.h"
#include "tools/zeptool/commands.h"
#include "tools/zeptool/ztpng.h"

namespace {

void make_fixtures(const zep_temp_dir& d) {
    zt_bytes png;
    zt_write_good_inputs(d, &png);
    zep_test_write(d.file("p.png"), png);
    zep_test_write(d.file("short.pal"), zt_bytes(100, 1));
    const zt_bytes text = {'n', 'o', 't', ' ', 'o', 'u', 'r', 's', '\n'};
    for (const char* n : {"junk.spr", "junk.pcx", "junk.png", "junk.wfn", "junk.ani"}) zep_test_write(d.file(n), text);
    // Truncated inside the picture data.
    zep_test_write(d.file("cut.png"), zt_bytes(png.begin(), png.begin() + long(png.size() / 2)));
    std::ofstream(d.file("empty.ani")) << "-1 0\n-1 0\n";
    zep_test_write(d.file("keep.png"), {'o', 'l', 'd'});
    // Outputs that cannot be written: directories stand at their names.
    for (const char* n : {"dir.png", "dir.pcx", "dir.spr", "dir.gif", "dir.wfn"}) ASSERT_EQ(mkdir(d.file(n).c_str(), 0777), 0);
}

TEST(ZeptoolErrors, EveryFailureIsOneLineStatusOneAndLeavesNoFile) {
    zep_temp_dir d;
    make_fixtures(d);
    ASSERT_EQ(zt_run(d, {"lib", "create", "lib.dat", "set.spr"}).status, 0);
    struct {
        std::vector<std::string> args;
        const char* output;  // must not exist afterwards (null: a device)
    } cases[] = {
        {{"convert", "missing.pcx", "o.png"}, "o.png"},
        {{"convert", "junk.pcx", "o.png"}, "o.png"},
        {{"convert", "junk.png", "o.pcx"}, "o.pcx"},
        {{"convert", "cut.png", "o.pcx"}, "o.pcx"},
        {{"convert", "p.pcx", "o.png", "--palette", "short.pal"}, "o.png"},
        {{"convert", "p.pcx", "o.png", "--palette", "missing.pal"}, "o.png"},
        {{"convert", "p.pcx", "nodir/o.png"}, "nodir/o.png"},
        {{"convert", "p.pcx", "dir.png"}, nullptr},
        {{"convert", "p.png", "dir.pcx"}, nullptr},
        {{"export", "missing.spr", "od"}, "od"},
        {{"export", "junk.spr", "od"}, "od"},
        {{"export", "set.spr", "od", "--slots", "500-600"}, "od"},
        {{"export", "set.spr", "nodir/od"}, "nodir"},
        {{"export", "set.spr", "dir.png", "--sheet"}, nullptr},
        {{"import", "o.spr", "0003.png"}, "o.spr"},
        {{"import", "o.spr", "junk.png", "--first", "0"}, "o.spr"},
        {{"import", "o.spr", "--sheet", "p.png"}, "o.spr"},
        {{"import", "o.spr", "0001.png", "--palette", "short.pal"}, "o.spr"},
        {{"import", "nodir/o.spr", "0001.png"}, "nodir/o.spr"},
        {{"import", "dir.spr", "0001.png"}, nullptr},
        {{"remap", "missing.spr", "g.pal", "o.spr"}, "o.spr"},
        {{"remap", "junk.spr", "g.pal", "o.spr"}, "o.spr"},
        {{"remap", "set.spr", "short.pal", "o.spr"}, "o.spr"},
        {{"remap", "set.spr", "g.pal", "nodir/o.spr"}, "nodir/o.spr"},
        {{"remap", "set.spr", "g.pal", "dir.spr"}, nullptr},
        {{"gif", "set.spr", "missing.ani", "o.gif"}, "o.gif"},
        {{"gif", "set.spr", "junk.ani", "o.gif"}, "o.gif"},
        {{"gif", "set.spr", "empty.ani", "o.gif"}, "o.gif"},
        {{"gif", "junk.spr", "a.ani", "o.gif"}, "o.gif"},
        {{"gif", "set.spr", "a.ani", "nodir/o.gif"}, "nodir/o.gif"},
        {{"gif", "set.spr", "a.ani", "dir.gif"}, nullptr},
        {{"font", "missing.spr", "o.wfn"}, "o.wfn"},
        {{"font", "junk.spr", "o.wfn"}, "o.wfn"},
        {{"font", "junk.wfn", "o.png"}, "o.png"},
        {{"font", "set.spr", "nodir/o.wfn"}, "nodir/o.wfn"},
        {{"font", "set.spr", "dir.wfn"}, nullptr},
        {{"lib", "create", "nodir/l.dat", "set.spr"}, "nodir/l.dat"},
        {{"lib", "create", "o.dat", "missing.spr"}, "o.dat"},
        {{"lib", "list", "junk.spr"}, nullptr},
        {{"lib", "extract", "junk.spr", "A", "o.bin"}, "o.bin"},
        {{"lib", "extract", "lib.dat", "set.spr", "nodir/o.spr"}, "nodir/o.spr"},
        {{"lib", "extract", "lib.dat", "none.spr", "o.spr"}, "o.spr"},
        {{"info", "missing.spr"}, nullptr},
        {{"info", "junk.spr"}, nullptr},
        // A failure never touches an output that is already there.
        {{"convert", "junk.pcx", "keep.png"}, nullptr},
    };
    for (auto& c : cases) {
        std::string what;
        for (auto& a : c.args) what += a + " ";
        auto r = zt_run(d, c.args);
        EXPECT_EQ(r.status, 1) << what;
        EXPECT_EQ(r.output, "") << what;
        EXPECT_EQ(r.errors.rfind("zeptool: ", 0), 0u) << what << r.errors;
        EXPECT_EQ(std::count(r.errors.begin(), r.errors.end(), '\n'), 1) << what << r.errors;
        if (c.output) {
            EXPECT_NE(access(d.file(c.output).c_str(), F_OK), 0) << what;
        }
    }
    EXPECT_EQ(zep_test_read(d.file("keep.png")), (zt_bytes{'o', 'l', 'd'}));
    // No temporary file is left anywhere.
    DIR* dir = opendir(d.path.c_str());
    while (dirent* e = readdir(dir)) EXPECT_EQ(std::string(e->d_name).find(".tmp"), std::string::npos) << e->d_name;
    closedir(dir);
}

// Three files refused for three different reasons say so in three ways.
TEST(ZeptoolErrors, ARefusedPictureSaysWhy) {
    zep_temp_dir d;
    zt_bytes four(128, 0);
    four[0] = 10, four[1] = 5, four[2] = 1, four[3] = 4, four[8] = 7, four[10] = 7, four[65] = 1, four[66] = 4;
    four.resize(128 + 32, 0);
    zep_test_write(d.file("junk.pcx"), {'n', 'o', 't', ' ', 'o', 'u', 'r', 's'});
    zep_test_write(d.file("zero.pcx"), zt_bytes(130, 0));
    zep_test_write(d.file("four.pcx"), four);
    struct { const char* what; const char* file; const char* error; } cases[] = {
        {"junk", "junk.pcx", "header too short"},
        {"all zero", "zero.pcx", "bad signature (not a PCX file)"},
        {"4-bit", "four.pcx", "unsupported depth (4-bit, 1 plane)"},
    };
    for (auto& c : cases) {
        auto r = zt_run(d, {"convert", c.file, "o.png"});
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_EQ(r.errors, std::string("zeptool: ") + c.file + ": not a readable PCX picture: " + c.error + "\n")
            << c.what;
    }
}

TEST(ZeptoolErrors, AWriteThatFailsHalfWayLeavesNoFileAndTheOldOneIntact) {
    zep_temp_dir d;
    make_fixtures(d);
    zep_test_write(d.file("keep.spr"), {'o', 'l', 'd'});
    struct {
        int (*run)(const zt_args&);
        zt_args args;
        const char* output;
    } cases[] = {
        {zt_convert, {"p.pcx", "new.png"}, "new.png"},
        {zt_convert, {"p.png", "new.pcx"}, "new.pcx"},
        {zt_convert, {"p.pcx", "keep.png"}, "keep.png"},
        {zt_export, {"set.spr", "od"}, "od/0001.png"},
        {zt_export, {"set.spr", "sheet.png", "--sheet"}, "sheet.png"},
        {zt_import, {"new.spr", "0001.png"}, "new.spr"},
        {zt_import, {"keep.spr", "0001.png"}, "keep.spr"},
        {zt_remap, {"set.spr", "g.pal", "new.spr"}, "new.spr"},
        {zt_gif, {"set.spr", "a.ani", "new.gif"}, "new.gif"},
        {zt_font, {"set.spr", "new.wfn"}, "new.wfn"},
        {zt_lib, {"create", "new.dat", "set.spr"}, "new.dat"},
    };
    for (auto& c : cases) {
        zt_args args;
        for (auto& a : c.args) args.push_back(a[0] == '-' || a == "create" ? a : d.file(a));
        zep_savefile_fail_write = 1;
        EXPECT_EQ(c.run(args), 1) << c.output;
        zep_savefile_fail_write = 0;
        if (std::string(c.output).rfind("keep", 0) != 0) {
            EXPECT_NE(access(d.file(c.output).c_str(), F_OK), 0) << c.output;
        }
    }
    EXPECT_EQ(zep_test_read(d.file("keep.png")), (zt_bytes{'o', 'l', 'd'}));
    EXPECT_EQ(zep_test_read(d.file("keep.spr")), (zt_bytes{'o', 'l', 'd'}));
}

TEST(ZeptoolErrors, BadUsageIsStatusTwoAndHelpIsThere) {
    zep_temp_dir d;
    make_fixtures(d);
    const std::vector<std::string> cases[] = {
        {"convert", "p.pcx"},
        {"convert", "p.pcx", "o.png", "--bogus"},
        {"convert", "p.pcx", "o.png", "--palette"},
        {"export", "set.spr", "od", "--columns", "3"},
        {"export", "set.spr", "od", "--slots", "9-3"},
        {"export", "set.spr", "sheet.gif", "--sheet"},
        {"import", "o.spr"},
        {"import", "o.spr", "--sheet", "p.png", "--cell", "4"},
        {"import", "o.spr", "0001.png", "--spacing", "1"},
        {"remap", "set.spr", "g.pal"},
        {"gif", "set.spr", "a.ani", "o.gif", "--unit", "fast"},
        {"font", "set.spr", "o.txt"},
        {"info"},
        {},
    };
    for (auto& args : cases) {
        auto r = zt_run(d, args);
        EXPECT_EQ(r.status, 2) << (args.empty() ? "" : args[0] + " " + args.back());
        EXPECT_FALSE(r.errors.empty());
    }
    for (const zt_command* c = zt_commands; c->name; c++) {
        auto r = zt_run(d, {c->name, "--help"});
        EXPECT_EQ(r.status, 0) << c->name;
        EXPECT_EQ(r.output.rfind(std::string("usage: zeptool ") + c->name, 0), 0u) << r.output;
    }
    EXPECT_EQ(zt_run(d, {"--help"}).status, 0);
}

}  // namespace
