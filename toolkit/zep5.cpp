// Core module: shared types live in zep5.h; this unit carries the record
// and the memory hint.
#include "toolkit/zep5.h"

#include <sys/mman.h>

ZEP_MODULE_ID("zep5");

void zep_prefer_huge_pages(void* p, size_t n) {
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
