// Finds the editor's resource files: the start-up directory, then the
// directory the executable lives in, then the installed place beside it
// (share/zepsprite under the prefix of bin).
#include "editor/sprres.h"

#include <unistd.h>

#include <climits>

#include "editor/sprmain.h"

static bool readable(const std::string& path) { return access(path.c_str(), R_OK) == 0; }

static std::string exedir() {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "";
    buf[n] = '\0';
    std::string p(buf);
    size_t slash = p.rfind('/');
    return slash == std::string::npos ? "" : p.substr(0, slash);
}

std::string resourcepath(const char* name) {
    std::string here = origpath[0] ? std::string(origpath) + "/" + name : std::string(name);
    if (readable(here)) return here;
    std::string dir = exedir();
    if (!dir.empty()) {
        std::string there = dir + "/" + name;
        if (readable(there)) return there;
        // Installed: the program in PREFIX/bin, its resources in PREFIX/share/zepsprite.
        std::string installed = dir + "/../share/zepsprite/" + name;
        if (readable(installed)) return installed;
    }
    return name;
}
