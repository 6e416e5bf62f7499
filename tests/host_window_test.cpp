// The window host on SDL's dummy video driver, fed input through SDL's own event queue as
// the window system would feed it.
#include "dos/dos.h"
#include "host/host.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

class WindowHost : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        pc_reset();
        options = {};
        options.program = "test";
        options.kind = HostKind::Window;
        int exit_code = 0;
        ASSERT_TRUE(host_window.open(&options, &exit_code));
        host_session_begin(&host_window, &options);
    }

    void TearDown() override {
        host_session_end();
        host_window.close();
    }

    HostOptions options;
};

void push_key(SDL_Keycode key) {
    SDL_Event event = {};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = key;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
}

// The keys a program's loop reads, as the programs read them, up to and with Esc.
std::vector<int> keys_until_esc() {
    std::vector<int> keys;
    for (int pass = 0; pass < 100000 && (keys.empty() || keys.back() != 27); pass++) {
        if (dos::kbhit()) {
            int key = dos::getch();
            if (key == 0) {
                key = dos::getch();
            }
            keys.push_back(key);
        }
    }
    return keys;
}

// Regression: a burst of keys longer than the 15-key BIOS buffer lost all but 15 of them.
TEST_F(WindowHost, BurstOfKeysReachesTheProgramWhole) {
    for (int i = 0; i < 40; i++) {
        push_key(SDLK_LEFT);
    }
    push_key(SDLK_ESCAPE);
    std::vector<int> expected(40, 75);
    expected.push_back(27);
    EXPECT_EQ(keys_until_esc(), expected);
}

dos::RealModeRegisters int33(uint16_t ax, uint16_t cx = 0, uint16_t dx = 0) {
    dos::RealModeRegisters registers = {};
    registers.eax = ax;
    registers.ecx = cx;
    registers.edx = dx;
    dos::dpmi_simulate_interrupt(0x33, &registers);
    return registers;
}

// The window shows each pixel as 2x2: the mouse at window (201, 99) is on picture pixel
// (100, 49), which the driver, set to eighth pixels, holds as (800, 392).
TEST_F(WindowHost, MouseGoesToThePictureUnderIt) {
    int33(0x0000);
    int33(0x000F, 8, 8);
    int33(0x0007, 0, 5112);
    int33(0x0008, 0, 3832);
    SDL_Event event = {};
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.button = SDL_BUTTON_RIGHT;
    event.button.x = 201;
    event.button.y = 99;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
    dos::kbhit(); // the pointer moves to the press
    dos::kbhit(); // and the button goes down there
    const dos::RealModeRegisters state = int33(0x0003);
    EXPECT_EQ(state.ebx & 0xFFFF, 2u);
    EXPECT_EQ(state.ecx & 0xFFFF, 800u);
    EXPECT_EQ(state.edx & 0xFFFF, 392u);
}

} // namespace
