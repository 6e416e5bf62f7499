// The mouse driver of the software PC: int 33h functions, motion and buttons from the
// host, and the handler reached through a DPMI real-mode callback.
#include "pc/machine.h"
#include "pc_model.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using dos::RealModeCallback;
using dos::RealModeRegisters;

// Drives the emulated mouse driver from both ends, with int 33h calls as a program makes them and
// pc_mouse_ functions as the host does, then checks mouse_position() and what the handler
// received. The fixture resets the machine, allocates a callback around the handler and connects
// it, so a test begins with events being delivered. The handler appends to this vector, which
// outlives the fixture and has to be cleared before calls are counted. Table-driven tests run
// their cases within one fixture, so each case first puts back the driver state it depends on.
std::vector<RealModeRegisters> calls; // the handler's registers, one entry per call

// Stores a copy, because successive calls are delivered through the same callback_registers
// structure and a kept pointer would show only the latest event.
void handler(RealModeRegisters* registers) {
    calls.push_back(*registers);
}

// Gives a signed coordinate the 16-bit form a register holds: -5 becomes 0xFFFB, which the driver
// must read back as negative.
uint16_t u16(int32_t value) {
    return static_cast<uint16_t>(value);
}

// A reset driver with the test's handler connected for every event.
class Mouse : public ::testing::Test {
  protected:
    void SetUp() override {
        pc_reset();
        calls.clear();
        callback = {handler, dos::code_selector(), 0, 0};
        ASSERT_EQ(dos::dpmi_allocate_callback(&callback, &callback_registers), 1);
        // The reset has to precede connect, since function 0000h also disconnects the handler.
        ASSERT_EQ(int33(0x0000).eax & 0xFFFF, 0xFFFFu);
        connect(0x007F);
    }

    // The mask has one bit per event: bit 0 motion, then press and release pairs for left (1, 2),
    // right (3, 4) and middle (5, 6). 0x7F therefore selects all seven and 0 disconnects.
    void connect(uint16_t mask) {
        int33(0x000C, mask, callback.real_mode_offset, callback.real_mode_segment);
    }

    // The program's setting: eighth pixels over 640x480, ratio 8/8.
    void eighth_pixels() {
        int33(0x000F, 8, 8);
        // The maximum is the last pixel times eight: 639 * 8 = 5112 here and 479 * 8 = 3832
        // vertically.
        int33(0x0007, 0, 5112);
        int33(0x0008, 0, 3832);
    }

    RealModeCallback callback = {};
    RealModeRegisters callback_registers = {};
};

TEST_F(Mouse, ResetAnswersInstalledAndRestoresTheDefaults) {
    RealModeRegisters video = {};
    // Video mode 12h makes the screen 640x480, so the reset below centres on 320, 240. In the text
    // mode that SetUp leaves, the centre would be 320, 100.
    video.eax = 0x0012;
    dos::dpmi_simulate_interrupt(0x10, &video);
    eighth_pixels();
    int33(0x0004, 4000, 3000);

    const RealModeRegisters answer = int33(0x0000);
    EXPECT_EQ(answer.eax & 0xFFFF, 0xFFFFu);
    EXPECT_EQ(answer.ebx & 0xFFFF, 3u); // three buttons
    EXPECT_EQ(mouse_position().x, 320);
    EXPECT_EQ(mouse_position().y, 240);

    // Range back to the screen, ratio back to 8/16, handler disconnected.
    int33(0x0004, 5000, 5000);
    EXPECT_EQ(mouse_position().x, 639);
    EXPECT_EQ(mouse_position().y, 479);
    int33(0x0004, 100, 100);
    // At 8/16 mickeys per 8 units, 16 mickeys move 16 units across but only 8 down, giving 116 and
    // 108. The same motion would also have reached a handler that was still connected.
    pc_mouse_motion(16, 16);
    EXPECT_EQ(mouse_position().x, 116);
    EXPECT_EQ(mouse_position().y, 108);
    EXPECT_TRUE(calls.empty());
}

TEST_F(Mouse, ResetInTextModeCentresOnTheTextScreen) {
    int33(0x0000);
    EXPECT_EQ(mouse_position().x, 320);
    EXPECT_EQ(mouse_position().y, 100);
    int33(0x0004, 1000, 1000);
    EXPECT_EQ(mouse_position().x, 639);
    EXPECT_EQ(mouse_position().y, 199);
}

