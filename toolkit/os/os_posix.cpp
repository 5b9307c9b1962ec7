// The OS seam on POSIX systems (Linux, the browser's emulation, macOS).
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "toolkit/os/os.h"

// ---------------------------------------------------------------- what a name is

static os_kind kind_of(mode_t mode) {
    if (S_ISREG(mode)) return OS_REGULAR;
    if (S_ISDIR(mode)) return OS_DIRECTORY;
    if (S_ISFIFO(mode)) return OS_FIFO;
    if (S_ISSOCK(mode)) return OS_SOCKET;
    if (S_ISCHR(mode)) return OS_CHARDEV;
    if (S_ISBLK(mode)) return OS_BLOCKDEV;
    if (S_ISLNK(mode)) return OS_LINK;
    return OS_OTHER;
}

static void fill(const struct stat& st, os_info* info) {
    info->kind = kind_of(st.st_mode);
    info->size = uint64_t(st.st_size);
    info->mode = uint32_t(st.st_mode & 07777);
    info->mine = st.st_uid == geteuid();
    info->dev = uint64_t(st.st_dev);
    info->ino = uint64_t(st.st_ino);
#ifdef __APPLE__
    info->mtime_ns = int64_t(st.st_mtimespec.tv_sec) * 1000000000 + st.st_mtimespec.tv_nsec;
#else
    info->mtime_ns = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
#endif
}

int os_stat(const char* name, os_info* info, bool follow) {
    *info = os_info{};
    struct stat st;
    if ((follow ? stat(name, &st) : lstat(name, &st)) != 0) return -1;
    fill(st, info);
    return 0;
}

int os_fstat(int fd, os_info* info) {
    *info = os_info{};
    struct stat st;
    if (fstat(fd, &st) != 0) return -1;
    fill(st, info);
    return 0;
}

bool os_readable(const char* name) { return access(name, R_OK) == 0; }

bool os_enterable(const char* dir) { return access(dir, R_OK | X_OK) == 0; }

