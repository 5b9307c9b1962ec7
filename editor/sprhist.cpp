// The history of the document: a copy of the state at the last checkpoint,
// the steps between checkpoints, undo and redo.
#include "editor/sprhist.h"

#include <cstring>
#include <deque>
#include <memory>
#include <unordered_set>
#include <vector>

#include "editor/sprcommon.h"
#include "editor/sprdoc.h"
#include "editor/sprmain.h"
#include "editor/sprscreen.h"
#include "toolkit/device/mouse.h"
#include "toolkit/wpal.h"
#include "toolkit/wscreen.h"

namespace {

using bytes = std::vector<uint8_t>;
using shared = std::shared_ptr<const bytes>;  // a slot's block, size fields and pixels; null = empty

struct slotchange {
    int16_t slot;
    shared before, after;
};

struct step {
    // The area's changed rectangle, 0-based inclusive; x2 < x1 when none.
    int16_t x1 = 0, y1 = 0, x2 = -1, y2 = -1;
    bytes areabefore, areaafter;
    int16_t regionbefore[4], regionafter[4];
    // Palette bytes lo..hi changed; hi < lo when none.
    int16_t lo = 0, hi = -1;
    bytes palbefore, palafter;
    std::vector<slotchange> slots;
};

// The state at the last checkpoint.
struct state {
    uint8_t area[DOC_SIDE * DOC_SIDE];
    int16_t region[4];
    uint8_t palette[WPAL_BYTES];
    shared slots[SPR_SLOTS];
};

state kept;
std::deque<step> done;
std::deque<step> undone;
bool marked = false;
uint64_t kept_steps = 0;

const uint8_t* areapixels() { return wblockpixels(doc_area()); }

size_t blockbytes(block b) { return 4 + size_t(uint16_t(wgetblockwidth(b))) * size_t(uint16_t(wgetblockheight(b))); }

bool same(block b, const shared& s) {
    if (!b || !s) return !b && !s;
    const size_t n = blockbytes(b);
    return s->size() == n && memcmp(s->data(), b, n) == 0;
}

// The slot's bytes, shared with a neighbour's kept copy when equal (a slot
// inserted or deleted moves every later slot by one).
shared copyof(int i) {
    block b = sprites[i];
    if (!b) return nullptr;
    for (int j : {i + 1, i - 1})
        if (j >= 0 && j < SPR_SLOTS && same(b, kept.slots[j])) return kept.slots[j];
    return std::make_shared<const bytes>(b, b + blockbytes(b));
}

void currentregion(int16_t r[4]) {
    r[0] = sx;
    r[1] = sy;
    r[2] = rx;
    r[3] = ry;
}

void takestate() {
    memcpy(kept.area, areapixels(), sizeof kept.area);
    currentregion(kept.region);
    memcpy(kept.palette, palette, sizeof kept.palette);
}

// Puts the bytes of a kept slot into the set.
void putslot(int i, const shared& s) {
    if (sprites[i]) wfreeblock(sprites[i]);
    sprites[i] = nullptr;
    if (!s) return;
    block b = wallocblock(int16_t(uint16_t((*s)[0] | (*s)[1] << 8)), int16_t(uint16_t((*s)[2] | (*s)[3] << 8)));
    if (b) memcpy(b, s->data(), s->size());
    sprites[i] = b;
}

// Puts one side of a step into the document and the kept state.
void apply(const step& s, bool after) {
    const bytes& area = after ? s.areaafter : s.areabefore;
    const int w = s.x2 - s.x1 + 1;
    for (int y = s.y1; y <= s.y2; y++)
        for (int x = s.x1; x <= s.x2; x++) doc_set(x, y, area[size_t((y - s.y1) * w + (x - s.x1))]);
    const int16_t* r = after ? s.regionafter : s.regionbefore;
    sx = r[0];
    sy = r[1];
    rx = r[2];
    ry = r[3];
    if (s.hi >= s.lo) memcpy(palette + s.lo, (after ? s.palafter : s.palbefore).data(), size_t(s.hi - s.lo + 1));
    for (const slotchange& c : s.slots) {
        putslot(c.slot, after ? c.after : c.before);
        kept.slots[c.slot] = after ? c.after : c.before;
    }
    takestate();
}

// Shows the document as it now is.
void showall(const step& s) {
    moff();
    fullclip();
    if (s.hi >= s.lo) wsetpalette(0, 255, palette);
    doc_show(DOC_VIEW | DOC_GRID | DOC_FRAME);
    writesize();
    moveslider();
    newsprite();
    mon();
}

}  // namespace

