// Finds the editor's resource files: the start-up directory, then the
// directory the executable lives in, then the installed place beside it
// (share/zepsprite under the prefix of bin).
#include "editor/sprres.h"

#include "editor/sprmain.h"
#include "toolkit/os/os.h"

static bool readable(const std::string& path) { return os_readable(path.c_str()); }

std::string resourcepath(const char* name) {
    std::string here = origpath[0] ? std::string(origpath) + "/" + name : std::string(name);
    if (readable(here)) return here;
    std::string dir = os_exe_dir();
    if (!dir.empty()) {
        std::string there = dir + "/" + name;
        if (readable(there)) return there;
        // Installed: the program in PREFIX/bin, its resources in PREFIX/share/zepsprite.
        std::string installed = dir + "/../share/zepsprite/" + name;
        if (readable(installed)) return installed;
    }
    return name;
}