static std::string dir_of(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string os_link_target(const char* name) {
    std::string path = name;
    for (int hops = 0; hops < 40; hops++) {
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        char buf[PATH_MAX];
        ssize_t n = readlink(path.c_str(), buf, sizeof buf - 1);
        if (n <= 0) return path;
        buf[n] = 0;
        path = buf[0] == '/' ? std::string(buf) : dir_of(path) + "/" + buf;
    }
    return path;  // a loop: what is done with it fails with ELOOP
}

std::string os_resolve_target(const char* name, bool* created) {
    *created = false;
#ifdef __linux__
    // Opened, not looked at: the kernel follows the links by its own rules,
    // and the descriptor then names what it reached.
    auto path_of = [](int fd) {
        char self[64], buf[PATH_MAX];
        snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
        const ssize_t n = readlink(self, buf, sizeof buf - 1);
        close(fd);
        return n > 0 && buf[0] == '/' ? std::string(buf, size_t(n)) : std::string();
    };
    int fd = open(name, O_PATH | O_CLOEXEC);
    if (fd >= 0) {
        const std::string path = path_of(fd);
        return path.empty() ? os_link_target(name) : path;
    }
    struct stat st;
    if (errno != ENOENT || lstat(name, &st) != 0 || !S_ISLNK(st.st_mode)) return name;
    // A link to a missing file: the file is made through the link, so the
    // kernel's rules apply to it as well.
    fd = open(name, O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) return name;
    *created = true;
    const std::string path = path_of(fd);
    return path.empty() ? os_link_target(name) : path;
#else
    return os_link_target(name);
#endif
}

// ---------------------------------------------------------------- reading and writing

static int refused(const char** why, const char* text, int err) {
    if (why) *why = text;
    errno = err;
    return -1;
}

// Clears O_NONBLOCK again once the open no longer can wait.
static void blocking(int fd) {
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}

// Opens without waiting and judges what was opened on the descriptor, so
// nothing can be swapped in between a check and the open: a file of the
// kind wanted is kept (blocking again), anything else refused.
static int open_judged(const char* name, int flags, os_kind want, const char** why) {
    int fd = open(name, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int e = errno;
        return refused(why, e == ENXIO ? "is a socket" : strerror(e), e);
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        const int e = errno;
        close(fd);
        return refused(why, strerror(e), e);
    }
    if (kind_of(st.st_mode) != want) {
        close(fd);
        return refused(why, os_kind_refused(kind_of(st.st_mode)), S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    }
    blocking(fd);
    return fd;
}

int os_open_input(const char* name, const char** why) {
    if (!name || !*name) return refused(why, strerror(ENOENT), ENOENT);
    // O_NONBLOCK: opening a FIFO must not wait for a writer.
    return open_judged(name, O_RDONLY, OS_REGULAR, why);
}

int os_open_device(const char* name, const char** why) { return open_judged(name, O_WRONLY, OS_CHARDEV, why); }

FILE* os_fopen_output(const char* name) {
    // O_NONBLOCK: opening a FIFO must not wait for a reader; the type is
    // judged on the descriptor before anything is emptied.
    int fd = open(name, O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    struct stat st;
    if (fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISCHR(st.st_mode)) ||
        (S_ISREG(st.st_mode) && ftruncate(fd, 0) != 0)) {
        close(fd);
        errno = EINVAL;
        return nullptr;
    }
    blocking(fd);
    return os_fdopen(fd, "wb");
}

FILE* os_fdopen(int fd, const char* mode) {
    FILE* f = fdopen(fd, mode);
    if (!f) {
        const int e = errno;
        close(fd);
        errno = e;
    }
    return f;
}

long long os_read(int fd, void* p, size_t size) {
    uint8_t* to = static_cast<uint8_t*>(p);
    size_t done = 0;
    while (done < size) {
        ssize_t r = read(fd, to + done, size - done);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return -1;
        if (r == 0) break;
        done += size_t(r);
    }
    return (long long)done;
}

long long os_write(int fd, const void* p, size_t size) {
    for (;;) {
        ssize_t w = write(fd, p, size);
        if (w < 0 && errno == EINTR) continue;
        return w;
    }
}

int os_sync(int fd) { return fsync(fd); }

int os_close(int fd) { return close(fd); }

// ---------------------------------------------------------------- the safe write's steps

uint32_t os_new_file_mode() {
    mode_t mask = umask(0);
    umask(mask);
    return uint32_t(0666 & ~mask);
}

int os_create_temp(std::string& name, uint32_t mode) {
    int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) (void)fchmod(fd, mode_t(mode));
    return fd;
}

int os_replace(const char* from, const char* to) { return rename(from, to); }

int os_remove(const char* name) { return unlink(name); }

int os_make_dir(const char* name, uint32_t mode) { return mkdir(name, mode_t(mode)); }

// ---------------------------------------------------------------- many writes into one directory

int os_dir_open(const char* dir) { return open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC); }

void os_dir_close(int dir) {
    if (dir >= 0) close(dir);
}

int os_dir_stat(int dir, const char* leaf, os_info* info) {
    *info = os_info{};
    struct stat st;
    if (fstatat(dir, leaf, &st, AT_SYMLINK_NOFOLLOW) != 0) return -1;
    fill(st, info);
    return 0;
}

// base + ".tmp-" and six letters or digits, a different one at each call.
static std::string temp_leaf(const char* base) {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local uint64_t seed = 0;
    if (!seed) {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        seed = (uint64_t(now.tv_sec) * 1000000000 + uint64_t(now.tv_nsec)) ^ (uint64_t(getpid()) << 32) ^
               uint64_t(uintptr_t(&seed));
    }
    std::string tmp = os_temp_stem(base) + ".tmp-";
    for (int i = 0; i < 6; i++) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        tmp += letters[(seed >> 33) % 62];
    }
    return tmp;
}

