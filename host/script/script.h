// The script's steps, read from its file one line at a time as they run, so that a script
// of any length takes the same memory: the headless host's, and those the page plays.
#pragma once

#include "host/vocabulary.h"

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
