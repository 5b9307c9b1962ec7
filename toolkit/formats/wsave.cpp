// Atomic whole-file writing.
#include "toolkit/formats/wsave.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "toolkit/zep5.h"

ZEP_MODULE_ID("wsave");

int zep_savefile_fail_write = 0;
static int write_calls = 0;

static bool write_all(int fd, const uint8_t* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        size_t n = size - done < ZEP_SAVE_CHUNK ? size - done : ZEP_SAVE_CHUNK;
        if (zep_savefile_fail_write && ++write_calls == zep_savefile_fail_write) {
            zep_savefile_fail_write = 0;
            errno = EIO;
            return false;
        }
        ssize_t w = write(fd, data + done, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        done += size_t(w);
    }
    return true;
}

// Devices and other special files are written in place: there is nothing
// to rename over.
static int save_in_place(const char* name, const uint8_t* data, size_t size) {
    int fd = open(name, O_WRONLY | O_TRUNC);
    if (fd < 0) return 0;
    bool ok = write_all(fd, data, size);
    ok = close(fd) == 0 && ok;
    return ok ? 1 : 0;
}

// A symbolic link is written through: the file it names gets the bytes.
static std::string real_target(const char* name) {
    char buf[PATH_MAX];
    struct stat st;
    if (lstat(name, &st) == 0 && S_ISLNK(st.st_mode) && realpath(name, buf)) return buf;
    return name;
}

int zep_savefile_prepare(const char* name, const uint8_t* data, size_t size, char* tmpout, size_t tmpsize) {
    if (!name || !*name || !tmpout || !tmpsize) return 0;
    tmpout[0] = 0;
    write_calls = 0;
    const std::string target = real_target(name);
    struct stat st;
    const bool exists = stat(target.c_str(), &st) == 0;
    // Only a regular file can be replaced by renaming; a device or pipe
    // would be replaced by a plain file instead of receiving the bytes.
    if (exists && !S_ISREG(st.st_mode)) return 0;
    std::string tmp = target + ".tmp-XXXXXX";
    if (tmp.size() + 1 > tmpsize) return 0;
    int fd = mkstemp(tmp.data());
    if (fd < 0) return 0;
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
    ok = fsync(fd) == 0 && ok;
    ok = close(fd) == 0 && ok;
    if (!ok) {
        unlink(tmp.c_str());
        return 0;
    }
    memcpy(tmpout, tmp.c_str(), tmp.size() + 1);
    return 1;
}

int zep_savefile_commit(const char* tmp, const char* name) {
    if (rename(tmp, real_target(name).c_str()) == 0) return 1;
    unlink(tmp);
    return 0;
}

void zep_savefile_abort(const char* tmp) {
    if (tmp && *tmp) unlink(tmp);
}

int zep_savefile(const char* name, const uint8_t* data, size_t size) {
    if (!name || !*name) return 0;
    struct stat st;
    const std::string target = real_target(name);
    if (stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        write_calls = 0;
        return save_in_place(target.c_str(), data, size);
    }
    char tmp[PATH_MAX + 16];
    return zep_savefile_prepare(name, data, size, tmp, sizeof tmp) && zep_savefile_commit(tmp, name);
}
