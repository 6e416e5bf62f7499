// The steps a host's input makes, and the pointer bookkeeping the hosts with a mouse share.
#include "host/host.h"

#include <cassert>

void host_steps_add(HostSteps* steps, const HostStep* step) {
    assert(steps->count < INPUT_STEPS);
    steps->step[steps->count++] = *step;
}

// The buttons in the order their steps come, with their press and release.
struct PointerButton {
    uint32_t bit;
    StepKind press;
    StepKind release;
};

static const PointerButton pointer_buttons[] = {
    {POINTER_LEFT, StepKind::Down, StepKind::Up},
    {POINTER_RIGHT, StepKind::RightDown, StepKind::RightUp},
};

void host_pointer_steps(HostPointer* pointer, int32_t x, int32_t y, uint32_t buttons,
                        HostSteps* steps) {
    HostStep step = {};
    if (!pointer->placed || x != pointer->x || y != pointer->y) {
        pointer->placed = 1;
        pointer->x = x;
        pointer->y = y;
        step.kind = StepKind::Move;
        step.x = x;
        step.y = y;
        host_steps_add(steps, &step);
    }
    for (const PointerButton& button : pointer_buttons) {
        const uint32_t now = buttons & button.bit;
        if (now != (pointer->buttons & button.bit)) {
            step = {};
            step.kind = now ? button.press : button.release;
            host_steps_add(steps, &step);
        }
    }
    pointer->buttons = buttons & (POINTER_LEFT | POINTER_RIGHT);
}

void host_pointer_take(HostPointer* pointer, const HostStep* step) {
    if (step->kind == StepKind::Move) {
        pointer->placed = 1;
        pointer->x = step->x;
        pointer->y = step->y;
    }
    for (const PointerButton& button : pointer_buttons) {
        if (step->kind == button.press) {
            pointer->buttons |= button.bit;
        } else if (step->kind == button.release) {
            pointer->buttons &= ~button.bit;
        }
    }
}
