// Depth-first scan-line region fill.
//
// The fill keeps a stack of spans on its current path: each record holds the
// point at which its span was entered and, once a further span is entered
// from it, the span's filled extent.  From each span the row below is tried
// before the row above; when neither holds a pixel of the target colour the
// record is dropped and the span below it is scanned again from its left end.
#include "toolkit/fill.h"

#include <cstdlib>
#include <cstring>

#include "toolkit/wscreen.h"

ZEP_MODULE_ID("fill");

namespace {
struct span_rec {
    int16_t x, y;        // where the span was entered
    int16_t start, end;  // its filled extent, stored when a further span is entered
};
}  // namespace

// The span being worked on.
static int16_t start, end;

// Grows the stack (one array, doubled as needed) so that index n fits.
static bool stack_room(span_rec** recs, size_t* cap, size_t n) {
    if (n < *cap) return true;
    size_t ncap = *cap ? *cap * 2 : 256;
    void* p = realloc(*recs, ncap * sizeof(span_rec));
    if (!p) return false;
    *recs = static_cast<span_rec*>(p);
    *cap = ncap;
    return true;
}

// First column within start..end of the row holding the target colour, or -1.
static int32_t find_target(const uint8_t* row, uint8_t target) {
    for (int32_t x = start; x <= end; x++)
        if (row[x] == target) return x;
    return -1;
}

// Runs the fill from the first record; false if the stack could not grow.
static bool fill_from(span_rec** recs, size_t* cap, uint8_t target) {
    const ptrdiff_t w = ZEP_SYS.curwidth;
    size_t top = 0;
    for (;;) {
        // Fill the span of the top record.
        int32_t cy = (*recs)[top].y;
        uint8_t* row = abuf + cy * w;
        start = end = (*recs)[top].x;
        while (start > tx && row[start - 1] == target) start--;
        while (end < bx && row[end + 1] == target) end++;
        memset(row + start, currentcolor, static_cast<size_t>(end - start + 1));

        // Look for a continuation below, then above; at a dead end drop the
        // record and take up the span below it again.
        for (;;) {
            int32_t nx = -1, ny = 0;
            if (cy < by) {
                ny = cy + 1;
                nx = find_target(abuf + ny * w, target);
            }
            if (nx < 0 && cy > ty) {
                ny = cy - 1;
                nx = find_target(abuf + ny * w, target);
            }
            if (nx >= 0) {
                if (!stack_room(recs, cap, top + 1)) return false;
                (*recs)[top].start = start;
                (*recs)[top].end = end;
                top++;
                (*recs)[top] = {static_cast<int16_t>(nx), static_cast<int16_t>(ny), 0, 0};
                break;
            }
            if (top == 0) return true;
            top--;
            cy = (*recs)[top].y;
            start = (*recs)[top].start;
            end = (*recs)[top].end;
        }
    }
}

void wregionfill(int16_t x, int16_t y) {
    if (x < tx || x > bx || y < ty || y > by) return;
    const uint8_t target = abuf[static_cast<ptrdiff_t>(y) * ZEP_SYS.curwidth + x];
    if (target == currentcolor) return;

    span_rec* recs = nullptr;
    size_t cap = 0;
    if (!stack_room(&recs, &cap, 0)) return;
    recs[0] = {x, y, 0, 0};
    // Out of memory leaves the fill partial; the surface stays consistent.
    fill_from(&recs, &cap, target);
    free(recs);
}