TEST_F(Mouse, NoMouseAnswersZeroAndReportsNothing) {
    pc_mouse_set_present(0);
    EXPECT_EQ(int33(0x0000).eax & 0xFFFF, 0u);
    // Connecting again after the failed reset shows that the silence comes from the absent mouse
    // and not merely from a disconnected handler.
    connect(0x007F);
    pc_mouse_motion(5, 5);
    pc_mouse_move_to(10, 10);
    pc_mouse_buttons(1);
    EXPECT_TRUE(calls.empty());
}

// One row serves both axes. It checks the pointer twice: right after the range call, which may
// move it, and after a set-position call that may aim outside the range.
struct RangeCase {
    const char* name;
    int32_t start;
    int32_t first; // CX and DX of the range call, as given
    int32_t second;
    int32_t after_range;
    int32_t set_to;
    int32_t after_set;
};

const RangeCase range_cases[] = {
    {"eighth pixels of 640 columns", 320, 0, 5112, 320, 5200, 5112},
    {"min and max swapped", 320, 5112, 0, 320, -5, 0},
    {"pointer above the range moves down to max", 320, 0, 100, 100, 50, 50},
    {"pointer below the range moves up to min", 320, 400, 600, 400, 700, 600},
    {"one-unit range", 320, 7, 7, 7, 0, 7},
    {"negative minimum", 320, -100, 100, 100, -50, -50},
    {"largest positions", 0, 0, 32767, 0, 32767, 32767},
};

// Every case on both axes: 0007h horizontally, 0008h vertically.
TEST_F(Mouse, RangeClampsThePointer) {
    for (const RangeCase& c : range_cases) {
        SCOPED_TRACE(c.name);
        // Opens both axes to -32768..32767 so that the start position is not clamped by the
        // previous case; after the one-unit range the pointer could otherwise not leave 7.
        int33(0x0007, 0x8000, 0x7FFF);
        int33(0x0008, 0x8000, 0x7FFF);
        int33(0x0004, u16(c.start), u16(c.start));
        int33(0x0007, u16(c.first), u16(c.second));
        EXPECT_EQ(mouse_position().x, c.after_range);
        // The vertical position must still be the start value, as 0007h limits only the horizontal
        // axis.
        EXPECT_EQ(mouse_position().y, c.start);
        int33(0x0008, u16(c.first), u16(c.second));
        EXPECT_EQ(mouse_position().y, c.after_range);
        int33(0x0004, u16(c.set_to), u16(c.set_to));
        EXPECT_EQ(mouse_position().x, c.after_set);
        EXPECT_EQ(mouse_position().y, c.after_set);
    }
}

struct RatioCase {
    const char* name;
    uint16_t ratio; // mickeys per 8 units, both axes
    int32_t start;
    std::vector<int32_t> mickeys;   // one motion each, the same on both axes
    std::vector<int32_t> positions; // after each motion
};

// Each mickey is worth 8 / ratio units and the remainder carries over. At ratio 3, 8 gives 2
// remainder 2, then 10 gives 3 remainder 1, then 9 gives 3: 2002, 2005, 2008. Backwards the
// division rounds towards zero, so the first mickey at ratio 16 leaves the pointer at 2000.
const RatioCase ratio_cases[] = {
    {"8: a mickey a unit", 8, 2000, {1, 5, -3}, {2001, 2006, 2003}},
    {"16: half a unit, the remainder kept", 16, 2000, {1, 1, 3, 1}, {2000, 2001, 2002, 2003}},
    {"16 backwards", 16, 2000, {-1, -1, -3}, {2000, 1999, 1998}},
    {"4: two units a mickey", 4, 2000, {1, -1}, {2002, 2000}},
    {"3: eighths carried over", 3, 2000, {1, 1, 1}, {2002, 2005, 2008}},
    {"no motion still counts as one", 8, 2000, {0}, {2000}},
    {"clamped at the range, no overshoot kept", 8, 5110, {5, -1}, {5112, 5111}},
    {"clamped at zero", 8, 2, {-10, 1}, {0, 1}},
    {"ratio 0 keeps the old ratio", 0, 2000, {1}, {2001}},
};

