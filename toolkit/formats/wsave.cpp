// Whole-file reading and atomic whole-file writing.
#include "toolkit/formats/wsave.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "toolkit/zep5.h"

ZEP_MODULE_ID("wsave");

int zep_savefile_fail_write = 0;
static int write_calls = 0;
static thread_local const char* save_reason = "";

// Words for a file that is not a regular file.
static const char* kind_refused(mode_t mode) {
    if (S_ISFIFO(mode)) return "is a FIFO";
    if (S_ISSOCK(mode)) return "is a socket";
    if (S_ISDIR(mode)) return "is a directory";
    if (S_ISCHR(mode)) return "is a character device";
    if (S_ISBLK(mode)) return "is a block device";
    return "is not a regular file";
}

static int fail(const char** why, const char* text, int err) {
    if (why) *why = text;
    errno = err;
    return -1;
}

int zep_open_input(const char* name, const char** why) {
    if (!name || !*name) return fail(why, strerror(ENOENT), ENOENT);
    // O_NONBLOCK: opening a FIFO must not wait for a writer.  What was
    // opened is judged on the descriptor, so nothing can be swapped in
    // between a check and the open.
    int fd = open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int e = errno;
        return fail(why, e == ENXIO ? "is a socket" : strerror(e), e);
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        const int e = errno;
        close(fd);
        return fail(why, strerror(e), e);
    }
    if (!S_ISREG(st.st_mode)) {
        close(fd);
        return fail(why, kind_refused(st.st_mode), S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

FILE* zep_fopen_input(const char* name, const char* mode) {
    int fd = zep_open_input(name);
    if (fd < 0) return nullptr;
    FILE* f = fdopen(fd, mode);
    if (!f) {
        const int e = errno;
        close(fd);
        errno = e;
    }
    return f;
}

FILE* zep_fopen_output(const char* name) {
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
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    FILE* f = fdopen(fd, "wb");
    if (!f) close(fd);
    return f;
}

// Reads exactly size bytes (fewer only at the end of the file); the count,
// or -1 on a read error.
static ssize_t read_full(int fd, uint8_t* p, size_t size) {
    size_t done = 0;
    while (done < size) {
        ssize_t r = read(fd, p + done, size - done);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return -1;
        if (r == 0) break;
        done += size_t(r);
    }
    return ssize_t(done);
}

zep_file_bytes::~zep_file_bytes() { free(data); }

uint8_t* zep_file_bytes::release() {
    uint8_t* p = data;
    data = nullptr;
    size = 0;
    return p;
}

// Opens an input and takes its size, refusing one past limit: the
// descriptor, or -1 with the reason (the file is closed then).
static int open_sized(const char* name, size_t limit, size_t* size, const char** reason) {
    int fd = zep_open_input(name, reason);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0) *reason = strerror(errno);
    else if (uint64_t(st.st_size) > limit) {
        *reason = "file too large";
        errno = EFBIG;
    } else {
        *size = size_t(st.st_size);
        return fd;
    }
    close(fd);
    return -1;
}

int zep_readfile_bytes(const char* name, zep_file_bytes& bytes, size_t limit, size_t spare, const char** why) {
    free(bytes.release());
    const char* reason = nullptr;
    size_t size = 0;
    int fd = open_sized(name, limit, &size, &reason);
    if (fd < 0) {
        if (why) *why = reason;
        return 0;
    }
    uint8_t* p = static_cast<uint8_t*>(malloc(size + spare + 1));
    bool ok = p != nullptr;
    if (!ok) reason = strerror(ENOMEM);
    if (ok) {
        zep_prefer_huge_pages(p, size + spare);
        ssize_t got = read_full(fd, p, size);
        uint8_t probe;
        // A file that grew while it was read would give a mix of old and
        // new bytes: refused.
        if (got < 0) {
            ok = false;
            reason = strerror(errno);
        } else if (size_t(got) == size && read_full(fd, &probe, 1) == 1) {
            ok = false;
            reason = "file changed while being read";
        } else {
            size = size_t(got);
        }
    }
    close(fd);
    if (!ok) {
        free(p);
        if (why) *why = reason;
        return 0;
    }
    memset(p + size, 0, spare + 1);
    bytes.data = p;
    bytes.size = size;
    return 1;
}

int zep_readfile(const char* name, std::vector<uint8_t>& data, size_t limit, const char** why) {
    data.clear();
    const char* reason = nullptr;
    size_t size = 0;
    int fd = open_sized(name, limit, &size, &reason);
    if (fd < 0) {
        if (why) *why = reason;
        return 0;
    }
    // One read of the size the file has; one byte more tells whether it
    // grew meanwhile (then it is read on to the limit).
    data.resize(size);
    ssize_t got = read_full(fd, data.data(), data.size());
    bool ok = got >= 0;
    if (ok) data.resize(size_t(got));
    uint8_t more[4096];
    while (ok && size_t(got) == size) {
        ssize_t extra = read_full(fd, more, sizeof more);
        if (extra <= 0) {
            ok = extra == 0;
            break;
        }
        if (data.size() + size_t(extra) > limit) {
            ok = false;
            errno = EFBIG;
            break;
        }
        data.insert(data.end(), more, more + extra);
    }
    if (!ok) reason = errno == EFBIG ? "file too large" : strerror(errno);
    close(fd);
    if (!ok) {
        data.clear();
        if (why) *why = reason;
        return 0;
    }
    return 1;
}

static bool write_all(int fd, const uint8_t* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        size_t n = size - done;
        if (zep_savefile_fail_write) {
            if (n > ZEP_SAVE_CHUNK) n = ZEP_SAVE_CHUNK;
            if (++write_calls == zep_savefile_fail_write) {
                zep_savefile_fail_write = 0;
                errno = EIO;
                return false;
            }
        }
        ssize_t w = write(fd, data + done, n);
        if (w < 0 && errno == EINTR) continue;
        if (w == 0) errno = ENOSPC;
        if (w <= 0) return false;
        done += size_t(w);
    }
    return true;
}

