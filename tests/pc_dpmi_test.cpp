// The DPMI host of the software PC: selectors, simulated interrupts, real-mode callbacks.
#include "pc/machine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <utility>
#include <vector>

namespace {

using dos::RealModeCallback;
using dos::RealModeRegisters;

std::vector<RealModeRegisters> seen; // the structure as each procedure call found it

void record(RealModeRegisters* registers) {
    seen.push_back(*registers);
}

// Behaves as a handler may: changes registers it was given, SP and CS:IP excepted.
void clobber(RealModeRegisters* registers) {
    seen.push_back(*registers);
    registers->eax = 0x1234;
    registers->esi = 0xBEEF;
    registers->ds = 0x4321;
}

class Dpmi : public ::testing::Test {
  protected:
    void SetUp() override {
        pc_reset();
        seen.clear();
    }
};

TEST_F(Dpmi, SegmentSelectorHasTheSegmentBaseAndIsHandedOutOnce) {
    uint16_t video = 0, again = 0, text = 0;
    ASSERT_EQ(dos::dpmi_segment_to_selector(0xA000, &video), 1);
    ASSERT_EQ(dos::dpmi_segment_to_selector(0xA000, &again), 1);
    ASSERT_EQ(dos::dpmi_segment_to_selector(0xB800, &text), 1);
    EXPECT_EQ(video, again);
    EXPECT_NE(video, text);
    EXPECT_NE(video, 0);
    EXPECT_NE(video, dos::code_selector());
    EXPECT_EQ(dpmi_selector_segment(video).base, 0xA0000u);
    EXPECT_EQ(dpmi_selector_segment(text).base, 0xB8000u);
}

// Catches a lookup kept from before a selector was handed out: the flat segment it named
// then must give way to the new descriptor's base and limit.
TEST_F(Dpmi, HandingOutASelectorReplacesWhatItLookedUpBefore) {
    const SelectorSegment before = dpmi_selector_segment(0x0087);
    EXPECT_EQ(before.base, 0u);
    EXPECT_EQ(before.limit, 0xFFFFFFFFu);
    uint16_t video = 0;
    ASSERT_EQ(dos::dpmi_segment_to_selector(0xA000, &video), 1);
    ASSERT_EQ(video, 0x0087);
    const SelectorSegment after = dpmi_selector_segment(video);
    EXPECT_EQ(after.base, 0xA0000u);
    EXPECT_EQ(after.limit, 0xFFFFu);
}

// Catches a drawing offset that runs off its 64 KB window (a negative row, say) landing in
// conventional memory below it instead of stopping the program.
TEST_F(Dpmi, AccessPastTheSegmentLimitIsAProtectionFault) {
    uint16_t video = 0;
    ASSERT_EQ(dos::dpmi_segment_to_selector(0xA000, &video), 1);
    dos::far_write8(video, 0xFFFF, 1); // the last byte of the window is allowed
    EXPECT_DEATH(dos::far_write8(video, 0x10000, 1), "general protection fault");
    EXPECT_DEATH(dos::far_read8(video, 0xFFFFFFB0), "general protection fault");
}

TEST_F(Dpmi, SimulatedInterruptReachesTheMouseDriverAndKeepsTheCallersStack) {
    RealModeRegisters registers = {};
    registers.ip = 0x1111;
    registers.cs = 0x2222;
    registers.sp = 0x3333;
    registers.ss = 0x4444;
    ASSERT_EQ(dos::dpmi_simulate_interrupt(0x33, &registers), 1);
    EXPECT_EQ(registers.eax & 0xFFFF, 0xFFFFu);
    EXPECT_EQ(registers.ip, 0x1111);
    EXPECT_EQ(registers.cs, 0x2222);
    EXPECT_EQ(registers.sp, 0x3333);
    EXPECT_EQ(registers.ss, 0x4444);
}

// Mode 12h through 0300h, then a byte through the A000h selector lands in all four planes.
TEST_F(Dpmi, SimulatedInterruptReachesTheVideoBiosAndTheSelectorTheWindow) {
    RealModeRegisters registers = {};
    registers.eax = 0x0012;
    ASSERT_EQ(dos::dpmi_simulate_interrupt(0x10, &registers), 1);
    EXPECT_EQ(pc_in_text_mode(), 0);
    uint16_t video = 0;
    ASSERT_EQ(dos::dpmi_segment_to_selector(0xA000, &video), 1);
    pc_counters_clear();
    dos::far_write8(video, 0x10, 0x5A);
    EXPECT_EQ(pc_counters().video_writes, 1u);
    for (int plane = 0; plane < 4; ++plane) {
        EXPECT_EQ(pc_plane_byte(plane, 0x10), 0x5A) << "plane " << plane;
    }
    registers = {};
    registers.eax = 0x0003;
    ASSERT_EQ(dos::dpmi_simulate_interrupt(0x10, &registers), 1);
    EXPECT_NE(pc_in_text_mode(), 0);
}

TEST_F(Dpmi, UnknownInterruptLeavesTheRegistersAlone) {
    RealModeRegisters registers = {};
    registers.eax = 0x0000;
    registers.ebx = 0x55;
    const RealModeRegisters before = registers;
    ASSERT_EQ(dos::dpmi_simulate_interrupt(0x21, &registers), 1);
    EXPECT_EQ(0, memcmp(&before, &registers, sizeof registers));
}

// The far call: the caller's return address goes on its stack, the procedure sees the
// caller's registers with SP 4 lower and CS:IP at the callback, and the far return pops
// CS:IP back, leaving the procedure's other registers to the caller.
TEST_F(Dpmi, CallbackRunsTheProcedureAndReturnsAsFromAFarCall) {
    RealModeRegisters callback_registers = {};
    RealModeCallback callback = {clobber, dos::code_selector(), 0, 0};
    ASSERT_EQ(dos::dpmi_allocate_callback(&callback, &callback_registers), 1);

    RealModeRegisters caller = {};
    caller.eax = 0x0001;
    caller.ebx = 0x0002;
    caller.ecx = 0x0140;
    caller.edx = 0x00F0;
    caller.edi = 0x0007;
    caller.ds = 0x0E00;
    caller.cs = 0x0E00;
    caller.ip = 0x0215;
    caller.ss = 0x2000;
    caller.sp = 0x0100;
    dpmi_call_callback(callback.real_mode_segment, callback.real_mode_offset, &caller);

    ASSERT_EQ(seen.size(), 1u);
    const RealModeRegisters& in = seen[0];
    EXPECT_EQ(in.eax, 0x0001u);
    EXPECT_EQ(in.ebx, 0x0002u);
    EXPECT_EQ(in.ecx, 0x0140u);
    EXPECT_EQ(in.edx, 0x00F0u);
    EXPECT_EQ(in.edi, 0x0007u);
    EXPECT_EQ(in.ds, 0x0E00);
    EXPECT_EQ(in.ss, 0x2000);
    EXPECT_EQ(in.sp, 0x00FC);
    EXPECT_EQ(in.cs, callback.real_mode_segment);
    EXPECT_EQ(in.ip, callback.real_mode_offset);
    // The return address lies on the caller's stack, IP below CS.
    const uint32_t stack = 0x2000u * 16 + 0x00FC;
    EXPECT_EQ(bus_memory_read(stack) | bus_memory_read(stack + 1) << 8, 0x0215);
    EXPECT_EQ(bus_memory_read(stack + 2) | bus_memory_read(stack + 3) << 8, 0x0E00);

    EXPECT_EQ(caller.cs, 0x0E00);
    EXPECT_EQ(caller.ip, 0x0215);
    EXPECT_EQ(caller.ss, 0x2000);
    EXPECT_EQ(caller.sp, 0x0100);
    EXPECT_EQ(caller.eax, 0x1234u);
    EXPECT_EQ(caller.esi, 0xBEEFu);
    EXPECT_EQ(caller.ds, 0x4321);
    EXPECT_EQ(caller.ebx, 0x0002u);
}

TEST_F(Dpmi, CallerWithoutAStackRunsOnTheHostsAndGetsNoneBack) {
    RealModeRegisters callback_registers = {};
    RealModeCallback callback = {record, dos::code_selector(), 0, 0};
    ASSERT_EQ(dos::dpmi_allocate_callback(&callback, &callback_registers), 1);
    RealModeRegisters caller = {};
    caller.cs = 0x0E00;
    caller.ip = 0x0215;
    for (int call = 0; call < 2; ++call) {
        dpmi_call_callback(callback.real_mode_segment, callback.real_mode_offset, &caller);
        EXPECT_EQ(caller.ss, 0) << "call " << call;
        EXPECT_EQ(caller.sp, 0) << "call " << call;
        EXPECT_EQ(caller.cs, 0x0E00) << "call " << call;
        EXPECT_EQ(caller.ip, 0x0215) << "call " << call;
    }
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_NE(seen[0].ss, 0);
    EXPECT_EQ(seen[0].ss, seen[1].ss);
    EXPECT_EQ(seen[0].sp, seen[1].sp); // the stack balanced after the first call
}

// A callback called while another runs on the host's stack gets a stack of its own below
// the first one's, so the outer return address survives the inner call.
RealModeCallback inner_callback;

void call_inner(RealModeRegisters* registers) {
    seen.push_back(*registers);
    RealModeRegisters caller = {};
    caller.cs = 0x0E00;
    caller.ip = 0x0300;
    dpmi_call_callback(inner_callback.real_mode_segment, inner_callback.real_mode_offset, &caller);
    EXPECT_EQ(caller.ip, 0x0300);
}

TEST_F(Dpmi, NestedCallbacksOnTheHostsStackKeepTheirReturnAddresses) {
    RealModeRegisters outer_registers = {}, inner_registers = {};
    RealModeCallback outer = {call_inner, dos::code_selector(), 0, 0};
    inner_callback = {record, dos::code_selector(), 0, 0};
    ASSERT_EQ(dos::dpmi_allocate_callback(&outer, &outer_registers), 1);
    ASSERT_EQ(dos::dpmi_allocate_callback(&inner_callback, &inner_registers), 1);
    RealModeRegisters caller = {};
    caller.cs = 0x0E00;
    caller.ip = 0x0215;
    dpmi_call_callback(outer.real_mode_segment, outer.real_mode_offset, &caller);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].ss, seen[0].ss);
    EXPECT_LT(seen[1].sp, seen[0].sp);
    EXPECT_EQ(caller.ip, 0x0215);
    EXPECT_EQ(caller.cs, 0x0E00);
    EXPECT_EQ(caller.ss, 0);
    EXPECT_EQ(caller.sp, 0);
}

