#include "editor/sprslots.h"
#include "tests/editor/editor_fixture.h"
#include "toolkit/device/machine.h"
#include "toolkit/device/pump.h"

namespace {

using Slots = EditorTest;

// Slot i holds a 1x1 block whose pixel is i % 250 + 1, so moves are visible.
static void fill(int from, int to) {
    for (int i = from; i <= to; i++) {
        block b = wallocblock(1, 1);
        b[4] = uint8_t(i % 250 + 1);
        sprites[i] = b;
    }
}
static int tag(int slot) { return sprites[slot] ? sprites[slot][4] : 0; }

TEST_F(Slots, DeleteMovesTheSlotsAboveDown) {
    fill(0, SPR_LASTSLOT);
    snum = 5;
    delete_slot();
    EXPECT_EQ(tag(4), 4 % 250 + 1);
    EXPECT_EQ(tag(5), 6 % 250 + 1);
    EXPECT_EQ(tag(1999), 2000 % 250 + 1);
    EXPECT_EQ(tag(2000), 0);
    fill(SPR_LASTSLOT, SPR_LASTSLOT);
    snum = SPR_LASTSLOT;
    delete_slot();  // only empties slot 2000
    EXPECT_EQ(tag(2000), 0);
    EXPECT_EQ(tag(1999), 2000 % 250 + 1);
    snum = 1999;
    delete_slot();
    EXPECT_EQ(tag(1999), 0);
    EXPECT_EQ(tag(1998), 1999 % 250 + 1);
}

TEST_F(Slots, InsertOpensASlotUnlessTheLastIsTaken) {
    fill(0, 10);
    snum = 5;
    insert_slot();
    EXPECT_EQ(tag(5), 0);
    EXPECT_EQ(tag(6), 5 % 250 + 1);
    EXPECT_EQ(tag(11), 10 % 250 + 1);
    EXPECT_EQ(tag(4), 4 % 250 + 1);

    fill(SPR_LASTSLOT, SPR_LASTSLOT);
    snum = 2;
    insert_slot();  // slot 2000 occupied: nothing moves
    EXPECT_EQ(tag(2), 2 % 250 + 1);
    EXPECT_EQ(tag(2000), 2000 % 250 + 1);

    snum = SPR_LASTSLOT;
    wfreeblock(sprites[SPR_LASTSLOT]);
    sprites[SPR_LASTSLOT] = nullptr;
    fill(1999, 1999);
    insert_slot();
    EXPECT_EQ(tag(2000), 0);
    EXPECT_EQ(tag(1999), 1999 % 250 + 1);
}

// A message shows for two seconds; Enter or Escape ends it at once and is
// taken, another key waits for whoever reads keys next.
TEST_F(Slots, AMessageEndsEarlyOnEnterOrEscape) {
    struct message_case {
        const char* what;
        int key;
        bool early;
    } const cases[] = {{"Escape", 27, true}, {"Enter", 13, true}, {"a letter", 'a', false}, {"no key", -1, false}};
    for (const message_case& c : cases) {
        while (zep_key_waiting()) zep_key_take();
        if (c.key >= 0) zep_key_push(c.key);
        const uint64_t t0 = zep_now_us();
        timedmessage("Could not save the sprites!");
        const uint64_t took = zep_now_us() - t0;
        if (c.early)
            EXPECT_LT(took, 100000u) << c.what;
        else
            EXPECT_GE(took, 2000000u) << c.what;
        EXPECT_EQ(zep_key_waiting(), c.key == 'a') << c.what;
    }
    while (zep_key_waiting()) zep_key_take();
}

}  // namespace
