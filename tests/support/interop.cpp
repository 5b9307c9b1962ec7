#include "tests/support/interop.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <map>

#include "tests/support/shots.h"

bool zep_interop_required() {
    const char* v = getenv("ZEP_REQUIRE_INTEROP");
    return v && !strcmp(v, "1");
}

bool zep_have_program(const std::string& program) {
    if (program.find('/') != std::string::npos) return access(program.c_str(), X_OK) == 0;
    const char* path = getenv("PATH");
    for (std::string rest = path ? path : ""; !rest.empty();) {
        const size_t colon = rest.find(':');
        const std::string dir = rest.substr(0, colon);
        if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
        rest = colon == std::string::npos ? "" : rest.substr(colon + 1);
    }
    return false;
}

bool zep_have_python_module(const std::string& module) {
    static std::map<std::string, bool> known;
    auto it = known.find(module);
    if (it != known.end()) return it->second;
    bool there = zep_have_program("/usr/bin/python3") &&
                 zep_test_run("/", {"/usr/bin/python3", "-c", "import " + module}).status == 0;
    known[module] = there;
    return there;
}
