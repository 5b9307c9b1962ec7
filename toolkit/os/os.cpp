// The parts of the OS seam that every system shares.
#include "toolkit/os/os.h"

#include <cctype>
#include <cstring>

const char* os_kind_refused(os_kind kind) {
    switch (kind) {
    case OS_FIFO: return "is a FIFO";
    case OS_SOCKET: return "is a socket";
    case OS_DIRECTORY: return "is a directory";
    case OS_CHARDEV: return "is a character device";
    case OS_BLOCKDEV: return "is a block device";
    default: return "is not a regular file";
    }
}

bool os_same_file(const char* a, const char* b) {
    os_info x, y;
    return os_stat(a, &x) == 0 && os_stat(b, &y) == 0 && x.dev == y.dev && x.ino == y.ino;
}

std::string os_temp_stem(const char* base) {
    size_t n = strlen(base);
    constexpr size_t ROOM = OS_LONGEST_NAME - 11;  // ".tmp-" and six
    if (n <= ROOM) return base;
    n = ROOM;
    while (n > 0 && (static_cast<unsigned char>(base[n]) & 0xC0) == 0x80) n--;
    return std::string(base, n);
}

bool os_is_temporary(const char* base, const char* leaf) {
    const std::string stem = os_temp_stem(base);
    const size_t n = stem.size();
    if (strncmp(leaf, stem.c_str(), n) != 0 || strncmp(leaf + n, ".tmp-", 5) != 0) return false;
    const char* x = leaf + n + 5;
    for (int i = 0; i < 6; i++)
        if (!isalnum(static_cast<unsigned char>(x[i]))) return false;
    return x[6] == 0;
}

uint64_t os_unique() {
    static uint64_t calls = 0;
    uint64_t x = os_process_clock() ^ (++calls << 24);
    // Mixed, so that neighbouring inputs give unrelated numbers.
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdull;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ull;
    x ^= x >> 33;
    return x;
}
