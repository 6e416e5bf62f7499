// Whether the machine's picture may have changed since a host last looked.
#include "host/host.h"

int host_machine_changed(MachineMark* mark) {
    const BusCounters counters = pc_counters();
    const MachineMark now = {counters.port_writes, counters.video_writes,
                             pc_in_text_mode() != 0 ? 1u : 0u};
    const int changed = now.port_writes != mark->port_writes ||
                        now.video_writes != mark->video_writes || now.text_mode != mark->text_mode;
    *mark = now;
    return changed;
}
