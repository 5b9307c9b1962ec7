// Atomic whole-file writing.
#include "toolkit/formats/wsave.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

int zep_savefile(const char* name, const uint8_t* data, size_t size) {
    if (!name || !*name) return 0;
    write_calls = 0;
    struct stat st;
    bool exists = stat(name, &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) return save_in_place(name, data, size);

    std::string tmp = std::string(name) + ".tmp-XXXXXX";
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
    if (ok && rename(tmp.c_str(), name) == 0) return 1;
    unlink(tmp.c_str());
    return 0;
}
