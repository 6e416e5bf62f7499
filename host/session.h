// Inside host/: what the session, the recorder and the launcher share. Neither programs nor
// a host's own folder need it.
#pragma once

#include "host/host.h"

#include <cstdint>

/*
 * Recording (--record): a session in real time written as the script that replays it on
 * the headless host. Each step the session delivers becomes its line, and before it come
 * the waits that take the script's clock, which moves by whole milliseconds, to the tick
 * start the session's clock is at, or less than a millisecond past it: the replay then
 * counts the same ticks at every step as the session did, and passes the same tick starts
 * in its waits. The recorder keeps a mirror of the replay's clock for that, and of where
 * the replay's program starts counting ticks, which the poll before its first clock read
 * decides. Lines are written one at a time as they happen, so that a run cut off leaves
 * the script up to the cut.
 */
// What the program's latest kbhit or getch poll did, as the replay will meet it.
enum class PollKind {
    Replayed, // a step or an Esc, or no poll yet: the replay has it at its own time
    Tick,     // time went to the start of the next tick, as the replay's wait will take it
    Idle,     // nothing: the replay has no such poll
};
// Begins the file of --record with a comment naming the program, its version and argv;
// nothing without --record. 1 on success; 0 after a message on stderr.
int host_record_open(const HostOptions* options, int argc, char** argv);
// The step the session delivers now; a screenshot step names its file.
void host_record_step(const HostStep* step);
// The program reads its clock for the first time, after a poll of this kind.
void host_record_clock_start(PollKind poll);
// Ends the file with the waits up to now. 1 when every line was written; 0 after a message
// (a failed write stops the file at its last whole line).
int host_record_close();
// Closes and removes the file of a run that never started.
void host_record_discard();
// Gives the recording its name once the host is open: until then it is written under a
// temporary one, so that a run that cannot start leaves an older file of that name alone.
// 1 on success; 0 after a message.
int host_record_name_now();

// What the session notes of the machine to tell whether its picture may have changed: the
// bus writes, and the mode, since the video BIOS sets modes past the bus. 1 when the
// machine may show something else than at the last call with mark, which it then updates.
struct MachineMark {
    uint64_t port_writes;
    uint64_t video_writes;
    uint32_t text_mode;
};
int host_machine_changed(MachineMark* mark);
