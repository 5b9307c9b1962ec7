// The OS seam on Windows.  Names arrive as UTF-8 and become wide strings at
// the calls; names handed back use '/' between parts, which every call
// here takes as well as '\'.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "toolkit/os/os.h"

// ---------------------------------------------------------------- names and errors

static std::wstring wide(const char* s) {
    if (!s || !*s) return L"";
    const int n = MultiByteToWideChar(CP_UTF8, 0, s, -1, nullptr, 0);
    if (n <= 0) return L"";
    std::wstring w(size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s, -1, w.data(), n);
    w.resize(size_t(n - 1));
    return w;
}

static std::wstring wide(const std::string& s) { return wide(s.c_str()); }

// UTF-8 with '/' between the parts.
static std::string narrow(const wchar_t* w) {
    if (!w || !*w) return "";
    const int n = WideCharToMultiByte(CP_UTF8, 0, w, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return "";
    std::string s(size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w, -1, s.data(), n, nullptr, nullptr);
    s.resize(size_t(n - 1));
    for (char& c : s)
        if (c == '\\') c = '/';
    return s;
}

// Sets errno from the last system error; returns -1 for the callers' sake.
static int fail_errno() {
    switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_INVALID_NAME: errno = ENOENT; break;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT: errno = EACCES; break;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: errno = EEXIST; break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: errno = ENOSPC; break;
    case ERROR_FILENAME_EXCED_RANGE: errno = ENAMETOOLONG; break;
    case ERROR_DIRECTORY: errno = ENOTDIR; break;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: errno = ENOMEM; break;
    case ERROR_DIR_NOT_EMPTY: errno = ENOTEMPTY; break;
    default: errno = EIO; break;
    }
    return -1;
}

// ---------------------------------------------------------------- what a name is

static int64_t filetime_ns(const FILETIME& t) {
    return int64_t((uint64_t(t.dwHighDateTime) << 32 | t.dwLowDateTime) * 100);
}

// Facts from an open handle: the kind by the handle's type, identity by
// volume and file index.
static int fill_from_handle(HANDLE h, os_info* info) {
    switch (GetFileType(h)) {
    case FILE_TYPE_CHAR: info->kind = OS_CHARDEV; info->mode = 0666; info->mine = true; return 0;
    case FILE_TYPE_PIPE: info->kind = OS_FIFO; info->mode = 0666; info->mine = true; return 0;
    case FILE_TYPE_DISK: break;
    default: info->kind = OS_OTHER; return 0;
    }
    BY_HANDLE_FILE_INFORMATION fi;
    if (!GetFileInformationByHandle(h, &fi)) return fail_errno();
    const DWORD a = fi.dwFileAttributes;
    info->kind = a & FILE_ATTRIBUTE_DIRECTORY ? OS_DIRECTORY : OS_REGULAR;
    info->size = uint64_t(fi.nFileSizeHigh) << 32 | fi.nFileSizeLow;
    info->mode = a & FILE_ATTRIBUTE_READONLY ? 0444 : 0666;
    info->mine = true;
    info->dev = fi.dwVolumeSerialNumber;
    info->ino = uint64_t(fi.nFileIndexHigh) << 32 | fi.nFileIndexLow;
    info->mtime_ns = filetime_ns(fi.ftLastWriteTime);
    return 0;
}

