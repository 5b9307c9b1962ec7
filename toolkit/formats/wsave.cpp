// Whole-file reading and atomic whole-file writing.
#include "toolkit/formats/wsave.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include "toolkit/os/os.h"
#include "toolkit/zep5.h"

ZEP_MODULE_ID("wsave");

int zep_savefile_fail_write = 0;
static thread_local int write_calls = 0;
static thread_local const char* save_reason = "";

int zep_open_input(const char* name, const char** why) { return os_open_input(name, why); }

FILE* zep_fopen_input(const char* name, const char* mode) {
    int fd = os_open_input(name);
    return fd < 0 ? nullptr : os_fdopen(fd, mode);
}

FILE* zep_fopen_output(const char* name) { return os_fopen_output(name); }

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
    os_info st;
    if (os_fstat(fd, &st) != 0) *reason = strerror(errno);
    else if (st.size > limit) {
        *reason = "file too large";
        errno = EFBIG;
    } else {
        *size = size_t(st.size);
        return fd;
    }
    os_close(fd);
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
        os_prefer_huge_pages(p, size + spare);
        long long got = os_read(fd, p, size);
        uint8_t probe;
        // A file that grew while it was read would give a mix of old and
        // new bytes: refused.
        if (got < 0) {
            ok = false;
            reason = strerror(errno);
        } else if (size_t(got) == size && os_read(fd, &probe, 1) == 1) {
            ok = false;
            reason = "file changed while being read";
        } else {
            size = size_t(got);
        }
    }
    os_close(fd);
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
    long long got = os_read(fd, data.data(), data.size());
    bool ok = got >= 0;
    if (ok) data.resize(size_t(got));
    uint8_t more[4096];
    while (ok && size_t(got) == size) {
        long long extra = os_read(fd, more, sizeof more);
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
    os_close(fd);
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
        long long w = os_write(fd, data + done, n);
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
    const char* why = nullptr;
    int fd = os_open_device(name, &why);
    if (fd < 0) return refuse(why, errno);
    bool ok = write_all(fd, data, size);
    if (!ok) save_reason = strerror(errno);
    const int e = errno;
    if (os_close(fd) != 0 && ok) {
        ok = false;
        save_reason = strerror(errno);
    } else {
        errno = e;
    }
    return ok ? 1 : 0;
}