int os_dir_create(int dir, const char* base, uint32_t mode, bool unnamed, std::string& tmp) {
    tmp.clear();
    int fd = -1;
    if (unnamed) {
#ifdef O_TMPFILE
        fd = openat(dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
#else
        errno = EOPNOTSUPP;
#endif
    } else {
        for (int attempt = 0; attempt < 100 && fd < 0; attempt++) {
            tmp = temp_leaf(base);
            fd = openat(dir, tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd < 0 && errno != EEXIST) break;
        }
        if (fd < 0) tmp.clear();
    }
    if (fd >= 0) (void)fchmod(fd, mode_t(mode));
    return fd;
}

int os_dir_name(int dir, int fd, const char* leaf) {
    char self[64];
    snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    return linkat(AT_FDCWD, self, dir, leaf, AT_SYMLINK_FOLLOW);
}

int os_dir_name_temp(int dir, int fd, const char* base, std::string& tmp) {
    for (int attempt = 0; attempt < 100; attempt++) {
        tmp = temp_leaf(base);
        if (os_dir_name(dir, fd, tmp.c_str()) == 0) return 0;
        if (errno != EEXIST) break;
    }
    tmp.clear();
    return -1;
}

int os_dir_replace(int dir, const char* from, const char* to) { return renameat(dir, from, dir, to); }

int os_dir_remove(int dir, const char* leaf) { return unlinkat(dir, leaf, 0); }


// ---------------------------------------------------------------- directories and places

int os_list_dir(const char* dir, std::vector<std::string>& names) {
    names.clear();
    DIR* d = opendir(dir);
    if (!d) return -1;
    while (dirent* e = readdir(d)) names.push_back(e->d_name);
    closedir(d);
    return 0;
}

std::string os_getcwd() {
    char* cwd = getcwd(nullptr, 0);
    std::string out = cwd ? cwd : "";
    free(cwd);
    return out;
}

int os_chdir(const char* dir) { return chdir(dir); }

std::string os_exe_dir() {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "";
    buf[n] = '\0';
    std::string p(buf);
    size_t slash = p.rfind('/');
    return slash == std::string::npos ? "" : p.substr(0, slash);
}

static bool is_dir(const std::string& p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Mount points under the usual places for removable and extra volumes.
static void add_mounted(std::vector<os_root>& out) {
    FILE* f = fopen("/proc/mounts", "r");
    if (!f) return;
    char dev[512], dir[512];
    while (fscanf(f, "%511s %511s %*s %*s %*d %*d", dev, dir) == 2) {
        std::string d = dir;
        if (d.rfind("/media/", 0) && d.rfind("/mnt/", 0) && d.rfind("/run/media/", 0)) continue;
        bool dup = false;
        for (auto& x : out) dup |= x.path == d;
        if (!dup && is_dir(d)) {
            size_t slash = d.find_last_of('/');
            out.push_back({d.substr(slash + 1), d});
        }
    }
    fclose(f);
}

std::vector<os_root> os_roots(bool volumes) {
    std::vector<os_root> out;
    out.push_back({"/", "/"});
    const char* home = getenv("HOME");
    if (home && *home && strcmp(home, "/") && is_dir(home)) out.push_back({"~", home});
    if (volumes) add_mounted(out);
    return out;
}

std::string os_state_dir(std::string& why) {
    if (const char* x = getenv("XDG_STATE_HOME"); x && *x == '/') return std::string(x) + "/zepsprite";
    if (const char* home = getenv("HOME"); home && *home == '/') return std::string(home) + "/.local/state/zepsprite";
    why = "neither XDG_STATE_HOME nor HOME names a directory";
    return "";
}

// ---------------------------------------------------------------- a private directory

// Makes each missing directory of the path with mode 0700.
static bool make_dirs(const std::string& dir, std::string& why) {
    for (size_t at = 1; at <= dir.size(); at++) {
        if (at != dir.size() && dir[at] != '/') continue;
        std::string part = dir.substr(0, at);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            why = "cannot make " + part + ": " + strerror(errno);
            return false;
        }
    }
    return true;
}

// Opens the directory itself (never through a link) and checks on the
// descriptor that it is the user's own and writable by no one else.
static int open_private(const std::string& dir, std::string& why) {
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        why = dir + (errno == ELOOP || errno == ENOTDIR ? ": not a directory (a link or a file)" : ": " + std::string(strerror(errno)));
        return -1;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode)) {
        why = dir + ": not a directory";
    } else if (st.st_uid != geteuid()) {
        why = dir + ": belongs to another user";
    } else if (st.st_mode & 022) {
        why = dir + ": others may write in it";
    } else {
        return fd;
    }
    close(fd);
    return -1;
}

std::string os_private_dir(const std::string& dir, bool create) {
    std::string why;
    if (create && !make_dirs(dir, why)) return why;
    int fd = open_private(dir, why);
    if (fd >= 0) close(fd);
    return why;
}

