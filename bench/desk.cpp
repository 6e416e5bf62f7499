// The demo desktop set up for a measurement, as windemo sets it up.
#include "bench/desk.h"

#include "input/input.h"

#include <cstring>

void desk_power_on(DemoDesk* desk) {
    pc_reset();
    std::memset(&desk->screen, 0, sizeof desk->screen);
    std::memset(&desk->desktop, 0, sizeof desk->desktop);
    desk->loop = DemoLoop{};
}

void desk_start(DemoDesk* desk) {
    desk_power_on(desk);
    const DisplayConfig config = {&desk->screen,
                                  SCREEN_WIDTH,
                                  SCREEN_HEIGHT,
                                  SCREEN_DEPTH,
                                  {SCREEN_WIDTH, SCREEN_HEIGHT, 0, 0}};
    desktop_init(&desk->desktop, &config);
    demo_scene_build(&desk->desktop);
    queue_init(&mouse_queue, mouse_queue_buffer.data(), sizeof(MouseEvent), MOUSE_QUEUE_SLOTS);
}

std::vector<uint8_t> desk_video_memory() {
    constexpr uint32_t plane_bytes = SCREEN_HEIGHT * ROW_PITCH_BYTES;
    std::vector<uint8_t> memory(4 * plane_bytes);
    for (int plane = 0; plane < 4; ++plane) {
        for (uint32_t offset = 0; offset < plane_bytes; ++offset) {
            memory[plane * plane_bytes + offset] = pc_plane_byte(plane, offset);
        }
    }
    return memory;
}
