// The command interpreter: its exit status when it ran, and the real reason
// when it could not start.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/support/shots.h"
#include "toolkit/device/machine.h"

namespace {

TEST(Shell, ReportsTheStatusOrWhyItCouldNotStart) {
    zep_temp_dir d;
    zep_test_write(d.file("plain"), {'x'});
    const std::string script = "#!/bin/sh\nexit 3\n";
    zep_test_write(d.file("exits3"), std::vector<unsigned char>(script.begin(), script.end()));
    chmod(d.file("exits3").c_str(), 0755);
    struct row {
        const char* what;
        std::string shell;
        int status;  // -1: could not start
        int err;     // errno then
    } rows[] = {
        {"a shell that runs", "/bin/true", 0, 0},
        {"a shell that exits 3", d.file("exits3"), 3, 0},
        {"a missing program", d.file("none"), -1, ENOENT},
        {"a directory", d.path, -1, EACCES},
        {"a file that may not be run", d.file("plain"), -1, EACCES},
    };
    const char* comspec = getenv("COMSPEC");
    const std::string old_comspec = comspec ? comspec : "";
    unsetenv("COMSPEC");
    for (const row& r : rows) {
        setenv("SHELL", r.shell.c_str(), 1);
        errno = 0;
        const int got = spawnlp_shell();
        EXPECT_EQ(got, r.status) << r.what;
        if (r.status == -1) {
            EXPECT_EQ(errno, r.err) << r.what << ": " << strerror(errno);
        }
    }
    if (comspec) setenv("COMSPEC", old_comspec.c_str(), 1);
}

}  // namespace