int os_stat(const char* name, os_info* info, bool follow) {
    *info = os_info{};
    const std::wstring w = wide(name);
    if (w.empty()) {
        errno = ENOENT;
        return -1;
    }
    if (!follow) {
        const DWORD a = GetFileAttributesW(w.c_str());
        if (a == INVALID_FILE_ATTRIBUTES) return fail_errno();
        if (a & FILE_ATTRIBUTE_REPARSE_POINT) {
            info->kind = OS_LINK;
            info->mine = true;
            return 0;
        }
    }
    // No access asked for: this opens files others hold open, directories
    // (with backup semantics) and devices alike.
    HANDLE h = CreateFileW(w.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return fail_errno();
    const int r = fill_from_handle(h, info);
    CloseHandle(h);
    return r;
}

int os_fstat(int fd, os_info* info) {
    *info = os_info{};
    HANDLE h = HANDLE(_get_osfhandle(fd));
    if (h == INVALID_HANDLE_VALUE) {
        errno = EBADF;
        return -1;
    }
    return fill_from_handle(h, info);
}

bool os_readable(const char* name) { return _waccess(wide(name).c_str(), 4) == 0; }

bool os_enterable(const char* dir) {
    os_info st;
    return os_stat(dir, &st) == 0 && st.kind == OS_DIRECTORY;
}

// Links are rare on Windows and need rights to make; a name is written as
// it is.
std::string os_link_target(const char* name) { return name; }

std::string os_resolve_target(const char* name, bool* created) {
    *created = false;
    return name;
}

// ---------------------------------------------------------------- reading and writing

static int refused(const char** why, const char* text, int err) {
    if (why) *why = text;
    errno = err;
    return -1;
}

// Opens name and judges the handle: a file of the kind wanted becomes a
// descriptor, anything else is refused.  Opening a pipe never waits here.
static int open_judged(const char* name, DWORD access, DWORD disposition, os_kind want, const char** why, int flags) {
    const std::wstring w = wide(name);
    if (w.empty()) return refused(why, strerror(ENOENT), ENOENT);
    const DWORD a = GetFileAttributesW(w.c_str());
    if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY))
        return refused(why, os_kind_refused(OS_DIRECTORY), EISDIR);
    HANDLE h = CreateFileW(w.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        fail_errno();
        return refused(why, strerror(errno), errno);
    }
    os_info info;
    if (fill_from_handle(h, &info) != 0) {
        const int e = errno;
        CloseHandle(h);
        return refused(why, strerror(e), e);
    }
    const bool output_file = want == OS_OTHER;  // a stream written in place
    if (output_file ? !(info.kind == OS_REGULAR || info.kind == OS_CHARDEV) : info.kind != want) {
        CloseHandle(h);
        return refused(why, os_kind_refused(info.kind), EINVAL);
    }
    if (output_file && info.kind == OS_REGULAR && !SetEndOfFile(h)) {
        fail_errno();
        const int e = errno;
        CloseHandle(h);
        return refused(why, strerror(e), e);
    }
    const int fd = _open_osfhandle(intptr_t(h), flags | _O_BINARY | _O_NOINHERIT);
    if (fd < 0) {
        CloseHandle(h);
        return refused(why, strerror(EMFILE), EMFILE);
    }
    return fd;
}

int os_open_input(const char* name, const char** why) {
    return open_judged(name, GENERIC_READ, OPEN_EXISTING, OS_REGULAR, why, _O_RDONLY);
}

int os_open_device(const char* name, const char** why) {
    return open_judged(name, GENERIC_WRITE, OPEN_EXISTING, OS_CHARDEV, why, _O_WRONLY);
}

FILE* os_fopen_output(const char* name) {
    const int fd = open_judged(name, GENERIC_WRITE, OPEN_ALWAYS, OS_OTHER, nullptr, _O_WRONLY);
    return fd < 0 ? nullptr : os_fdopen(fd, "wb");
}

FILE* os_fdopen(int fd, const char* mode) {
    FILE* f = _fdopen(fd, mode);
    if (!f) {
        const int e = errno;
        _close(fd);
        errno = e;
    }
    return f;
}

long long os_read(int fd, void* p, size_t size) {
    uint8_t* to = static_cast<uint8_t*>(p);
    size_t done = 0;
    while (done < size) {
        const size_t n = size - done > 0x40000000u ? 0x40000000u : size - done;
        const int r = _read(fd, to + done, unsigned(n));
        if (r < 0) return -1;
        if (r == 0) break;
        done += size_t(r);
    }
    return (long long)done;
}

long long os_write(int fd, const void* p, size_t size) {
    const size_t n = size > 0x40000000u ? 0x40000000u : size;
    return _write(fd, p, unsigned(n));
}

int os_sync(int fd) { return _commit(fd); }

int os_close(int fd) { return _close(fd); }

// ---------------------------------------------------------------- the safe write's steps

uint32_t os_new_file_mode() { return 0666; }

