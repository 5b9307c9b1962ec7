// Makes a directory refuse new entries, also for root (the immutable flag),
// and gives it back on destruction.
#pragma once
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

class readonly_dir {
public:
    explicit readonly_dir(const std::string& path) : path_(path) {
        int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY);
        if (fd >= 0) {
            int flags = 0;
            if (ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
                flags |= FS_IMMUTABLE_FL;
                immutable_ = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
            }
            close(fd);
        }
        if (!immutable_) chmod(path.c_str(), 0555);
        // Does it hold?  Root ignores the mode bits.
        std::string probe = path + "/.probe";
        int p = open(probe.c_str(), O_CREAT | O_WRONLY, 0644);
        if (p >= 0) {
            close(p);
            unlink(probe.c_str());
        } else {
            works_ = true;
        }
    }
    ~readonly_dir() {
        if (immutable_) {
            int fd = open(path_.c_str(), O_RDONLY | O_DIRECTORY);
            int flags = 0;
            if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
                flags &= ~FS_IMMUTABLE_FL;
                ioctl(fd, FS_IOC_SETFLAGS, &flags);
            }
            if (fd >= 0) close(fd);
        }
        chmod(path_.c_str(), 0755);
    }
    bool works() const { return works_; }

private:
    std::string path_;
    bool immutable_ = false;
    bool works_ = false;
};