// Sixteen callbacks at once, each with its own address leading to its own structure.
TEST_F(Dpmi, SixteenCallbacksEachWithItsOwnAddress) {
    RealModeRegisters structures[17] = {};
    RealModeCallback callbacks[17] = {};
    std::set<std::pair<uint16_t, uint16_t>> addresses;
    for (int i = 0; i < 16; ++i) {
        callbacks[i] = {record, dos::code_selector(), 0, 0};
        ASSERT_EQ(dos::dpmi_allocate_callback(&callbacks[i], &structures[i]), 1) << i;
        addresses.insert({callbacks[i].real_mode_segment, callbacks[i].real_mode_offset});
        EXPECT_NE(callbacks[i].real_mode_segment | callbacks[i].real_mode_offset, 0) << i;
    }
    EXPECT_EQ(addresses.size(), 16u);
    callbacks[16] = {record, dos::code_selector(), 0, 0};
    EXPECT_EQ(dos::dpmi_allocate_callback(&callbacks[16], &structures[16]), 0);

    for (int i = 0; i < 16; ++i) {
        RealModeRegisters caller = {};
        caller.eax = static_cast<uint32_t>(100 + i);
        dpmi_call_callback(callbacks[i].real_mode_segment, callbacks[i].real_mode_offset, &caller);
        EXPECT_EQ(structures[i].eax, static_cast<uint32_t>(100 + i)) << i;
    }
    EXPECT_EQ(seen.size(), 16u);

    // A freed slot can be had again.
    ASSERT_EQ(dos::dpmi_free_callback(&callbacks[5]), 1);
    EXPECT_EQ(dos::dpmi_allocate_callback(&callbacks[16], &structures[16]), 1);
}

