// Running the editor in the background for the recovery tests: started
// headless with a script, signalled, waited for.
#pragma once
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/e2e/editor_script.h"
#include "tests/support/shots.h"

namespace edscript {

inline std::string state_dir(const std::string& top) { return top + "/.state/zepsprite"; }
inline std::string state_dir(const zep_temp_dir& d) { return state_dir(d.path); }

// The recovery copies (session-*.spr) in a state directory, in name order.
inline std::vector<std::string> recovery_copies(const std::string& state) {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto& e : std::filesystem::directory_iterator(state, ec)) {
        const std::string leaf = e.path().filename().string();
        if (leaf.rfind("session-", 0) == 0 && leaf.size() > 4 && leaf.substr(leaf.size() - 4) == ".spr")
            out.push_back(e.path().string());
    }
    std::sort(out.begin(), out.end());
    return out;
}
// The first recovery copy of the test's state directory (a name nothing is
// at when there is none).
inline std::string recovery(const zep_temp_dir& d) {
    auto copies = recovery_copies(state_dir(d));
    return copies.empty() ? state_dir(d) + "/no-copy" : copies.front();
}
// Where a copy of a session no longer running (no lock held) is planted.
inline std::string dead_copy(const zep_temp_dir& d, const char* id = "00000000000000aa") {
    std::filesystem::create_directories(state_dir(d));
    return state_dir(d) + "/session-" + id + ".spr";
}
// The session text a copy holds after its set, "" when there is none.
inline std::string session_of(const std::vector<unsigned char>& copy) {
    const std::string all(copy.begin(), copy.end());
    const size_t at = all.find("zepsprite session 1\n");
    return at == std::string::npos ? "" : all.substr(at);
}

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