TEST_F(Mouse, MotionFollowsTheMickeyRatio) {
    for (const RatioCase& c : ratio_cases) {
        SCOPED_TRACE(c.name);
        int33(0x0000);
        connect(0x0001);
        // Gives the ratio 0 case a known ratio to keep. The reset leaves 16 vertically, at which
        // its single mickey would not move the pointer down.
        int33(0x000F, 8, 8);
        int33(0x0007, 0, 5112);
        int33(0x0008, 0, 5112);
        int33(0x000F, c.ratio, c.ratio);
        int33(0x0004, u16(c.start), u16(c.start));
        calls.clear();
        for (size_t i = 0; i < c.mickeys.size(); ++i) {
            pc_mouse_motion(c.mickeys[i], c.mickeys[i]);
            EXPECT_EQ(mouse_position().x, c.positions[i]) << "motion " << i;
            EXPECT_EQ(mouse_position().y, c.positions[i]) << "motion " << i;
        }
        // Every motion makes one call, even when the pointer stays put because of a clamp, a
        // pending fraction or zero mickeys.
        EXPECT_EQ(calls.size(), c.mickeys.size());
    }
}

enum class Step { Motion, Buttons };

// Conditions list only the calls made, so they need not pair up with the steps. With mask 0x54,
// both presses go unreported and the final release of two buttons gives one call with 0x04 | 0x10
// = 0x14.
struct MaskCase {
    const char* name;
    uint16_t mask;
    std::vector<std::pair<Step, uint32_t>> steps; // motion of 1 mickey, or a button state
    std::vector<uint32_t> conditions;             // AX of each handler call
};

const MaskCase mask_cases[] = {
    {"all events: motion", 0x7F, {{Step::Motion, 0}}, {0x01}},
    {"motion masked out", 0x7E, {{Step::Motion, 0}}, {}},
    {"left press and release", 0x7F, {{Step::Buttons, 1}, {Step::Buttons, 0}}, {0x02, 0x04}},
    {"right press and release", 0x7F, {{Step::Buttons, 2}, {Step::Buttons, 0}}, {0x08, 0x10}},
    {"middle press and release", 0x7F, {{Step::Buttons, 4}, {Step::Buttons, 0}}, {0x20, 0x40}},
    {"two buttons at once: one call", 0x7F, {{Step::Buttons, 3}}, {0x0A}},
    {"left moves to right", 0x7F, {{Step::Buttons, 1}, {Step::Buttons, 2}}, {0x02, 0x0C}},
    {"only releases", 0x54, {{Step::Buttons, 1}, {Step::Buttons, 3}, {Step::Buttons, 0}}, {0x14}},
    {"AX carries only the selected bits", 0x02, {{Step::Buttons, 3}}, {0x02}},
    {"no change, no call", 0x7F, {{Step::Buttons, 1}, {Step::Buttons, 1}}, {0x02}},
    {"buttons beyond the third are not there", 0x7F, {{Step::Buttons, 8}}, {}},
    {"mask 0 disables the handler", 0x00, {{Step::Motion, 0}, {Step::Buttons, 1}}, {}},
    {"motion only", 0x01, {{Step::Buttons, 1}, {Step::Motion, 0}, {Step::Buttons, 0}}, {0x01}},
};

TEST_F(Mouse, MaskSelectsTheEventsThatCallTheHandler) {
    for (const MaskCase& c : mask_cases) {
        SCOPED_TRACE(c.name);
        int33(0x0000);
        // Events are changes from the previous button state, and a case may end with buttons held.
        // Releasing them while the handler is disconnected keeps that release out of this case.
        pc_mouse_buttons(0);
        connect(c.mask);
        calls.clear();
        for (const auto& [step, value] : c.steps) {
            if (step == Step::Motion) {
                pc_mouse_motion(1, 1);
            } else {
                pc_mouse_buttons(value);
            }
        }
        ASSERT_EQ(calls.size(), c.conditions.size());
        for (size_t i = 0; i < calls.size(); ++i) {
            EXPECT_EQ(calls[i].eax, c.conditions[i]) << "call " << i;
        }
    }
}

