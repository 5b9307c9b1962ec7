#include "tests/support/shots.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "host/headless/headless.h"
#include "toolkit/device/pump.h"
#include "toolkit/device/video.h"
#include "toolkit/wscreen.h"

namespace fs = std::filesystem;

bool zep_test_save_png(const std::string& path) {
    return headless_write_png(path.c_str(), zep_screen, 320, 200, zep_display_palette);
}

void zep_test_headless(const std::string& script) {
    zep_host_stop();
    headless_set_script(script);
    const char* why = nullptr;
    zep_host_start(host_headless_backend(), &why);
}

void zep_test_headless_stop() { zep_host_stop(); }

zep_temp_dir::zep_temp_dir() {
    char tmpl[] = "/tmp/zeptest.XXXXXX";
    const char* p = mkdtemp(tmpl);
    path = p ? p : "/tmp";
}

zep_temp_dir::~zep_temp_dir() {
    std::error_code ec;
    if (path != "/tmp") {
        // Leave read-only test directories removable.
        for (auto& e : fs::recursive_directory_iterator(path, ec))
            fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path, ec);
    }
}

static std::string slurp_fd(int fd) {
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) out.append(buf, size_t(n));
    return out;
}

zep_run_result zep_test_run(const std::string& dir, const std::vector<std::string>& argv,
                            const std::vector<std::string>& env) {
    std::string outpath = dir + "/.stdout", errpath = dir + "/.stderr";
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(126);
        int o = open(outpath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int e = open(errpath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int in = open("/dev/null", O_RDONLY);
        dup2(o, 1);
        dup2(e, 2);
        dup2(in, 0);
        for (auto& kv : env) putenv(strdup(kv.c_str()));
        std::vector<char*> args;
        for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    struct rusage ru = {};
    wait4(pid, &status, 0, &ru);
    zep_run_result r;
    r.peak_kb = ru.ru_maxrss;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    int fo = open(outpath.c_str(), O_RDONLY), fe = open(errpath.c_str(), O_RDONLY);
    r.output = fo >= 0 ? slurp_fd(fo) : "";
    r.errors = fe >= 0 ? slurp_fd(fe) : "";
    if (fo >= 0) close(fo);
    if (fe >= 0) close(fe);
    unlink(outpath.c_str());
    unlink(errpath.c_str());
    return r;
}

std::string zep_test_binary(const std::string& name) {
    if (name == "zepsprite") return std::string(ZEP_BUILD_DIR) + "/editor/zepsprite";
    if (name == "zeptool") return std::string(ZEP_BUILD_DIR) + "/tools/zeptool/zeptool";
    return std::string(ZEP_BUILD_DIR) + "/" + name;
}

void zep_test_stage_resources(const std::string& dir) {
    const char* names[] = {"zize.dat", "default.pal", "sprite.hlp"};
    std::string from = std::string(ZEP_BUILD_DIR) + "/editor/";
    for (const char* n : names) {
        std::error_code ec;
        fs::copy_file(from + n, dir + "/" + n, fs::copy_options::overwrite_existing, ec);
    }
}

// With ZEP_E2E_RECORD=FOLDER every run is kept, to be replayed by another
// build of the editor (the Windows one under Wine): FOLDER/NNNN-TEST holds
// before/ (the run's folder as the editor found it, the script as .script),
// after/ (as it left it, the recovery state left out), its arguments (one
// a line) and its exit status.
static void record_run(const std::string& dir, const std::vector<std::string>& args, const zep_run_result* r) {
    static int runs = 0;
    static std::string kept;
    const char* folder = getenv("ZEP_E2E_RECORD");
    if (!folder || !*folder) return;
    if (!r) {
        const auto* t = ::testing::UnitTest::GetInstance()->current_test_info();
        char number[16];
        snprintf(number, sizeof number, "%04d-", runs++);
        kept = std::string(folder) + "/" + number + (t ? std::string(t->test_suite_name()) + "." + t->name() : "run");
        fs::remove_all(kept);
        fs::create_directories(kept);
        std::ofstream list(kept + "/args");
        for (const std::string& a : args) list << a << "\n";
    }
    const std::string to = kept + (r ? "/after" : "/before");
    fs::create_directories(to);
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename() != ".state") fs::copy(e.path(), to + "/" + e.path().filename().string(), fs::copy_options::recursive);
    if (r) std::ofstream(kept + "/status") << r->status << "\n";
}

zep_run_result zep_test_run_editor(const std::string& dir, const std::string& script, bool stage,
                                   const std::vector<std::string>& args) {
    if (stage) zep_test_stage_resources(dir);
    std::string sp = dir + "/.script";
    std::ofstream(sp) << script;
    record_run(dir, args, nullptr);
    // The recovery file goes to the test's own directory, never the user's.
    std::vector<std::string> argv = {zep_test_binary("zepsprite")};
    argv.insert(argv.end(), args.begin(), args.end());
    zep_run_result r = zep_test_run(dir, argv, {"ZEP_HOST=headless", "ZEP_SCRIPT=" + sp, "XDG_STATE_HOME=" + dir + "/.state"});
    unlink(sp.c_str());
    record_run(dir, args, &r);
    return r;
}

std::vector<unsigned char> zep_test_read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

void zep_test_write(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}
