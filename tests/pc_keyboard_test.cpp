// The keyboard of the software PC: the keystroke buffer, kbhit and getch.
#include "pc/machine.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class Keyboard : public ::testing::Test {
  protected:
    void SetUp() override { pc_reset(); }
};

struct Key {
    uint8_t code;
    int extended;
};

TEST_F(Keyboard, ExtendedKeysComeAsZeroThenTheScanCode) {
    const struct {
        const char* name;
        std::vector<Key> keys;
        std::vector<int> codes;
    } cases[] = {
        {"up", {{dos::SCAN_UP, 1}}, {0, 72}},
        {"arrows",
         {{dos::SCAN_LEFT, 1}, {dos::SCAN_RIGHT, 1}, {dos::SCAN_DOWN, 1}},
         {0, 75, 0, 77, 0, 80}},
        {"home end page up page down",
         {{dos::SCAN_HOME, 1},
          {dos::SCAN_END, 1},
          {dos::SCAN_PAGE_UP, 1},
          {dos::SCAN_PAGE_DOWN, 1}},
         {0, 71, 0, 79, 0, 73, 0, 81}},
        {"insert delete F1 F10",
         {{dos::SCAN_INSERT, 1}, {dos::SCAN_DELETE, 1}, {dos::SCAN_F1, 1}, {dos::SCAN_F1 + 9, 1}},
         {0, 82, 0, 83, 0, 59, 0, 68}},
        {"plain keys", {{27, 0}, {13, 0}, {' ', 0}, {'H', 0}}, {27, 13, 32, 72}},
        {"mixed, in order", {{'a', 0}, {dos::SCAN_UP, 1}, {27, 0}}, {97, 0, 72, 27}},
        {"code 0 is not a plain key", {{0, 0}, {'x', 0}}, {'x'}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pc_reset();
        for (const Key& key : c.keys) {
            if (key.extended) {
                pc_key_press_extended(key.code);
            } else {
                pc_key_press(key.code);
            }
        }
        EXPECT_EQ(pc_keys_waiting(), c.codes.size());
        for (size_t i = 0; i < c.codes.size(); ++i) {
            EXPECT_NE(dos::kbhit(), 0) << "before code " << i;
            EXPECT_EQ(dos::getch(), c.codes[i]) << "code " << i;
            EXPECT_EQ(pc_keys_waiting(), c.codes.size() - i - 1) << "after code " << i;
        }
        EXPECT_EQ(dos::kbhit(), 0);
    }
}

TEST_F(Keyboard, KbhitPollsAndDoesNotTake) {
    std::vector<PollPoint> points;
    pc_set_poll_hook(
        [](void* context, PollPoint point) {
            static_cast<std::vector<PollPoint>*>(context)->push_back(point);
        },
        &points);
    EXPECT_EQ(dos::kbhit(), 0);
    pc_key_press('q');
    EXPECT_NE(dos::kbhit(), 0);
    EXPECT_NE(dos::kbhit(), 0);
    EXPECT_EQ(pc_keys_waiting(), 1u);
    EXPECT_EQ(points,
              (std::vector<PollPoint>{PollPoint::Kbhit, PollPoint::Kbhit, PollPoint::Kbhit}));
    EXPECT_EQ(dos::getch(), 'q');
    EXPECT_EQ(points.size(), 3u); // a key was waiting: getch did not poll
}

// getch polls until the host delivers a key; here the third poll brings one.
TEST_F(Keyboard, GetchWaitsThroughPollsForAKey) {
    int polls = 0;
    pc_set_poll_hook(
        [](void* context, PollPoint point) {
            EXPECT_EQ(point, PollPoint::Getch);
            if (++*static_cast<int*>(context) == 3) {
                pc_key_press_extended(dos::SCAN_DOWN);
            }
        },
        &polls);
    EXPECT_EQ(dos::getch(), 0);
    EXPECT_EQ(dos::getch(), 80);
    EXPECT_EQ(polls, 3);
}

TEST_F(Keyboard, FullBufferDropsFurtherKeys) {
    for (int i = 0; i < 20; ++i) {
        pc_key_press(static_cast<uint8_t>('a' + i));
    }
    EXPECT_EQ(pc_keys_waiting(), 15u);
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(dos::getch(), 'a' + i);
    }
    EXPECT_EQ(dos::kbhit(), 0);
    pc_key_press_extended(dos::SCAN_UP); // room again
    EXPECT_EQ(pc_keys_waiting(), 2u);
}

} // namespace
