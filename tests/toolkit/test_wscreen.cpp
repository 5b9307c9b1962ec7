#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "toolkit/device/video.h"
#include "toolkit/wscreen.h"

namespace {

struct Surface : testing::Test {
    void SetUp() override {
        vga256();
        wnormscreen();
    }
};

block filled(int16_t w, int16_t h, uint8_t base) {
    block b = wallocblock(w, h);
    for (int i = 0; i < w * h; i++) wblockpixels(b)[i] = uint8_t(base + i);
    return b;
}

TEST_F(Surface, PasteClipsAtTopLeftAndRightEdge) {
    block b = filled(10, 10, 1);
    wputblock(-3, -3, b, 0);
    // The lower-right 7x7 of the block lands at (0, 0).
    for (int y = 0; y < 7; y++)
        for (int x = 0; x < 7; x++) ASSERT_EQ(wgetpixel(int16_t(x), int16_t(y)), uint8_t(1 + (y + 3) * 10 + x + 3));
    EXPECT_EQ(wgetpixel(7, 0), 0);

    wcls(0);
    wputblock(int16_t(bx + 1), 0, b, 0);
    for (int y = 0; y < 200; y++) EXPECT_EQ(wgetpixel(319, int16_t(y)), 0);
    wputblock(bx, 5, b, 0);
    EXPECT_EQ(wgetpixel(319, 5), 1);   // first column only
    EXPECT_EQ(wgetpixel(319, 14), 91);
    EXPECT_EQ(wgetpixel(318, 5), 0);
    wfreeblock(b);
}

TEST_F(Surface, TransparentPasteSkipsZeroOnly) {
    block zeros = wallocblock(9, 3);
    wcls(7);
    wputblock(4, 4, zeros, 1);
    for (int i = 0; i < 64000; i++) ASSERT_EQ(zep_screen[i], 7);
    wputblock(4, 4, zeros, 0);
    EXPECT_EQ(wgetpixel(4, 4), 0);
    EXPECT_EQ(wgetpixel(12, 6), 0);
    EXPECT_EQ(wgetpixel(13, 6), 7);
    // Mixed rows: zeros keep the surface, everything else is written.
    block mixed = wallocblock(6, 1);
    const uint8_t row[6] = {0, 5, 0, 0, 9, 0};
    memcpy(wblockpixels(mixed), row, 6);
    wputblock(20, 20, mixed, 2);
    const uint8_t want[6] = {7, 5, 7, 7, 9, 7};
    for (int i = 0; i < 6; i++) EXPECT_EQ(wgetpixel(int16_t(20 + i), 20), want[i]);
    wfreeblock(zeros);
    wfreeblock(mixed);
}

TEST_F(Surface, GrabTakesCornersInAnyOrder) {
    for (int i = 0; i < 64000; i++) zep_screen[i] = uint8_t(i * 7);
    block a = wnewblock(10, 20, 5, 8), b = wnewblock(5, 8, 10, 20);
    ASSERT_EQ(wgetblockwidth(a), 6);
    ASSERT_EQ(wgetblockheight(a), 13);
    EXPECT_EQ(memcmp(a, b, 4 + 6 * 13), 0);
    EXPECT_EQ(wblockpixels(a)[0], wgetpixel(5, 8));
    wfreeblock(a);
    wfreeblock(b);
}

TEST_F(Surface, ClipIsBoundedButNotReordered) {
    wclip(-10, -10, 400, 300);
    EXPECT_EQ(tx, 0);
    EXPECT_EQ(ty, 0);
    EXPECT_EQ(bx, 319);
    EXPECT_EQ(by, 199);
    wclip(50, 0, 40, 10);
    EXPECT_EQ(tx, 50);
    EXPECT_EQ(bx, 40);
    wcls(3);
    wsetcolor(9);
    for (int x = 0; x < 320; x++) wputpixel(int16_t(x), 5);
    block b = filled(4, 4, 1);
    wputblock(45, 2, b, 0);
    for (int i = 0; i < 64000; i++) ASSERT_EQ(zep_screen[i], 3);
    wfreeblock(b);
}

TEST_F(Surface, PixelClipAtEdge) {
    wclip(10, 10, 20, 20);
    wsetcolor(4);
    wputpixel(20, 20);
    wputpixel(21, 20);
    wputpixel(20, 21);
    EXPECT_EQ(wgetpixel(20, 20), 4);
    EXPECT_EQ(wgetpixel(21, 20), 0);
    EXPECT_EQ(wgetpixel(20, 21), 0);
    wfastputpixel(300, 150);
    EXPECT_EQ(wgetpixel(300, 150), 4);
}

TEST_F(Surface, CopyRespectsDestinationClip) {
    block src = wallocblock(320, 200), dst = wallocblock(320, 200);
    memset(wblockpixels(src), 6, 64000);
    wcopyscreen(0, 0, 319, 199, src, 0, 0, dst);
    EXPECT_EQ(memcmp(wblockpixels(src), wblockpixels(dst), 64000), 0);

    memset(wblockpixels(dst), 0, 64000);
    wclip(100, 50, 199, 149);
    wcopyscreen(0, 0, 319, 199, src, 0, 0, dst);
    int copied = 0;
    for (int i = 0; i < 64000; i++) copied += wblockpixels(dst)[i] == 6;
    EXPECT_EQ(copied, 100 * 100);
    EXPECT_EQ(wblockpixels(dst)[50 * 320 + 100], 6);
    EXPECT_EQ(wblockpixels(dst)[49 * 320 + 100], 0);
    wfreeblock(src);
    wfreeblock(dst);
}

TEST_F(Surface, CopyBetweenScreenAndBlock) {
    for (int i = 0; i < 64000; i++) zep_screen[i] = uint8_t(i);
    block b = wallocblock(16, 8);
    wcopyscreen(3, 4, 18, 11, nullptr, 0, 0, b);  // clip is the screen's, wide enough
    EXPECT_EQ(wblockpixels(b)[0], zep_screen[4 * 320 + 3]);
    EXPECT_EQ(wblockpixels(b)[7 * 16 + 15], zep_screen[11 * 320 + 18]);
    wfreeblock(b);
}

TEST_F(Surface, BlockSurfaceAndClear) {
    block b = wallocblock(64, 64);
    EXPECT_EQ(wblockpixels(b)[64 * 64], 0);  // spare byte
    wsetscreen(b);
    EXPECT_EQ(ZEP_SYS.curwidth, 64);
    EXPECT_EQ(bx, 63);
    EXPECT_EQ(by, 63);
    wcls(5);
    for (int i = 0; i < 4096; i++) ASSERT_EQ(wblockpixels(b)[i], 5);
    EXPECT_EQ(wblockpixels(b)[4096], 0);  // the spare byte is not pixels
    wnormscreen();
    EXPECT_EQ(ZEP_SYS.curwidth, 320);
    EXPECT_EQ(abuf, zep_screen);
    wfreeblock(b);
}

// The wide comparison against a byte-by-byte one: lengths around its step,
// a difference anywhere, pointers off any alignment.
TEST(SameBytes, AgreesWithMemcmp) {
    std::vector<uint8_t> a(200), b(200);
    for (size_t i = 0; i < a.size(); i++) a[i] = b[i] = uint8_t(i * 29 + 3);
    for (size_t off : {0, 1, 7}) {
        for (size_t n : {0, 1, 31, 32, 33, 64, 95, 160}) {
            EXPECT_TRUE(zep_same_bytes(&a[off], &b[off + 0], n)) << "equal, offset " << off << ", length " << n;
            for (size_t at = 0; at < n; at++) {
                b[off + at] ^= 0x40;
                EXPECT_FALSE(zep_same_bytes(&a[off], &b[off], n))
                    << "one byte differs at " << at << ", offset " << off << ", length " << n;
                b[off + at] ^= 0x40;
            }
            if (off + n < b.size()) {
                b[off + n] ^= 1;  // past the end: not looked at
                EXPECT_TRUE(zep_same_bytes(&a[off], &b[off], n)) << "past the end, offset " << off << ", length " << n;
                b[off + n] ^= 1;
            }
        }
    }
}

}  // namespace
