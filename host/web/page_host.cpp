// The browser host: the adapter's picture on the page's canvas, the mouse, fingers and keys
// of the page as steps, and a script given to the page played. The program runs in the
// page's own thread, so each wait and each frame hands the browser its turn (see page.js).
#include "host/host.h"
#include "host/web/page.h"
#include "host/web/replay.h"

#include <cstdio>

// The longest sleep the session asks for is a refresh; the bound only keeps it in 32 bits.
constexpr uint64_t MAX_WAIT_US = 1000000;

// The page's mouse and fingers move the machine's one pointer, as the other hosts' do.
static HostPointer pointer;

static int page_host_open(const HostOptions* options, int* exit_code) {
    if (!page_open(REPLAY_SCRIPT_PATH)) {
        host_message("%s: the page has no canvas", options->program);
        *exit_code = EXIT_NO_DISPLAY;
        return 0;
    }
    pointer = {};
    return 1;
}

// Adds the steps of one of the page's events; 0 for an event that makes none.
static int event_steps(PageEventKind kind, int32_t x, int32_t y, int32_t buttons, const char* name,
                       HostSteps* steps) {
    HostStep step = {};
    switch (kind) {
    case PageEventKind::Pointer:
        host_pointer_steps(&pointer, x, y, static_cast<uint32_t>(buttons), steps);
        return steps->count > 0;
    case PageEventKind::Key:
        if (!host_key_step(name, &step)) {
            return 0;
        }
        break;
    case PageEventKind::Control:
        step = host_char_step(static_cast<uint8_t>(x));
        break;
    case PageEventKind::Screenshot:
        step.kind = StepKind::Screenshot;
        break;
    default:
        return 0;
    }
    host_steps_add(steps, &step);
    return 1;
}

// The page's events in order; a script among them plays, and while it does the person's
// own events make no steps.
static int page_host_next_input(HostSteps* steps) {
    for (;;) {
        char name[PAGE_NAME_BYTES] = {};
        int32_t x = 0;
        int32_t y = 0;
        int32_t buttons = 0;
        const auto kind =
            static_cast<PageEventKind>(page_next_event(&x, &y, &buttons, name, PAGE_NAME_BYTES));
        if (kind == PageEventKind::None) {
            return replay_next(steps);
        }
        if (kind == PageEventKind::Script) {
            replay_begin(name, &pointer);
        } else if (!replay_playing() && event_steps(kind, x, y, buttons, name, steps)) {
            return 1;
        }
    }
}

static void page_host_wait(uint64_t timeout_us) {
    timeout_us = replay_timeout_us(timeout_us);
    page_wait(static_cast<uint32_t>(timeout_us < MAX_WAIT_US ? timeout_us : MAX_WAIT_US));
}

static void page_host_present(const Picture* frame) {
    page_present(frame->rgb, frame->width, frame->height, pc_in_text_mode());
}

static int page_host_close() {
    replay_stop();
    page_close();
    return 1;
}

const Host host_browser = {"browser",      page_host_open,    page_host_next_input,
                           page_host_wait, page_host_present, page_host_close};
