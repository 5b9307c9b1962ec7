// Drives, directories and directory search over the host's file system.
#include "toolkit/device/dosdir.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "toolkit/os/os.h"
#include "toolkit/zep5.h"

ZEP_MODULE_ID("dosdir");

static bool is_dir(const std::string& p) {
    os_info st;
    return os_stat(p.c_str(), &st) == 0 && st.kind == OS_DIRECTORY;
}

std::vector<zep_drive> dos_drives() {
    std::vector<zep_drive> out;
    // ZEP_DRIVES (folders separated by ':') stands for the mounted volumes,
    // so that scripted runs list the same drives on every machine.
    const char* fixed = getenv("ZEP_DRIVES");
    for (os_root& r : os_roots(!fixed)) out.push_back({std::move(r.label), std::move(r.path)});
    for (const char* p = fixed; p && *p;) {
        const char* end = strchr(p, ':');
        std::string d(p, end ? size_t(end - p) : strlen(p));
        if (!d.empty() && is_dir(d)) out.push_back({d.substr(d.find_last_of(OS_SEPARATORS) + 1), d});
        p = end ? end + 1 : p + strlen(p);
    }
    return out;
}

unsigned dos_getdrive() {
    const std::string c = os_getcwd();
    if (c.empty()) return 1;
    auto drives = dos_drives();
    unsigned best = 1;
    size_t best_len = 0;
    for (unsigned i = 0; i < drives.size(); i++) {
        const std::string& p = drives[i].path;
        bool under = c == p || (c.rfind(p, 0) == 0 && (p.back() == '/' || c[p.size()] == '/'));
        if (under && p.size() > best_len) {
            best = i + 1;
            best_len = p.size();
        }
    }
    return best;
}

int dos_setdrive(unsigned drive) {
    auto drives = dos_drives();
    if (drive < 1 || drive > drives.size()) return -1;
    return os_chdir(drives[drive - 1].path.c_str()) == 0 ? 0 : -1;
}

bool dos_drive_exists(unsigned drive) {
    auto drives = dos_drives();
    return drive >= 1 && drive <= drives.size() && is_dir(drives[drive - 1].path);
}

static bool glob_match(const char* m, const char* n) {
    for (;;) {
        if (!*m) return !*n;
        if (*m == '*') {
            while (*m == '*') m++;
            if (!*m) return true;
            for (; *n; n++)
                if (glob_match(m, n)) return true;
            return glob_match(m, n);
        }
        if (!*n) return false;
        if (*m != '?' && tolower(static_cast<unsigned char>(*m)) != tolower(static_cast<unsigned char>(*n)))
            return false;
        m++;
        n++;
    }
}

bool dos_mask_match(const char* mask, const char* name) {
    if (glob_match(mask, name)) return true;
    // "NAME.*" also matches a name without an extension, as "*.*" matches all.
    size_t len = strlen(mask);
    if (len >= 2 && mask[len - 2] == '.' && mask[len - 1] == '*' && !strchr(name, '.')) {
        std::string stem(mask, len - 2);
        return glob_match(stem.c_str(), name);
    }
    return false;
}

static int fill_next(dos_find_t* f) {
    if (f->next >= f->pending.size()) return -1;
    f->name = f->pending[f->next].first;
    f->attrib = f->pending[f->next].second;
    f->size = f->sizes[f->next];
    f->next++;
    return 0;
}

int dos_findfirst(const char* mask, uint8_t attributes, dos_find_t* f) {
    f->pending.clear();
    f->sizes.clear();
    f->next = 0;
    std::string m = mask ? mask : "*";
    std::string dir = ".", pattern = m;
    size_t slash = m.find_last_of(OS_SEPARATORS);
    if (slash != std::string::npos) {
        dir = slash == 0 ? "/" : m.substr(0, slash);
        pattern = m.substr(slash + 1);
    }
    std::vector<std::string> names;
    if (os_list_dir(dir.c_str(), names) != 0) return -1;  // unreadable directories are skipped quietly
    for (const std::string& name : names) {
        if (name == ".") continue;
        if (name == ".." && dir == "/") continue;
        os_info st;
        std::string full = dir == "/" ? "/" + name : dir + "/" + name;
        if (os_stat(full.c_str(), &st) != 0) continue;
        bool sub = st.kind == OS_DIRECTORY;
        if (sub && !(attributes & DOS_A_SUBDIR)) continue;
        if (!sub && st.kind != OS_REGULAR) continue;
        if (name != ".." && !dos_mask_match(pattern.c_str(), name.c_str())) continue;
        f->pending.push_back({name, sub ? DOS_A_SUBDIR : uint8_t(0x20)});
        f->sizes.push_back(st.size > 0xFFFFFFFF ? 0xFFFFFFFFu : uint32_t(st.size));
    }
    return fill_next(f);
}

int dos_findnext(dos_find_t* f) { return fill_next(f); }