TEST_F(Dpmi, FreedOrUnknownCallbackAddressDoesNothing) {
    RealModeRegisters callback_registers = {};
    RealModeCallback callback = {record, dos::code_selector(), 0, 0};
    ASSERT_EQ(dos::dpmi_allocate_callback(&callback, &callback_registers), 1);
    RealModeCallback unknown = {record, dos::code_selector(), callback.real_mode_segment,
                                static_cast<uint16_t>(callback.real_mode_offset + 1)};
    EXPECT_EQ(dos::dpmi_free_callback(&unknown), 0);

    ASSERT_EQ(dos::dpmi_free_callback(&callback), 1);
    EXPECT_EQ(dos::dpmi_free_callback(&callback), 0);

    RealModeRegisters caller = {};
    caller.eax = 7;
    caller.cs = 0x0E00;
    const RealModeRegisters before = caller;
    dpmi_call_callback(callback.real_mode_segment, callback.real_mode_offset, &caller);
    dpmi_call_callback(0, 0, &caller);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(0, memcmp(&before, &caller, sizeof caller));
}

TEST_F(Dpmi, CallbackNeedsAProcedureUnderTheProgramsCodeSelector) {
    RealModeRegisters callback_registers = {};
    RealModeCallback no_selector = {record, 0, 0, 0};
    RealModeCallback no_procedure = {nullptr, dos::code_selector(), 0, 0};
    EXPECT_EQ(dos::dpmi_allocate_callback(&no_selector, &callback_registers), 0);
    EXPECT_EQ(dos::dpmi_allocate_callback(&no_procedure, &callback_registers), 0);
}

} // namespace