// Letters from a small generator of each thread, seeded by the clock, the
// process and the thread.
static thread_local uint64_t name_seed = 0;
static char next_letter() {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    if (!name_seed) {
        LARGE_INTEGER t;
        QueryPerformanceCounter(&t);
        name_seed = (uint64_t(t.QuadPart) ^ (uint64_t(GetCurrentProcessId()) << 32) ^
                     (uint64_t(GetCurrentThreadId()) << 16)) | 1;
    }
    name_seed = name_seed * 6364136223846793005ull + 1442695040888963407ull;
    return letters[(name_seed >> 33) % 62];
}

// Creates a fresh file under name with its last six characters replaced:
// the handle, or INVALID_HANDLE_VALUE.
static HANDLE create_fresh(std::string& name) {
    for (int attempt = 0; attempt < 100; attempt++) {
        for (size_t i = name.size() - 6; i < name.size(); i++) name[i] = next_letter();
        HANDLE h = CreateFileW(wide(name).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                               CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return h;
    }
    return INVALID_HANDLE_VALUE;
}

int os_create_temp(std::string& name, uint32_t) {
    if (name.size() < 6) {
        errno = EINVAL;
        return -1;
    }
    HANDLE h = create_fresh(name);
    if (h == INVALID_HANDLE_VALUE) return fail_errno();
    const int fd = _open_osfhandle(intptr_t(h), _O_WRONLY | _O_BINARY | _O_NOINHERIT);
    if (fd < 0) CloseHandle(h);
    return fd;
}

int os_replace(const char* from, const char* to) {
    const std::wstring f = wide(from), t = wide(to);
    // MOVEFILE_REPLACE_EXISTING replaces the old file in one step on the
    // same volume; write-through keeps the rename once it is reported.
    if (MoveFileExW(f.c_str(), t.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
    // A target held open by another program without delete sharing: the
    // replacing call that keeps its attributes may still manage.
    if (ReplaceFileW(t.c_str(), f.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) return 0;
    return fail_errno();
}

int os_remove(const char* name) { return DeleteFileW(wide(name).c_str()) ? 0 : fail_errno(); }

int os_make_dir(const char* name, uint32_t) { return CreateDirectoryW(wide(name).c_str(), nullptr) ? 0 : fail_errno(); }

// ---------------------------------------------------------------- many writes into one directory

// There is no directory descriptor to resolve names from here: a handle is
// the directory's path, kept in a table that the batch's threads share.
static std::mutex dirs_lock;
static std::vector<std::string> dirs;

static bool dir_path(int dir, std::string& path) {
    std::lock_guard<std::mutex> hold(dirs_lock);
    if (dir < 0 || size_t(dir) >= dirs.size() || dirs[size_t(dir)].empty()) {
        errno = EBADF;
        return false;
    }
    path = dirs[size_t(dir)];
    return true;
}

static bool leaf_path(int dir, const char* leaf, std::string& path) {
    if (!dir_path(dir, path)) return false;
    path += "/";
    path += leaf;
    return true;
}

int os_dir_open(const char* dir) {
    os_info st;
    if (os_stat(dir, &st) != 0) return -1;
    if (st.kind != OS_DIRECTORY) {
        errno = ENOTDIR;
        return -1;
    }
    std::lock_guard<std::mutex> hold(dirs_lock);
    for (size_t i = 0; i < dirs.size(); i++)
        if (dirs[i].empty()) {
            dirs[i] = dir;
            return int(i);
        }
    dirs.push_back(dir);
    return int(dirs.size() - 1);
}

void os_dir_close(int dir) {
    std::lock_guard<std::mutex> hold(dirs_lock);
    if (dir >= 0 && size_t(dir) < dirs.size()) dirs[size_t(dir)].clear();
}

int os_dir_stat(int dir, const char* leaf, os_info* info) {
    std::string path;
    if (!leaf_path(dir, leaf, path)) return -1;
    return os_stat(path.c_str(), info, false);
}

int os_dir_create(int dir, const char* base, uint32_t mode, bool unnamed, std::string& tmp) {
    tmp.clear();
    if (unnamed) {
        errno = EOPNOTSUPP;  // files without a name are the Linux kernel's
        return -1;
    }
    std::string path;
    if (!dir_path(dir, path)) return -1;
    std::string leaf = std::string(base) + ".tmp-XXXXXX", full = path + "/" + leaf;
    const int fd = os_create_temp(full, mode);
    if (fd >= 0) tmp = full.substr(path.size() + 1);
    return fd;
}

int os_dir_name(int, int, const char*) {
    errno = EOPNOTSUPP;
    return -1;
}

int os_dir_name_temp(int, int, const char*, std::string& tmp) {
    tmp.clear();
    errno = EOPNOTSUPP;
    return -1;
}

int os_dir_replace(int dir, const char* from, const char* to) {
    std::string f, t;
    if (!leaf_path(dir, from, f) || !leaf_path(dir, to, t)) return -1;
    return os_replace(f.c_str(), t.c_str());
}

int os_dir_remove(int dir, const char* leaf) {
    std::string path;
    if (!leaf_path(dir, leaf, path)) return -1;
    return os_remove(path.c_str());
}

// ---------------------------------------------------------------- directories and places

int os_list_dir(const char* dir, std::vector<std::string>& names) {
    names.clear();
    std::wstring pattern = wide(dir);
    if (pattern.empty()) pattern = L".";
    if (pattern.back() != L'/' && pattern.back() != L'\\') pattern += L'\\';
    pattern += L'*';
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW(pattern.c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) {
        // An empty drive root lists nothing, but can be read.
        return GetLastError() == ERROR_FILE_NOT_FOUND ? 0 : fail_errno();
    }
    do {
        std::string n = narrow(fd.cFileName);
        names.push_back(n);
    } while (FindNextFileW(h, &fd));
    FindClose(h);
    return 0;
}

std::string os_getcwd() {
    const DWORD n = GetCurrentDirectoryW(0, nullptr);
    if (!n) return "";
    std::wstring w(n, L'\0');
    const DWORD got = GetCurrentDirectoryW(n, w.data());
    if (!got || got >= n) return "";
    w.resize(got);
    return narrow(w.c_str());
}

int os_chdir(const char* dir) { return SetCurrentDirectoryW(wide(dir).c_str()) ? 0 : fail_errno(); }

std::string os_exe_dir() {
    std::wstring w(32768, L'\0');
    const DWORD n = GetModuleFileNameW(nullptr, w.data(), DWORD(w.size()));
    if (!n || n >= w.size()) return "";
    w.resize(n);
    const std::string p = narrow(w.c_str());
    const size_t slash = p.rfind('/');
    return slash == std::string::npos ? "" : p.substr(0, slash);
}

// A drive's root with its letter; the system drive comes first, as the
// root does elsewhere.
std::vector<os_root> os_roots(bool volumes) {
    std::vector<os_root> out;
    wchar_t sys[MAX_PATH];
    const UINT n = GetSystemWindowsDirectoryW(sys, MAX_PATH);
    const wchar_t system_letter = n >= 2 && sys[1] == L':' ? wchar_t(towupper(sys[0])) : L'C';
    auto root = [](wchar_t letter) {
        std::string l(1, char(letter));
        return os_root{l + ":", l + ":/"};
    };
    const DWORD mask = GetLogicalDrives();
    if (mask & (1u << (system_letter - L'A'))) out.push_back(root(system_letter));
    std::wstring home;
    if (const wchar_t* h = _wgetenv(L"USERPROFILE"); h && *h) home = h;
    if (!home.empty()) {
        const DWORD a = GetFileAttributesW(home.c_str());
        if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY)) out.push_back({"~", narrow(home.c_str())});
    }
    if (volumes)
        for (wchar_t letter = L'A'; letter <= L'Z'; letter++)
            if ((mask & (1u << (letter - L'A'))) && letter != system_letter) out.push_back(root(letter));
    return out;
}

std::string os_state_dir(std::string& why) {
    // A portable copy keeps its state beside the program.
    const std::string exe = os_exe_dir();
    os_info st;
    if (!exe.empty() && os_stat((exe + "/portable").c_str(), &st) == 0 && st.kind == OS_REGULAR) return exe;
    const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
    if (local && *local) return narrow(local) + "/zepsprite";
    why = "LOCALAPPDATA names no folder";
    return "";
}

// ---------------------------------------------------------------- a private directory

// The user's own profile keeps others out; what is checked here is that
// the folder is a folder and no link to one elsewhere.
static std::string check_private(const std::string& dir) {
    const DWORD a = GetFileAttributesW(wide(dir).c_str());
    if (a == INVALID_FILE_ATTRIBUTES) {
        fail_errno();
        return dir + ": " + strerror(errno);
    }
    if (!(a & FILE_ATTRIBUTE_DIRECTORY) || (a & FILE_ATTRIBUTE_REPARSE_POINT))
        return dir + ": not a directory (a link or a file)";
    return "";
}

std::string os_private_dir(const std::string& dir, bool create) {
    if (create) {
        for (size_t at = 1; at <= dir.size(); at++) {
            if (at != dir.size() && dir[at] != '/' && dir[at] != '\\') continue;
            const std::string part = dir.substr(0, at);
            if (part.size() == 2 && part[1] == ':') continue;  // a drive letter
            if (!CreateDirectoryW(wide(part).c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
                fail_errno();
                return "cannot make " + part + ": " + strerror(errno);
            }
        }
    }
    return check_private(dir);
}

std::string os_private_write(const std::string& dir, const char* name, const void* bytes, size_t size) {
    std::string why = check_private(dir);
    if (!why.empty()) return why;
    // Leftovers of a write that was cut short go first.
    std::vector<std::string> names;
    if (os_list_dir(dir.c_str(), names) == 0)
        for (const std::string& n : names)
            if (os_is_temporary(name, n.c_str())) DeleteFileW(wide(dir + "/" + n).c_str());
    std::string tmp = dir + "/" + os_temp_stem(name) + ".tmp-XXXXXX";
    HANDLE h = create_fresh(tmp);
    if (h == INVALID_HANDLE_VALUE) {
        fail_errno();
        return std::string("cannot create a file in the state directory: ") + strerror(errno);
    }
    const uint8_t* data = static_cast<const uint8_t*>(bytes);
    size_t done = 0;
    while (done < size && why.empty()) {
        const DWORD n = size - done > 0x40000000u ? 0x40000000u : DWORD(size - done);
        DWORD wrote = 0;
        if (!WriteFile(h, data + done, n, &wrote, nullptr) || wrote == 0) {
            if (wrote == 0 && GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_DISK_FULL);
            fail_errno();
            why = strerror(errno);
        }
        done += wrote;
    }
    if (why.empty() && !FlushFileBuffers(h)) why = (fail_errno(), strerror(errno));
    if (!CloseHandle(h) && why.empty()) why = (fail_errno(), strerror(errno));
    // The rename replaces whatever entry name is, a link included.
    const std::wstring wt = wide(tmp), wn = wide(dir + "/" + name);
    if (why.empty() && !MoveFileExW(wt.c_str(), wn.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        why = (fail_errno(), strerror(errno));
    if (!why.empty()) DeleteFileW(wt.c_str());
    return why;
}

bool os_private_read(const std::string& dir, const char* name, std::string& data, size_t limit) {
    data.clear();
    if (!check_private(dir).empty()) return false;
    const std::wstring w = wide(dir + "/" + name);
    const DWORD a = GetFileAttributesW(w.c_str());
    if (a == INVALID_FILE_ATTRIBUTES || (a & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY))) return false;
    HANDLE h = CreateFileW(w.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size;
    bool ok = GetFileType(h) == FILE_TYPE_DISK && GetFileSizeEx(h, &size) && uint64_t(size.QuadPart) <= limit;
    if (ok) {
        data.resize(size_t(size.QuadPart));
        size_t done = 0;
        while (ok && done < data.size()) {
            DWORD got = 0;
            const DWORD n = data.size() - done > 0x40000000u ? 0x40000000u : DWORD(data.size() - done);
            ok = ReadFile(h, &data[done], n, &got, nullptr) && got > 0;
            done += got;
        }
    }
    CloseHandle(h);
    if (!ok) data.clear();
    return ok;
}

void os_private_remove(const std::string& dir, const char* name) { DeleteFileW(wide(dir + "/" + name).c_str()); }

int os_private_lock(const std::string& dir, const char* name, bool create_new) {
    if (!check_private(dir).empty()) return -1;
    HANDLE h = CreateFileW(wide(dir + "/" + name).c_str(), GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           create_new ? CREATE_NEW : OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD e = GetLastError();
        errno = e == ERROR_FILE_EXISTS ? EEXIST : e == ERROR_ACCESS_DENIED ? EWOULDBLOCK : EIO;
        return -1;
    }
    OVERLAPPED at;
    memset(&at, 0, sizeof at);
    if (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
        CloseHandle(h);
        errno = EWOULDBLOCK;
        return -1;
    }
    const int fd = _open_osfhandle(intptr_t(h), 0);
    if (fd < 0) CloseHandle(h);
    return fd;
}

void os_private_unlock(int handle) {
    if (handle >= 0) _close(handle);
}

uint64_t os_process_clock() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return uint64_t(now.QuadPart) ^ (uint64_t(GetCurrentProcessId()) << 40);
}

// ---------------------------------------------------------------- processes and the machine

std::vector<std::string> os_program_start(int argc, char** argv) {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    int n = 0;
    wchar_t** w = CommandLineToArgvW(GetCommandLineW(), &n);
    std::vector<std::string> args;
    if (!w) return std::vector<std::string>(argv, argv + argc);
    for (int i = 0; i < n; i++) {
        // The program's own name keeps its '\'; arguments are as typed.
        const int len = WideCharToMultiByte(CP_UTF8, 0, w[i], -1, nullptr, 0, nullptr, nullptr);
        std::string a(size_t(len > 0 ? len : 1), '\0');
        if (len > 0) WideCharToMultiByte(CP_UTF8, 0, w[i], -1, a.data(), len, nullptr, nullptr);
        a.resize(a.size() - 1);
        args.push_back(a);
    }
    LocalFree(w);
    return args;
}

int os_run_shell(bool (*ending)()) {
    std::wstring shell;
    if (const wchar_t* c = _wgetenv(L"COMSPEC"); c && *c) shell = c;
    else shell = L"cmd.exe";
    fflush(stdout);
    std::wstring line = L"\"" + shell + L"\"";
    STARTUPINFOW si;
    memset(&si, 0, sizeof si);
    si.cb = sizeof si;
    PROCESS_INFORMATION pi;
    // The interpreter shares the console the program was started from.
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi))
        return fail_errno();
    // A termination request ends the wait and the interpreter.
    while (WaitForSingleObject(pi.hProcess, 100) == WAIT_TIMEOUT)
        if (ending && ending()) {
            TerminateProcess(pi.hProcess, 1);
            CloseHandle(pi.hThread);
            CloseHandle(pi.hProcess);
            errno = EINTR;
            return -1;
        }
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return int(code & 0xFF);
}

int os_cores() {
    SYSTEM_INFO si;
    GetSystemInfo(&si);
    return si.dwNumberOfProcessors < 1 ? 1 : int(si.dwNumberOfProcessors);
}

static void (*termination_handler)(int) = nullptr;

// A console's close, log-off or shut-down: the handler is told, and the
// process is given a moment to keep its work before the system ends it.
static BOOL WINAPI console_event(DWORD type) {
    if (!termination_handler) return FALSE;
    termination_handler(SIGTERM);
    if (type == CTRL_CLOSE_EVENT || type == CTRL_LOGOFF_EVENT || type == CTRL_SHUTDOWN_EVENT) Sleep(4000);
    return TRUE;
}

void os_catch_termination(void (*handler)(int)) {
    termination_handler = handler;
    signal(SIGTERM, handler);
    signal(SIGINT, handler);
    SetConsoleCtrlHandler(console_event, TRUE);
}

uint64_t os_free_memory() {
    MEMORYSTATUSEX m;
    m.dwLength = sizeof m;
    return GlobalMemoryStatusEx(&m) ? uint64_t(m.ullAvailPhys) : 0;
}

void os_prefer_huge_pages(void*, size_t) {}
