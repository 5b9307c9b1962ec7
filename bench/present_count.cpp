// LD_PRELOAD counter of window updates: every SDL_UpdateWindowSurface (and
// ...Rects) call adds one to a 64-bit counter kept in the file named by
// ZEP_PRESENT_COUNT, which another process can read while the program runs.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace {

uint64_t* counter = nullptr;
uint64_t fallback = 0;

void count() {
    if (!counter) {
        counter = &fallback;
        if (const char* name = getenv("ZEP_PRESENT_COUNT")) {
            int fd = open(name, O_RDWR | O_CREAT, 0644);
            if (fd >= 0) {
                if (ftruncate(fd, sizeof(uint64_t)) == 0) {
                    void* p = mmap(nullptr, sizeof(uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
                    if (p != MAP_FAILED) counter = static_cast<uint64_t*>(p);
                }
                close(fd);
            }
        }
    }
    __atomic_add_fetch(counter, 1, __ATOMIC_RELAXED);
}

template <typename F>
F next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int SDL_UpdateWindowSurface(void* window) {
    static auto real = next<int (*)(void*)>("SDL_UpdateWindowSurface");
    count();
    return real ? real(window) : -1;
}

extern "C" int SDL_UpdateWindowSurfaceRects(void* window, const void* rects, int n) {
    static auto real = next<int (*)(void*, const void*, int)>("SDL_UpdateWindowSurfaceRects");
    count();
    return real ? real(window, rects, n) : -1;
}
