// Running the editor in the background for the recovery tests: started
// headless with a script, signalled, waited for.
#pragma once
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/e2e/editor_script.h"
#include "tests/support/shots.h"

namespace edscript {

inline std::string recovery(const zep_temp_dir& d) { return d.path + "/.state/zepsprite/recovery.spr"; }

// A slot-0 sprite drawn with the pencil in colour 1 and stored.
inline const std::string draw_and_store = "frames 2\n" + cell(3, 3) + cell(4, 3) + store;

// Starts the editor headless with the script and returns its pid; env holds
// extra entries ("NAME=value", or "NAME" to remove one) and standard error
// goes to err.txt.
inline pid_t start_editor(const zep_temp_dir& d, const std::string& script, const std::vector<std::string>& env = {}) {
    zep_test_stage_resources(d.path);
    configure(d.path);
    std::ofstream(d.file("s.txt")) << script;
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(d.path.c_str()) != 0) _exit(126);
        freopen("/dev/null", "w", stdout);
        setenv("ZEP_HOST", "headless", 1);
        setenv("ZEP_SCRIPT", "s.txt", 1);
        setenv("XDG_STATE_HOME", (d.path + "/.state").c_str(), 1);
        setenv("ZEP_HEADLESS_LOG", (d.path + "/host.log").c_str(), 1);
        freopen("err.txt", "w", stderr);
        for (const std::string& kv : env) putenv(strdup(kv.c_str()));
        std::string bin = zep_test_binary("zepsprite");
        execl(bin.c_str(), bin.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

inline int wait_status(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Waits until the scripted part has run (it runs on virtual time) and the
// editor pauses.
inline void wait_for_pause(const zep_temp_dir& d) {
    for (int i = 0; i < 3000; i++) {
        std::ifstream log(d.file("host.log"));
        std::string all((std::istreambuf_iterator<char>(log)), {});
        if (all.find("pause") != std::string::npos) break;
        usleep(10000);
    }
}

inline std::string slurp(const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

}  // namespace edscript
