// Inside the headless host: the script's steps, read from its file one line at a time as
// they run, so that a script of any length takes the same memory.
#pragma once

#include "host/host.h"

#include <cstdint>
#include <cstdio>

struct ScriptReader {
    FILE* file;
    const char* path;
    uint64_t line_number;
};

// Opens the script at path. 1 on success; 0 after a message on stderr.
int script_open(ScriptReader* reader, const char* path);
// The next step of the script. 1: a step; 0: the script is over; -1: a bad line, a NUL
// byte, an overlong line or a read error, after naming the file and the line on stderr.
int script_next(ScriptReader* reader, HostStep* step);
void script_close(ScriptReader* reader);

// The longest wait a line may ask for: a day.
constexpr uint32_t SCRIPT_MAX_WAIT_MS = 86400000;
// The bytes of a line, its end not counted, and its NUL.
constexpr size_t SCRIPT_LINE_BYTES = 512;

// One line of a script, without its line end, as a step. 1: a step; 0: a blank or comment
// line; -1: not a step. The line is split in place.
int script_parse_line(char* line, HostStep* step);
// The line that script_parse_line reads as step, without its line end. 1: the line; 0: the
// step has none (a Quit, a screenshot whose path is empty or holds a blank, a wait past the
// longest).
int script_format_step(const HostStep* step, char line[SCRIPT_LINE_BYTES]);