static std::string dir_of(const std::string& path) {
    size_t slash = path.find_last_of(OS_SEPARATORS);
    if (slash == std::string::npos) return ".";
    return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

static std::string leaf_of(const std::string& path) {
    size_t slash = path.find_last_of(OS_SEPARATORS);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool zep_savefile_is_temporary(const char* base, const char* leaf) { return os_is_temporary(base, leaf); }

// Names in a directory that look like temporary files of a save, from the
// last scan of it.  A directory is read again only when it changed by
// other hands since (its modification time is not the one our own last
// save left), so saving many files into one directory reads it once.
namespace {
struct temp_scan {
    bool valid = false;
    uint64_t dev = 0, ino = 0;
    int64_t mtime = 0;
    std::vector<std::string> names;
};
temp_scan scanned;

bool looks_temporary(const char* leaf) {
    const size_t n = strlen(leaf);
    return n > 11 && zep_savefile_is_temporary(std::string(leaf, n - 11).c_str(), leaf);
}

}  // namespace

// After a save of ours changed the directory: the scan still holds.
static void keep_scan(const std::string& target) {
    os_info st;
    if (scanned.valid && os_stat(dir_of(target).c_str(), &st) == 0 && st.dev == scanned.dev && st.ino == scanned.ino)
        scanned.mtime = st.mtime_ns;
}

// Removes what an interrupted save of target left: regular files of ours
// named like its temporary files.
static void remove_stale_temporaries(const std::string& target) {
    const std::string dir = dir_of(target), base = leaf_of(target);
    os_info ds;
    if (os_stat(dir.c_str(), &ds) != 0) return;
    if (!scanned.valid || ds.dev != scanned.dev || ds.ino != scanned.ino || ds.mtime_ns != scanned.mtime) {
        std::vector<std::string> names;
        if (os_list_dir(dir.c_str(), names) != 0) return;
        scanned = temp_scan{true, ds.dev, ds.ino, ds.mtime_ns, {}};
        for (std::string& leaf : names)
            if (looks_temporary(leaf.c_str())) scanned.names.push_back(std::move(leaf));
    }
    for (size_t i = 0; i < scanned.names.size();) {
        const std::string& leaf = scanned.names[i];
        if (!zep_savefile_is_temporary(base.c_str(), leaf.c_str())) {
            i++;
            continue;
        }
        const std::string path = dir + "/" + leaf;
        os_info st;
        if (os_stat(path.c_str(), &st, false) == 0 && st.kind == OS_REGULAR && st.mine) os_remove(path.c_str());
        scanned.names.erase(scanned.names.begin() + long(i));
    }
    keep_scan(target);
}

// The target a prepared temporary file is to replace, found once when it
// was prepared: the commit renames to that path, never to whatever name
// leads to by then.
namespace {
struct prepared_save {
    std::string tmp, target;
    bool created = false;  // the target was made empty through a link to a missing file
};
thread_local prepared_save prepared;
}  // namespace

// Takes back the empty file a link to a missing file was followed with.
static void drop_created(const std::string& target, bool created) {
    if (created) os_remove(target.c_str());
}

static int prepare_target(const std::string& target, bool created, const uint8_t* data, size_t size, char* tmpout,
                          size_t tmpsize) {
    os_info st;
    const bool exists = os_stat(target.c_str(), &st) == 0;
    const int looked = errno;
    // Only a regular file can be replaced by renaming; a device or pipe
    // would be replaced by a plain file instead of receiving the bytes.
    if (exists && st.kind != OS_REGULAR) return refuse(os_kind_refused(st.kind), EINVAL);
    if (!exists && looked != ENOENT) return refuse(strerror(looked), looked);
    std::string tmp = dir_of(target) + "/" + os_temp_stem(leaf_of(target).c_str()) + ".tmp-XXXXXX";
    if (tmp.size() + 1 > tmpsize) {
        drop_created(target, created);
        return refuse(strerror(ENAMETOOLONG), ENAMETOOLONG);
    }
    remove_stale_temporaries(target);
    // The new file keeps the old one's permissions.
    int fd = os_create_temp(tmp, exists ? st.mode : os_new_file_mode());
    if (fd < 0) {
        const int e = errno;
        drop_created(target, created);
        errno = e;
        return refuse_errno();
    }
    bool ok = write_all(fd, data, size);
    if (ok && os_sync(fd) != 0) ok = false;
    const int e = errno;
    if (os_close(fd) != 0 && ok) ok = false;
    else if (!ok) errno = e;
    if (!ok) {
        save_reason = strerror(errno);
        const int keep = errno;
        os_remove(tmp.c_str());
        drop_created(target, created);
        keep_scan(target);
        errno = keep;
        return 0;
    }
    memcpy(tmpout, tmp.c_str(), tmp.size() + 1);
    prepared = {tmp, target, created};
    return 1;
}

int zep_savefile_prepare(const char* name, const uint8_t* data, size_t size, char* tmpout, size_t tmpsize) {
    save_reason = "";
    if (!name || !*name || !tmpout || !tmpsize) return refuse(strerror(EINVAL), EINVAL);
    tmpout[0] = 0;
    write_calls = 0;
    bool created = false;
    const std::string target = os_resolve_target(name, &created);
    return prepare_target(target, created, data, size, tmpout, tmpsize);
}

int zep_savefile_commit(const char* tmp, const char* name) {
    const bool known = prepared.tmp == tmp;
    const std::string target = known ? prepared.target : os_link_target(name);
    const bool created = known && prepared.created;
    prepared = prepared_save{};
    if (os_replace(tmp, target.c_str()) == 0) {
        save_reason = "";
        keep_scan(target);
        return 1;
    }
    const int e = errno;
    save_reason = strerror(e);
    os_remove(tmp);
    drop_created(target, created);
    keep_scan(target);
    errno = e;
    return 0;
}

void zep_savefile_abort(const char* tmp) {
    if (!tmp || !*tmp) return;
    if (prepared.tmp == tmp) drop_created(prepared.target, prepared.created);
    prepared = prepared_save{};
    os_remove(tmp);
    keep_scan(tmp);
}

const char* zep_savefile_reason() { return save_reason; }

int zep_savefile(const char* name, const uint8_t* data, size_t size) {
    save_reason = "";
    if (!name || !*name) return refuse(strerror(ENOENT), ENOENT);
    os_info st;
    bool created = false;
    const std::string target = os_resolve_target(name, &created);
    write_calls = 0;
    if (os_stat(target.c_str(), &st) == 0 && st.kind != OS_REGULAR) {
        if (st.kind != OS_CHARDEV) return refuse(os_kind_refused(st.kind), EINVAL);
        return save_in_place(target.c_str(), data, size);
    }
    char tmp[4096 + 16];
    return prepare_target(target, created, data, size, tmp, sizeof tmp) && zep_savefile_commit(tmp, name);
}

// ---------------------------------------------------------------- batches

struct zep_save_batch {
    int dir = -1;
    std::string path;
    bool unnamed = false;    // outputs go to files with no name until synced
    bool sync_each = false;  // each writer syncs its output as it is written
    struct waiting {
        int fd;
        std::string leaf, tmp;  // tmp empty: the file has no name yet
        bool exists;            // the target was there when it was written
        bool synced;
    };
    std::mutex lock;
    std::vector<waiting> queue;
    std::vector<zep_batch_failure> failures;
    std::mutex alone;  // a target saved on its own, one at a time
};

zep_save_batch* zep_batch_begin(const char* dir, const std::vector<std::string>& leaves, std::string& why,
                                int writers) {
    const int fd = os_dir_open(dir);
    if (fd < 0) {
        why = strerror(errno);
        return nullptr;
    }
    auto* b = new zep_save_batch;
    b->dir = fd;
    b->path = dir;
    b->sync_each = writers > 1;
    // Leftovers of the targets' interrupted saves: regular files of ours.
    std::vector<std::string> names;
    if (os_list_dir(dir, names) == 0) {
        std::set<std::string> targets(leaves.begin(), leaves.end());
        for (const std::string& leaf : names) {
            if (!looks_temporary(leaf.c_str()) || !targets.count(leaf.substr(0, leaf.size() - 11))) continue;
            os_info st;
            if (os_dir_stat(fd, leaf.c_str(), &st) == 0 && st.kind == OS_REGULAR && st.mine) os_dir_remove(fd, leaf.c_str());
        }
    }
    // Files with no name, where a trial one can be made and named.
    std::string tmp;
    const int probe = os_dir_create(fd, "", 0600, true, tmp);
    if (probe >= 0) {
        if (os_dir_name_temp(fd, probe, ".zep-probe", tmp) == 0) {
            b->unnamed = true;
            os_dir_remove(fd, tmp.c_str());
        }
        os_close(probe);
    }
    return b;
}

// Syncs the files waiting, one after another while the other workers go
// on writing, then gives each its name; failures are recorded.  (One sync
// of the whole file system would also wait for everything other programs
// have written: on a busy disk it took longer than these.)
static void commit_waiting(zep_save_batch* b, std::vector<zep_save_batch::waiting>& w) {
    if (w.empty()) return;
    std::vector<zep_batch_failure> failed;
    for (auto& f : w) {
        const char* why = nullptr;
        bool named = false;
        if (!f.synced && os_sync(f.fd) != 0) why = strerror(errno);
        if (!why && f.tmp.empty()) {
            // A new target takes its name at once; one there already is
            // replaced through a temporary name.
            if (!f.exists && os_dir_name(b->dir, f.fd, f.leaf.c_str()) == 0) named = true;
            else if (os_dir_name_temp(b->dir, f.fd, f.leaf.c_str(), f.tmp) != 0) why = strerror(errno);
        }
        if (!why && !named && os_dir_replace(b->dir, f.tmp.c_str(), f.leaf.c_str()) != 0) why = strerror(errno);
        if (why && !f.tmp.empty()) os_dir_remove(b->dir, f.tmp.c_str());
        if (os_close(f.fd) != 0 && !why) why = strerror(errno);
        if (why) failed.push_back({f.leaf, why});
    }
    w.clear();
    std::lock_guard<std::mutex> g(b->lock);
    b->failures.insert(b->failures.end(), failed.begin(), failed.end());
}

int zep_batch_save(zep_save_batch* b, const char* leaf, const uint8_t* data, size_t size) {
    save_reason = "";
    write_calls = 0;
    os_info st;
    const bool exists = os_dir_stat(b->dir, leaf, &st) == 0;
    if (!exists && errno != ENOENT) return refuse_errno();
    if (exists && st.kind != OS_REGULAR) {
        std::lock_guard<std::mutex> g(b->alone);
        return zep_savefile((b->path + "/" + leaf).c_str(), data, size);
    }
    std::string tmp;
    const uint32_t mode = exists ? st.mode : os_new_file_mode();
    const int fd = os_dir_create(b->dir, leaf, mode, b->unnamed, tmp);
    if (fd < 0) return refuse_errno();
    if (!write_all(fd, data, size) || (b->sync_each && os_sync(fd) != 0)) {
        const int e = errno;
        os_close(fd);
        if (!tmp.empty()) os_dir_remove(b->dir, tmp.c_str());
        return refuse(strerror(e), e);
    }
    std::vector<zep_save_batch::waiting> full;
    {
        std::lock_guard<std::mutex> g(b->lock);
        b->queue.push_back({fd, leaf, tmp, exists, b->sync_each});
        if (b->queue.size() >= ZEP_BATCH_SYNC_FILES) full.swap(b->queue);
    }
    commit_waiting(b, full);
    return 1;
}

std::vector<zep_batch_failure> zep_batch_end(zep_save_batch* b) {
    std::vector<zep_save_batch::waiting> rest;
    rest.swap(b->queue);
    commit_waiting(b, rest);
    std::vector<zep_batch_failure> failures = std::move(b->failures);
    os_dir_close(b->dir);
    delete b;
    return failures;
}
