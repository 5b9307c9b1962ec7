// The floor under a whole-file conversion: reads the input whole with one
// read into a buffer of its size and writes an output of the given size the
// way the toolkit saves (a temporary file beside the target, one write,
// fsync, rename), with no coding in between.  The output's bytes are the
// input's, repeated when the output is larger (one gathering write, so the
// floor builds no second buffer).
//
//   zep_floor_save IN OUT OUT_BYTES
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <algorithm>

static bool io_all(int fd, uint8_t* p, size_t n, bool reading) {
    while (n) {
        ssize_t r = reading ? read(fd, p, n) : write(fd, p, n);
        if (r <= 0) return false;
        p += r;
        n -= size_t(r);
    }
    return true;
}

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: zep_floor_save IN OUT OUT_BYTES\n");
        return 2;
    }
    int in = open(argv[1], O_RDONLY);
    struct stat st;
    if (in < 0 || fstat(in, &st) != 0) return perror(argv[1]), 1;
    const size_t insize = size_t(st.st_size), outsize = size_t(strtoull(argv[3], nullptr, 10));
    uint8_t* data = static_cast<uint8_t*>(malloc(insize ? insize : 1));
    if (!data || !io_all(in, data, insize, true)) return perror("read"), 1;
    close(in);
    if (!insize && outsize) return fprintf(stderr, "empty input\n"), 1;
    std::vector<iovec> pieces;
    for (size_t at = 0; at < outsize; at += insize)
        pieces.push_back({data, std::min(insize, outsize - at)});
    std::string tmp = std::string(argv[2]) + ".tmp-XXXXXX";
    int fd = mkstemp(tmp.data());
    if (fd < 0) return perror(argv[2]), 1;
    size_t done = 0;
    while (done < outsize) {
        // Past a short write the rest goes piece by piece.
        ssize_t w = done ? write(fd, data + done % insize, std::min(insize - done % insize, outsize - done))
                         : writev(fd, pieces.data(), int(pieces.size()));
        if (w <= 0) return perror("write"), 1;
        done += size_t(w);
    }
    if (fsync(fd) != 0 || close(fd) != 0 || rename(tmp.c_str(), argv[2]) != 0) return perror(argv[2]), 1;
    return 0;
}
