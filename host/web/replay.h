// Inside the browser host: a script the person gave, played in real time. Its steps come
// as they fall due, its waits pass as real time, and its screenshots are left out: a
// recording is watched, and nothing is saved but what the person asks for. While it plays
// the person's own input is set aside; at its end the program is theirs again.
#pragma once

#include "host/host.h"

#include <cstdint>

// Where the page writes a script it is given, in the program's file system.
constexpr const char* REPLAY_SCRIPT_PATH = "/tmp/replay.script";

// Plays the script at REPLAY_SCRIPT_PATH, known as name in messages, in place of any that
// plays, once it has been read through: a bad line stops it before its first step, with
// the headless host's message. pointer is the host's, which follows the script's steps.
void replay_begin(const char* name, HostPointer* pointer);
uint32_t replay_playing();
// Adds the script's next step once it is due. 0 while a wait lasts, and at the end.
int replay_next(HostSteps* steps);
// Microseconds until the next step is due, at most timeout_us.
uint64_t replay_timeout_us(uint64_t timeout_us);
void replay_stop();