TEST_F(Mouse, HandlerGetsConditionsButtonsPositionAndMickeys) {
    eighth_pixels();
    int33(0x0004, 2560, 1920);
    pc_mouse_motion(3, -2);
    pc_mouse_buttons(5);
    pc_mouse_motion(-1, 0);
    ASSERT_EQ(calls.size(), 3u);

    // SI and DI are running mickey counts, not the last motion: 3, then 3 - 1 = 2, while -2 stays
    // as 0xFFFE. Button state 5 is left plus middle, hence the condition 0x02 | 0x20 = 0x22.
    const struct {
        uint32_t ax, bx, cx, dx, si, di;
    } expected[] = {
        {0x01, 0, 2563, 1918, 3, 0xFFFE},
        {0x22, 5, 2563, 1918, 3, 0xFFFE},
        {0x01, 5, 2562, 1918, 2, 0xFFFE},
    };
    for (size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(calls[i].eax, expected[i].ax);
        EXPECT_EQ(calls[i].ebx, expected[i].bx);
        EXPECT_EQ(calls[i].ecx, expected[i].cx);
        EXPECT_EQ(calls[i].edx, expected[i].dx);
        EXPECT_EQ(calls[i].esi, expected[i].si);
        EXPECT_EQ(calls[i].edi, expected[i].di);
    }
}

TEST_F(Mouse, MoveToReachesTheEighthPixelInOneMotion) {
    const struct {
        const char* name;
        uint16_t ratio_x, ratio_y;
        int32_t x, y;       // host pixel
        int32_t at_x, at_y; // driver position afterwards
    } cases[] = {
        {"ratio 8/8", 8, 8, 320, 240, 2560, 1920},
        {"ratio 8/16", 8, 16, 1, 479, 8, 3832},
        {"ratio 10/13", 10, 13, 639, 0, 5112, 0},
        {"past the range", 8, 8, 700, -3, 5112, 0},
        // Regression: eight units a pixel overflowed the motion's mickeys, which then wrapped
        // round to the opposite edge.
        {"far past the range", 8, 8, 300000000, -300000000, 5112, 0},
        {"the farthest pixels", 10, 13, INT32_MIN, INT32_MAX, 0, 3832},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int33(0x0000);
        connect(0x007F);
        eighth_pixels();
        // Must follow eighth_pixels, which sets the ratio to 8/8.
        int33(0x000F, c.ratio_x, c.ratio_y);
        int33(0x0004, 1001, 1003); // an odd start leaves remainders on coarse ratios
        pc_mouse_motion(1, 1);
        // Drops the call made by the preparatory motion, so the single call expected below belongs
        // to the move alone.
        calls.clear();
        pc_mouse_move_to(c.x, c.y);
        EXPECT_EQ(mouse_position().x, c.at_x);
        EXPECT_EQ(mouse_position().y, c.at_y);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].eax, 1u);
        EXPECT_EQ(calls[0].ecx, static_cast<uint32_t>(c.at_x));
        EXPECT_EQ(calls[0].edx, static_cast<uint32_t>(c.at_y));
    }
}

TEST_F(Mouse, SetPositionCallsNoHandler) {
    // Needed for the vertical position: the text screen's default range ends at 199 and would
    // clamp 200.
    eighth_pixels();
    int33(0x0004, 100, 200);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(mouse_position().x, 100);
    EXPECT_EQ(mouse_position().y, 200);
}

// The round trip a program makes: callback, handler on, events, handler off, free.
TEST_F(Mouse, DisconnectedOrFreedHandlerIsNotReached) {
    pc_mouse_motion(1, 0);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(callback_registers.eax, 1u); // delivered in the callback's own structure

    connect(0x0000);
    pc_mouse_motion(1, 0);
    EXPECT_EQ(calls.size(), 1u);

    // Reconnects before freeing, so the driver still holds the callback's address when the events
    // arrive. Freeing alone must then keep the handler from being reached.
    connect(0x007F);
    ASSERT_EQ(dos::dpmi_free_callback(&callback), 1);
    pc_mouse_motion(1, 0);
    pc_mouse_buttons(1);
    EXPECT_EQ(calls.size(), 1u);
}

} // namespace