std::string os_private_write(const std::string& dir, const char* name, const void* bytes, size_t size) {
    const uint8_t* data = static_cast<const uint8_t*>(bytes);
    std::string why;
    const int dfd = open_private(dir, why);
    if (dfd < 0) return why;
    // Leftovers of a write that was cut short go first.
    if (DIR* d = fdopendir(dup(dfd))) {
        while (dirent* e = readdir(d))
            if (os_is_temporary(name, e->d_name)) unlinkat(dfd, e->d_name, 0);
        closedir(d);
    }
    // A fresh name that nothing can have been planted at: O_EXCL refuses
    // an existing entry and O_NOFOLLOW a link.
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string tmp;
    int fd = -1;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    uint64_t seed = (uint64_t(now.tv_sec) * 1000000 + uint64_t(now.tv_nsec) / 1000) ^ (uint64_t(getpid()) << 32) ^
                    uint64_t(uintptr_t(&tmp));
    for (int attempt = 0; attempt < 100 && fd < 0; attempt++) {
        tmp = os_temp_stem(name) + ".tmp-";
        for (int i = 0; i < 6; i++) {
            seed = seed * 6364136223846793005ull + 1442695040888963407ull;
            tmp += letters[(seed >> 33) % 62];
        }
        fd = openat(dfd, tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        why = std::string("cannot create a file in the state directory: ") + strerror(errno);
        close(dfd);
        return why;
    }
    size_t done = 0;
    while (done < size) {
        ssize_t w = write(fd, data + done, size - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            why = strerror(w == 0 ? ENOSPC : errno);
            break;
        }
        done += size_t(w);
    }
    if (why.empty() && fsync(fd) != 0) why = strerror(errno);
    if (close(fd) != 0 && why.empty()) why = strerror(errno);
    // rename replaces whatever entry name is, a link included, without
    // following it.
    if (why.empty() && renameat(dfd, tmp.c_str(), dfd, name) != 0) why = strerror(errno);
    if (!why.empty()) unlinkat(dfd, tmp.c_str(), 0);
    else fsync(dfd);
    close(dfd);
    return why;
}

bool os_private_read(const std::string& dir, const char* name, std::string& data, size_t limit) {
    data.clear();
    std::string why;
    const int dfd = open_private(dir, why);
    if (dfd < 0) return false;
    int fd = openat(dfd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    close(dfd);
    if (fd < 0) return false;
    struct stat st;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() && uint64_t(st.st_size) <= limit;
    if (ok) {
        data.resize(size_t(st.st_size));
        size_t done = 0;
        while (ok && done < data.size()) {
            ssize_t r = read(fd, &data[done], data.size() - done);
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) ok = false;
            else done += size_t(r);
        }
    }
    close(fd);
    if (!ok) data.clear();
    return ok;
}

void os_private_remove(const std::string& dir, const char* name) {
    std::string why;
    const int dfd = open_private(dir, why);
    if (dfd < 0) return;
    unlinkat(dfd, name, 0);
    close(dfd);
}

int os_private_lock(const std::string& dir, const char* name, bool create_new) {
    std::string why;
    const int dfd = open_private(dir, why);
    if (dfd < 0) return -1;
    int fd = -1, err = 0;
    for (int attempt = 0; attempt < 8; attempt++) {
        fd = openat(dfd, name, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | (create_new ? O_EXCL : 0), 0600);
        if (fd < 0) {
            err = errno;
            break;
        }
        // A name just made is locked waiting: only a look at whether its
        // owner is gone can hold it, for a moment.
        if (flock(fd, create_new ? LOCK_EX : LOCK_EX | LOCK_NB) != 0) {
            err = errno == EWOULDBLOCK ? EWOULDBLOCK : errno;
            close(fd);
            fd = -1;
            break;
        }
        // The lock counts only while the name still leads to the locked
        // file: one whose owner was found gone may have been removed
        // between the open and the lock.
        struct stat held, named;
        if (fstat(fd, &held) == 0 && fstatat(dfd, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino)
            break;
        close(fd);
        fd = -1;
        err = create_new ? EEXIST : EWOULDBLOCK;
        if (create_new) break;
    }
    close(dfd);
    if (fd < 0) errno = err;
    return fd;
}

void os_private_unlock(int handle) {
    if (handle >= 0) close(handle);
}

uint64_t os_process_clock() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return (uint64_t(now.tv_sec) * 1000000000ull + uint64_t(now.tv_nsec)) ^ (uint64_t(getpid()) << 40);
}

// ---------------------------------------------------------------- processes and the machine

std::vector<std::string> os_program_start(int argc, char** argv) {
#ifdef __EMSCRIPTEN__
    // The browser's runtime starts with every permission masked: files the
    // program made would have no permissions at all and could not be read.
    umask(022);
#endif
    return std::vector<std::string>(argv, argv + argc);
}

static void child_ended(int) {}

int os_run_shell(bool (*ending)()) {
    const char* shell = getenv("COMSPEC");
    if (!shell || !*shell) shell = getenv("SHELL");
    if (!shell || !*shell) shell = "/bin/sh";
    fflush(stdout);
    // A close-on-exec pipe carries the errno of a start that failed; a
    // started interpreter closes it without a word.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return -1;
    // The interpreter gets a process group of its own (the terminal's
    // foreground while it runs, when the program had it), so that it and
    // what it starts can be told to end together.  Termination requests
    // and the child's end are held back outside the wait below, so none
    // can come between a look at them and the wait.
    const bool terminal = isatty(STDIN_FILENO) && tcgetpgrp(STDIN_FILENO) == getpgrp();
    sigset_t held, before;
    sigemptyset(&held);
    for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGCHLD, SIGTTOU}) sigaddset(&held, sig);
    struct sigaction on_child {}, child_before {};
    on_child.sa_handler = child_ended;
    sigemptyset(&on_child.sa_mask);
    sigaction(SIGCHLD, &on_child, &child_before);
    sigprocmask(SIG_BLOCK, &held, &before);
    auto put_back = [&] {
        sigprocmask(SIG_SETMASK, &before, nullptr);
        sigaction(SIGCHLD, &child_before, nullptr);
    };
    pid_t pid = fork();
    if (pid < 0) {
        const int e = errno;
        close(report[0]);
        close(report[1]);
        put_back();
        errno = e;
        return -1;
    }
    if (pid == 0) {
        close(report[0]);
        setpgid(0, 0);
        if (terminal) tcsetpgrp(STDIN_FILENO, getpid());  // SIGTTOU is held here
        signal(SIGCHLD, SIG_DFL);
        sigprocmask(SIG_SETMASK, &before, nullptr);
        // The interpreter runs on the terminal the program was started from.
        execlp(shell, shell, static_cast<char*>(nullptr));
        const int e = errno;
        (void)!write(report[1], &e, sizeof e);
        _exit(127);
    }
    setpgid(pid, pid);
    if (terminal) tcsetpgrp(STDIN_FILENO, pid);
    close(report[1]);
    int failed = 0;
    ssize_t got;
    do got = read(report[0], &failed, sizeof failed);
    while (got < 0 && errno == EINTR);
    close(report[0]);
    int status = 0;
    bool ended = false, lost = false;
    sigset_t waiting = before;
    for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGCHLD}) sigdelset(&waiting, sig);
    for (;;) {
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) break;
        if (r < 0 && errno != EINTR) {
            lost = true;
            break;
        }
        if (ending && ending()) {
            // Interactive interpreters ignore SIGTERM but not SIGHUP; a
            // stopped one takes neither until it goes on.
            kill(-pid, SIGHUP);
            kill(-pid, SIGTERM);
            kill(-pid, SIGCONT);
            ended = true;
            break;
        }
        // Sleeps until a signal comes: the child's end or a request.
        pselect(0, nullptr, nullptr, nullptr, nullptr, &waiting);
    }
    if (terminal) tcsetpgrp(STDIN_FILENO, getpgrp());
    put_back();
    if (ended) {
        waitpid(pid, &status, WNOHANG);
        errno = EINTR;
        return -1;
    }
    if (lost) return -1;
    if (got == ssize_t(sizeof failed)) {
        errno = failed;
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int os_cores() {
    long cores = sysconf(_SC_NPROCESSORS_ONLN);
    return cores < 1 ? 1 : int(cores);
}

void os_catch_termination(void (*handler)(int)) {
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
}

uint64_t os_free_memory() {
    long pages = sysconf(_SC_AVPHYS_PAGES), size = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || size <= 0) return 0;
    return uint64_t(pages) * uint64_t(size);
}

void os_prefer_huge_pages(void* p, size_t n) {
#ifdef MADV_HUGEPAGE
    constexpr uintptr_t HUGE = uintptr_t(2) << 20;
    if (!p || n < 2 * HUGE) return;
    const uintptr_t from = (uintptr_t(p) + HUGE - 1) & ~(HUGE - 1);
    const uintptr_t to = (uintptr_t(p) + n) & ~(HUGE - 1);
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
    (void)p;
    (void)n;
#endif
}