void hist_reset() {
    done.clear();
    undone.clear();
    marked = false;
    takestate();
    for (int i = 0; i < SPR_SLOTS; i++) kept.slots[i] = nullptr;
    for (int i = 0; i < SPR_SLOTS; i++) kept.slots[i] = copyof(i);
}

void hist_mark() { marked = true; }

void hist_checkpoint() {
    if (!marked) return;
    marked = false;
    step s;
    // The area's changed rectangle.
    const uint8_t* now = areapixels();
    int x1 = DOC_SIDE, y1 = DOC_SIDE, x2 = -1, y2 = -1;
    for (int y = 0; y < DOC_SIDE; y++)
        for (int x = 0; x < DOC_SIDE; x++)
            if (now[y * DOC_SIDE + x] != kept.area[y * DOC_SIDE + x]) {
                if (x < x1) x1 = x;
                if (x > x2) x2 = x;
                if (y < y1) y1 = y;
                if (y > y2) y2 = y;
            }
    if (x2 >= 0) {
        s.x1 = int16_t(x1);
        s.y1 = int16_t(y1);
        s.x2 = int16_t(x2);
        s.y2 = int16_t(y2);
        for (int y = y1; y <= y2; y++) {
            s.areabefore.insert(s.areabefore.end(), kept.area + y * DOC_SIDE + x1, kept.area + y * DOC_SIDE + x2 + 1);
            s.areaafter.insert(s.areaafter.end(), now + y * DOC_SIDE + x1, now + y * DOC_SIDE + x2 + 1);
        }
    }
    memcpy(s.regionbefore, kept.region, sizeof s.regionbefore);
    currentregion(s.regionafter);
    const bool region = memcmp(s.regionbefore, s.regionafter, sizeof s.regionafter) != 0;
    // The palette's changed bytes.
    int lo = WPAL_BYTES, hi = -1;
    for (int i = 0; i < WPAL_BYTES; i++)
        if (palette[i] != kept.palette[i]) {
            if (i < lo) lo = i;
            hi = i;
        }
    if (hi >= 0) {
        s.lo = int16_t(lo);
        s.hi = int16_t(hi);
        s.palbefore.assign(kept.palette + lo, kept.palette + hi + 1);
        s.palafter.assign(palette + lo, palette + hi + 1);
    }
    // The slots.
    std::vector<std::pair<int, shared>> fresh;
    for (int i = 0; i < SPR_SLOTS; i++)
        if (!same(sprites[i], kept.slots[i])) fresh.push_back({i, copyof(i)});
    for (auto& [i, after] : fresh) {
        s.slots.push_back({int16_t(i), kept.slots[i], after});
        kept.slots[i] = after;
    }
    takestate();
    if (x2 < 0 && !region && hi < 0 && s.slots.empty()) return;
    undone.clear();
    done.push_back(std::move(s));
    kept_steps++;
    if (done.size() > size_t(HIST_STEPS)) done.pop_front();
}

// Moves the last step of one list to the other, putting its before (undo)
// or after (redo) side into the document.
static bool movestep(std::deque<step>& from, std::deque<step>& to, bool after) {
    marked = true;
    hist_checkpoint();
    if (from.empty()) return false;
    step s = std::move(from.back());
    from.pop_back();
    apply(s, after);
    showall(s);
    to.push_back(std::move(s));
    return true;
}

uint64_t hist_steps_kept() { return kept_steps; }

bool hist_undo() { return movestep(done, undone, false); }
bool hist_redo() { return movestep(undone, done, true); }

int hist_undo_count() { return int(done.size()); }
int hist_redo_count() { return int(undone.size()); }

size_t hist_bytes() {
    size_t n = 0;
    std::unordered_set<const bytes*> counted;
    auto slot = [&](const shared& p) {
        if (p && counted.insert(p.get()).second) n += p->capacity();
    };
    auto one = [&](const step& s) {
        n += sizeof s + s.areabefore.capacity() + s.areaafter.capacity() + s.palbefore.capacity() +
             s.palafter.capacity() + s.slots.capacity() * sizeof(slotchange);
        for (const slotchange& c : s.slots) {
            slot(c.before);
            slot(c.after);
        }
    };
    for (const step& s : done) one(s);
    for (const step& s : undone) one(s);
    // Bytes the kept state holds anyway are not the history's.
    for (const shared& p : kept.slots)
        if (p && counted.erase(p.get())) n -= p->capacity();
    return n;
}

size_t hist_state_bytes() {
    size_t n = sizeof kept;
    for (const shared& p : kept.slots)
        if (p) n += p->capacity();
    return n;
}