static int refuse(const char* why, int err) {
    save_reason = why;
    errno = err;
    return 0;
}

static int refuse_errno() { return refuse(strerror(errno), errno); }

// A character device is written in place: there is nothing to rename over.
// It is opened without blocking and checked again on the descriptor.
static int save_in_place(const char* name, const uint8_t* data, size_t size) {
    int fd = open(name, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return errno == ENXIO ? refuse("is a socket", ENXIO) : refuse_errno();
    struct stat st;
    if (fstat(fd, &st) != 0) {
        const int e = errno;
        close(fd);
        return refuse(strerror(e), e);
    }
    if (!S_ISCHR(st.st_mode)) {
        close(fd);
        return refuse(kind_refused(st.st_mode), EINVAL);
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    bool ok = write_all(fd, data, size);
    if (!ok) save_reason = strerror(errno);
    const int e = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        save_reason = strerror(errno);
    } else {
        errno = e;
    }
    return ok ? 1 : 0;
}

static std::string dir_of(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

static std::string leaf_of(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A symbolic link is followed to the file it names, link by link, so that a
// link to a file not yet there creates that file instead of being replaced.
static std::string real_target(const char* name) {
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
    return path;  // a loop: the save fails on it with ELOOP
}

bool zep_savefile_is_temporary(const char* base, const char* leaf) {
    const size_t n = strlen(base);
    if (strncmp(leaf, base, n) != 0 || strncmp(leaf + n, ".tmp-", 5) != 0) return false;
    const char* x = leaf + n + 5;
    for (int i = 0; i < 6; i++)
        if (!isalnum(static_cast<unsigned char>(x[i]))) return false;
    return x[6] == 0;
}

// Names in a directory that look like temporary files of a save, from the
// last scan of it.  A directory is read again only when it changed by
// other hands since (its modification time is not the one our own last
// save left), so saving many files into one directory reads it once.
namespace {
struct temp_scan {
    bool valid = false;
    dev_t dev = 0;
    ino_t ino = 0;
    timespec mtime = {};
    std::vector<std::string> names;
};
temp_scan scanned;

bool looks_temporary(const char* leaf) {
    const size_t n = strlen(leaf);
    return n > 11 && zep_savefile_is_temporary(std::string(leaf, n - 11).c_str(), leaf);
}

bool same_time(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }
}  // namespace

// After a save of ours changed the directory: the scan still holds.
static void keep_scan(const std::string& target) {
    struct stat st;
    if (scanned.valid && stat(dir_of(target).c_str(), &st) == 0 && st.st_dev == scanned.dev && st.st_ino == scanned.ino)
        scanned.mtime = st.st_mtim;
}

// Removes what an interrupted save of target left: regular files of ours
// named like its temporary files.
static void remove_stale_temporaries(const std::string& target) {
    const std::string dir = dir_of(target), base = leaf_of(target);
    struct stat ds;
    if (stat(dir.c_str(), &ds) != 0) return;
    if (!scanned.valid || ds.st_dev != scanned.dev || ds.st_ino != scanned.ino || !same_time(ds.st_mtim, scanned.mtime)) {
        DIR* d = opendir(dir.c_str());
        if (!d) return;
        scanned = temp_scan{true, ds.st_dev, ds.st_ino, ds.st_mtim, {}};
        while (dirent* e = readdir(d))
            if (looks_temporary(e->d_name)) scanned.names.push_back(e->d_name);
        closedir(d);
    }
    for (size_t i = 0; i < scanned.names.size();) {
        const std::string& leaf = scanned.names[i];
        if (!zep_savefile_is_temporary(base.c_str(), leaf.c_str())) {
            i++;
            continue;
        }
        const std::string path = dir + "/" + leaf;
        struct stat st;
        if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid()) unlink(path.c_str());
        scanned.names.erase(scanned.names.begin() + long(i));
    }
    keep_scan(target);
}

int zep_savefile_prepare(const char* name, const uint8_t* data, size_t size, char* tmpout, size_t tmpsize) {
    save_reason = "";
    if (!name || !*name || !tmpout || !tmpsize) return refuse(strerror(EINVAL), EINVAL);
    tmpout[0] = 0;
    write_calls = 0;
    const std::string target = real_target(name);
    struct stat st;
    const bool exists = stat(target.c_str(), &st) == 0;
    // Only a regular file can be replaced by renaming; a device or pipe
    // would be replaced by a plain file instead of receiving the bytes.
    if (exists && !S_ISREG(st.st_mode)) return refuse(kind_refused(st.st_mode), EINVAL);
    if (!exists && errno != ENOENT) return refuse_errno();
    std::string tmp = target + ".tmp-XXXXXX";
    if (tmp.size() + 1 > tmpsize) return refuse(strerror(ENAMETOOLONG), ENAMETOOLONG);
    remove_stale_temporaries(target);
    int fd = mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) return refuse_errno();
    mode_t mode;
    if (exists) {
        mode = st.st_mode & 07777;
    } else {
        mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    (void)fchmod(fd, mode);  // the new file keeps the old one's permissions
    bool ok = write_all(fd, data, size);
    if (ok && fsync(fd) != 0) ok = false;
    const int e = errno;
    if (close(fd) != 0 && ok) ok = false;
    else if (!ok) errno = e;
    if (!ok) {
        save_reason = strerror(errno);
        const int keep = errno;
        unlink(tmp.c_str());
        keep_scan(target);
        errno = keep;
        return 0;
    }
    memcpy(tmpout, tmp.c_str(), tmp.size() + 1);
    return 1;
}

int zep_savefile_commit(const char* tmp, const char* name) {
    const std::string target = real_target(name);
    if (rename(tmp, target.c_str()) == 0) {
        save_reason = "";
        keep_scan(target);
        return 1;
    }
    const int e = errno;
    save_reason = strerror(e);
    unlink(tmp);
    keep_scan(target);
    errno = e;
    return 0;
}

void zep_savefile_abort(const char* tmp) {
    if (!tmp || !*tmp) return;
    unlink(tmp);
    keep_scan(tmp);
}

const char* zep_savefile_reason() { return save_reason; }

int zep_savefile(const char* name, const uint8_t* data, size_t size) {
    save_reason = "";
    if (!name || !*name) return refuse(strerror(ENOENT), ENOENT);
    struct stat st;
    const std::string target = real_target(name);
    if (stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        write_calls = 0;
        if (!S_ISCHR(st.st_mode)) return refuse(kind_refused(st.st_mode), EINVAL);
        return save_in_place(target.c_str(), data, size);
    }
    char tmp[PATH_MAX + 16];
    return zep_savefile_prepare(name, data, size, tmp, sizeof tmp) && zep_savefile_commit(tmp, name);
}
