// The script language, a line at a time: what the headless host reads and the recorder
// writes. One step a line, words separated by blanks; blank lines and lines whose first
// word starts with # are none.
#pragma once

#include "host/vocabulary.h"

#include <cstddef>
#include <cstdint>

// A wait counts whole milliseconds of the machine's microseconds.
constexpr uint64_t MICROSECONDS_PER_MILLISECOND = 1000;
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

// A whole decimal number from low to high that is all of word, as options and script lines
// take them. 1 and the number; 0 otherwise.
int host_parse_integer(const char* word, long low, long high, long* value);
