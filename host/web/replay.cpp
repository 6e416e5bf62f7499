// Playing a script in the page: the headless host's reader and parser, on the page's clock.
#include "host/web/replay.h"
#include "host/script/script.h"
#include "host/script_language.h"
#include "host/web/page.h"

#include <cstdio>

struct Replay {
    ScriptReader reader;
    char name[PAGE_NAME_BYTES];
    HostPointer* pointer;
    uint32_t playing;
    uint64_t due_us; // the monotonic time at which the next step is due
};

static Replay replay;

// Opens the script under its own name, which the reader's messages then give.
static int open_named() {
    if (!script_open(&replay.reader, REPLAY_SCRIPT_PATH)) {
        return 0;
    }
    replay.reader.path = replay.name;
    return 1;
}

void replay_begin(const char* name, HostPointer* pointer) {
    replay_stop();
    std::snprintf(replay.name, sizeof replay.name, "%s", name);
    replay.pointer = pointer;
    if (!open_named()) {
        return;
    }
    HostStep step;
    int read = 0;
    while ((read = script_next(&replay.reader, &step)) > 0) {
    }
    script_close(&replay.reader);
    if (read < 0 || !open_named()) {
        return;
    }
    replay.playing = 1;
    replay.due_us = host_monotonic_us();
    host_message("%s: playing", replay.name);
}

uint32_t replay_playing() {
    return replay.playing;
}

int replay_next(HostSteps* steps) {
    HostStep step;
    while (replay.playing && host_monotonic_us() >= replay.due_us) {
        const int read = script_next(&replay.reader, &step);
        if (read <= 0) {
            if (read == 0) {
                host_message("%s: played to its end", replay.name);
            }
            replay_stop();
            return 0;
        }
        if (step.kind == StepKind::Wait) {
            replay.due_us += uint64_t{step.milliseconds} * MICROSECONDS_PER_MILLISECOND;
        } else if (step.kind != StepKind::Screenshot) {
            // The host's pointer record follows the script, so that the person's next
            // event makes its steps from where the script left the machine's pointer.
            host_pointer_take(replay.pointer, &step);
            host_steps_add(steps, &step);
            return 1;
        }
    }
    return 0;
}

uint64_t replay_timeout_us(uint64_t timeout_us) {
    if (!replay.playing) {
        return timeout_us;
    }
    const uint64_t now_us = host_monotonic_us();
    const uint64_t until_due_us = replay.due_us > now_us ? replay.due_us - now_us : 0;
    return until_due_us < timeout_us ? until_due_us : timeout_us;
}

void replay_stop() {
    script_close(&replay.reader);
    replay.playing = 0;
}
