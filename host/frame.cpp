// The frame every host shows: the adapter's picture in RGB, in one buffer for all of them,
// and the mark that tells whether it may have changed.
#include "host/host.h"
#include "host/session.h"

static Picture frame;

const Picture* host_frame_render() {
    pc_render(&frame);
    return &frame;
}

int host_machine_changed(MachineMark* mark) {
    const BusCounters counters = pc_counters();
    const MachineMark now = {counters.port_writes, counters.video_writes,
                             pc_in_text_mode() != 0 ? 1u : 0u};
    const int changed = now.port_writes != mark->port_writes ||
                        now.video_writes != mark->video_writes || now.text_mode != mark->text_mode;
    *mark = now;
    return changed;
}
