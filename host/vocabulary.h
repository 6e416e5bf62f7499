// The vocabulary every run of a program shares, on any host and on DOS: the exit codes, the
// steps that reach the machine and the keys' names, the messages that repeat input, and the
// text screen as the dump writes it. Nothing of the software PC is in it: the DOS build's
// script player compiles it too.
#pragma once

#include <cstdint>

// Exit codes of the host's own failures; a program that ran ends with its own code (0).
constexpr int EXIT_NO_DISPLAY = 1; // the window or terminal asked for cannot be opened
constexpr int EXIT_BAD_USE = 2;    // a bad command line, or a file that cannot be read or written

// The longest path of a file a run writes, with its NUL.
constexpr int OUTPUT_PATH_BYTES = 4096;

// Steps are what reaches the machine: the script language's lines, and what a person does
// in a window or on a terminal.
enum class StepKind { Move, Down, Up, RightDown, RightUp, Key, Wait, Screenshot, Quit };

constexpr int STEP_PATH_BYTES = 512;

struct HostStep {
    StepKind kind;
    int32_t x; // Move: the screen pixel the pointer goes to
    int32_t y;
    uint8_t code;               // Key: the character or, when extended, the scan code
    uint32_t extended;          // Key: non-zero for a key that comes as 0 and its scan code
    uint32_t milliseconds;      // Wait
    char path[STEP_PATH_BYTES]; // Screenshot: the PNG file; empty names the next free one
};

// One line on standard error: the message formatted as by printf, without its line end,
// every control byte in it (from the input it repeats) shown as \xNN.
[[gnu::format(printf, 1, 2)]] void host_message(const char* format, ...);

// Keys, named as the script language names them: each host maps its own keys to these
// names, and their codes are in one table.
// 1 and the key as a step when name is a key's name or a one-character word of a printable
// character other than a blank; 0 otherwise.
int host_key_step(const char* name, HostStep* step);
// A character code as a key step: printable text, Ctrl combinations.
HostStep host_char_step(uint8_t code);
// The word host_key_step takes for the key of a key step, into word: the key's name, else
// its character when that is printable and no blank. 0 when it has neither (a control
// character without a name, an extended key without one).
constexpr int KEY_WORD_BYTES = 16;
int host_key_word(const HostStep* step, char word[KEY_WORD_BYTES]);

// The text screen as a dump writes it, for tests to compare whole screens: three blocks of a
// line a row, apart by an empty line: the cells' characters (a blank where there is no
// printable one), their foreground colours and their background colours as hex digits.
constexpr int host_dump_lines(int rows) {
    return 3 * rows + 2;
}
// Line number (from 0) of the dump of the columns x rows cells, their character and
// attribute bytes row by row as the adapter holds them, into line: at most columns
// characters and the NUL, no line end.
void host_dump_line(const uint8_t* cells, int columns, int rows, int number, char* line);
// What a host shows for the character of a text cell: the character itself when it is
// printable ASCII, else a blank.
char host_printable(uint8_t character);
