// FIFOs and sockets given to zeptool: every command that reads or writes a
// file refuses them at once with the reason, exit status 1, and leaves them
// as they were; nothing waits for a writer or a reader that never comes.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>

#include "tests/zeptool/zt_fixtures.h"
#include "toolkit/formats/wpcx.h"
#include "tools/zeptool/ztpng.h"

namespace {

// Good inputs for every command, so that only the FIFO or socket can fail.
void make_inputs(const zep_temp_dir& d) {
    zt_write_good_inputs(d);
    std::ofstream(d.file("pw.txt")) << "secret\n";
    mkdir(d.file("od").c_str(), 0777);
}

TEST(ZeptoolFifosAndSockets, FifosInAndOutAreRefusedAtOnceByEveryCommand) {
    zep_temp_dir d;
    make_inputs(d);
    ASSERT_EQ(zt_run(d, {"lib", "create", "lib.dat", "set.spr"}).status, 0);
    ASSERT_EQ(zt_run(d, {"font", "set.spr", "f.wfn"}).status, 0);
    // Every one is a FIFO with nobody at the other end.
    const char* fifos[] = {"in.pcx", "in.png", "in.spr", "in.pal", "in.ani", "in.wfn", "in.dat", "pw.fifo",
                           "out.png", "out.pcx", "out.spr", "out.gif", "out.wfn", "out.dat", "out.bin",
                           "out.pal", "sheet.png", "sheet.json", "sheet.tsx", "od/0001.png", "insheet.json"};
    for (const char* f : fifos) ASSERT_EQ(mkfifo(d.file(f).c_str(), 0600), 0) << f;
    zep_test_write(d.file("insheet.png"), zep_test_read(d.file("0001.png")));
    struct {
        std::vector<std::string> args;
        const char* fifo;  // the FIFO the message names
    } cases[] = {
        {{"convert", "in.pcx", "o.png"}, "in.pcx"},
        {{"convert", "in.png", "o.pcx"}, "in.png"},
        {{"convert", "p.pcx", "out.png"}, "out.png"},
        {{"convert", "0001.png", "out.pcx"}, "out.pcx"},
        {{"convert", "p.pcx", "o.png", "--palette", "in.pal"}, "in.pal"},
        {{"export", "in.spr", "od2"}, "in.spr"},
        {{"export", "set.spr", "od"}, "od/0001.png"},
        {{"export", "set.spr", "sheet.png", "--sheet"}, "sheet.png"},
        {{"export", "set.spr", "s2.png", "--sheet", "--ani", "in.ani"}, "in.ani"},
        {{"export", "set.spr", "s3.png", "--sheet", "--tsx", "sheet.tsx"}, "sheet.tsx"},
        {{"import", "o.spr", "in.png", "--first", "0"}, "in.png"},
        {{"import", "out.spr", "0001.png"}, "out.spr"},
        {{"import", "o.spr", "0001.png", "--palette", "in.pal"}, "in.pal"},
        {{"import", "o.spr", "--sheet", "insheet.png"}, "insheet.json"},
        {{"remap", "in.spr", "g.pal", "o.spr"}, "in.spr"},
        {{"remap", "set.spr", "in.pal", "o.spr"}, "in.pal"},
        {{"remap", "set.spr", "g.pal", "out.spr"}, "out.spr"},
        {{"gif", "in.spr", "a.ani", "o.gif"}, "in.spr"},
        {{"gif", "set.spr", "in.ani", "o.gif"}, "in.ani"},
        {{"gif", "set.spr", "a.ani", "out.gif"}, "out.gif"},
        {{"font", "in.spr", "o.wfn"}, "in.spr"},
        {{"font", "set.spr", "out.wfn"}, "out.wfn"},
        {{"font", "in.wfn", "o.png"}, "in.wfn"},
        {{"font", "f.wfn", "out.png"}, "out.png"},
        {{"info", "in.spr"}, "in.spr"},
        {{"info", "in.pcx"}, "in.pcx"},
        {{"palette", "in.pal", "o.gpl"}, "in.pal"},
        {{"palette", "g.pal", "out.pal"}, "out.pal"},
        {{"lib", "create", "out.dat", "set.spr"}, "out.dat"},
        {{"lib", "create", "o.dat", "in.spr"}, "in.spr"},
        {{"lib", "create", "o.dat", "set.spr", "--password-file", "pw.fifo"}, "pw.fifo"},
        {{"lib", "list", "in.dat"}, "in.dat"},
        {{"lib", "extract", "in.dat", "SET.SPR", "o.spr"}, "in.dat"},
        {{"lib", "extract", "lib.dat", "SET.SPR", "out.bin"}, "out.bin"},
    };
    for (auto& c : cases) {
        std::string what;
        for (auto& a : c.args) what += a + " ";
        // A run that waited would be stopped after 20 seconds (status 124).
        std::vector<std::string> argv = {"/usr/bin/timeout", "20", zep_test_binary("zeptool")};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        auto r = zep_test_run(d.path, argv, {});
        EXPECT_EQ(r.status, 1) << what << r.errors;
        EXPECT_NE(r.errors.find(c.fifo), std::string::npos) << what << r.errors;
        EXPECT_NE(r.errors.find("is a FIFO"), std::string::npos) << what << r.errors;
        struct stat st;
        EXPECT_TRUE(lstat(d.file(c.fifo).c_str(), &st) == 0 && S_ISFIFO(st.st_mode)) << what << ": still a FIFO";
    }
}

// A socket, a directory and a character device as outputs: the first two
// are refused, the device takes the bytes.
TEST(ZeptoolFifosAndSockets, SocketsAndDirectoriesAreRefusedDevicesWritten) {
    zep_temp_dir d;
    make_inputs(d);
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    snprintf(addr.sun_path, sizeof addr.sun_path, "%s", d.file("sock.png").c_str());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    mkdir(d.file("dir.png").c_str(), 0777);
    struct {
        const char* what;
        std::vector<std::string> args;
        int status;
        const char* error;  // a part of the message, or "" for none
    } cases[] = {
        {"socket as output", {"convert", "p.pcx", "sock.png"}, 1, "sock.png: is a socket"},
        {"socket as input", {"convert", "sock.png", "o.pcx"}, 1, "sock.png: is a socket"},
        {"directory as output", {"convert", "p.pcx", "dir.png"}, 1, "dir.png: is a directory"},
        {"directory as input", {"info", "od"}, 1, "od: is a directory"},
        {"/dev/null (through a link named .png) as output", {"convert", "p.pcx", "null.png"}, 0, ""},
    };
    symlink("/dev/null", d.file("null.png").c_str());
    for (auto& c : cases) {
        auto r = zt_run(d, c.args);
        EXPECT_EQ(r.status, c.status) << c.what << r.errors;
        if (*c.error) {
            EXPECT_NE(r.errors.find(c.error), std::string::npos) << c.what << r.errors;
        } else {
            EXPECT_EQ(r.errors, "") << c.what;
        }
    }
    struct stat st;
    EXPECT_TRUE(lstat(d.file("null.png").c_str(), &st) == 0 && S_ISLNK(st.st_mode));
    close(fd);
}

}  // namespace
