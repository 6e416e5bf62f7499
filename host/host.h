// Hosts show the software PC to a person or to a script. Every host is the same small
// record: it opens, hands over the input that happened as steps, waits for input, presents
// frames and closes. One session, shared by all of them, is the machine's poll hook: it
// decides when a step reaches the machine, when time passes and when a frame is shown, so
// that every host delivers input at the same points and on the same clock.
// Screen positions are pixels of the current mode, origin top-left.
#pragma once

#include "pc/pc.h"

#include <cstdint>
#include <cstdio>

// Exit codes of the host's own failures; a program that ran ends with its own code (0).
constexpr int EXIT_NO_DISPLAY = 1; // the window or terminal asked for cannot be opened
constexpr int EXIT_BAD_USE = 2;    // a bad command line, or a file that cannot be read or written

enum class HostKind { Default, Terminal, Window, Script };

// The command line of a host. Paths are null when not given; flags are 0 or non-zero.
struct HostOptions {
    const char* program; // the program's name, for messages, titles and screenshot names
    HostKind kind;
    const char* script_path; // --script: the headless host's steps
    const char* dump_path;   // --dump: the final text screen, written at exit
    const char* trace_path;  // --trace: every bus operation
    const char* record_path; // --record: the session written as a script that replays it
    uint32_t scale;          // --scale: the window's whole-number scale; 0 picks the largest
    uint32_t fullscreen;     // --fullscreen: the window starts on the whole screen
    uint32_t no_mouse;       // --no-mouse: the machine has no mouse
    uint32_t flash;          // --flash: the window starts with the paint flash on (F9)
    uint32_t stats;          // --stats: the window starts with the bus panel on (F10)
    uint32_t prefers_window; // the program's default: the window when a display is there
    const char* keys;        // the program's keys in a few words, for a host's status line
};

/*
 * Steps are what reaches the machine: the script language's lines, and what a person does
 * in a window or on a terminal. The session delivers at most one step at each of the
 * program's kbhit and getch polls, so the program takes every key and mouse event in the
 * pass it arrives. Time passes only in a wait, one timer tick per poll: the script host
 * asks for waits, and for the hosts that run in real time the session makes a one-tick
 * wait each time real time has passed the next tick.
 */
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

struct Host {
    const char* name;
    // Takes over the terminal, window or script once the machine is on. 0 when it cannot,
    // having said why on stderr (the window stays quiet when the default host may fall
    // back); *exit_code is then the exit code.
    int (*open)(const HostOptions* options, int* exit_code);
    // The next step that happened, taken out of the host's input; 0 when none waits. A host
    // ends the session with a Quit step; after it the program gets Esc.
    int (*next_step)(HostStep* step);
    // Real-time hosts: sleeps until input comes or timeout_us have passed. Null for a host
    // on a virtual clock, which never waits.
    void (*wait)(uint64_t timeout_us);
    // Shows the frame, the adapter's picture now. Null for a host that shows nothing.
    void (*present)(const Picture* frame);
    // Gives back what open took. 0 when something it was asked to do failed, having said
    // so on stderr.
    int (*close)();
};

extern const Host host_terminal; // ncurses: the screen on this terminal
extern const Host host_window;   // SDL: the picture in a window, scaled
extern const Host host_script;   // headless, driven by a script, deterministic
extern const Host host_browser;  // the page: the picture on a canvas, the page's mouse and keys

// Options and the launcher. Parses argv into options (whose prefers_window the caller has
// set) and names the program after argv[0]. 1: run; 0: stop with *exit_code, after the
// usage or the version on stdout (code 0) or a message on stderr (code EXIT_BAD_USE).
int host_parse_options(int argc, char** argv, HostOptions* options, int* exit_code);

// One line on standard error: the message formatted as by printf, without its line end,
// every control byte in it (from the input it repeats) shown as \xNN.
[[gnu::format(printf, 1, 2)]] void host_message(const char* format, ...);

// The version the programs report.
extern const char* const HOST_VERSION;

// The session: installs itself as the machine's poll hook and feeds the program from host.
void host_session_begin(const Host* host, const HostOptions* options);
// Takes the hook back. 0 when a step failed (a screenshot not written).
int host_session_end();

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

// A whole decimal number from low to high that is all of word, as options and script lines
// take them. 1 and the number; 0 otherwise.
int host_parse_integer(const char* word, long low, long high, long* value);

// The script language, a line at a time: what the headless host reads and the recorder
// writes.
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

// Frames: the adapter's picture converted to RGB, in the one buffer every host shares.
const Picture* host_frame_render();
// What a host notes of the machine to tell whether its picture may have changed: the bus
// writes, and the mode, since the video BIOS sets modes past the bus. 1 when the machine may
// show something else than at the last call with mark, which it then updates.
struct MachineMark {
    uint64_t port_writes;
    uint64_t video_writes;
    uint32_t text_mode;
};
int host_machine_changed(MachineMark* mark);

// A file a run writes (a screenshot, the dump, the trace, the recording). A regular file is
// written under a temporary name of its own beside the real one and renamed once complete,
// so that a failed or interrupted write leaves nothing under the real name; anything else
// (a terminal, a pipe, /dev/full) is written directly. Messages name the program and path.
constexpr int OUTPUT_PATH_BYTES = 4096;
struct OutputFile {
    FILE* file;
    const char* path;
    char temporary[OUTPUT_PATH_BYTES]; // empty when written directly
};
// 1 and the file open for writing; 0 after a message on stderr.
int host_output_open(OutputFile* output, const char* program, const char* path);
// Completes the file: flushes and closes it, checks that every write went through, and
// renames it. 1 on success; 0 after a message, leaving nothing under the temporary name.
int host_output_commit(OutputFile* output, const char* program);
// Makes path as an empty file that no other run can make too, reserving the name for a file
// about to be written there; until it is released a signal removes it. 1: reserved; 0: the
// file exists; -1: errno.
int host_output_reserve(const char* path);
// The reserved name holds its complete file (written non-zero), or is given up and removed.
void host_output_release(const char* path, int written);
// Closes a file that is not to be kept, and removes it if it was under a temporary name.
void host_output_discard(OutputFile* output);
// Gives the file its real name at once, while it is still being written: for the
// recording, which is to be there up to the last step however the run ends. 1 on success;
// 0 after a message.
int host_output_name_now(OutputFile* output, const char* program);
// Removes the temporary files of every output not yet complete; safe in a signal handler,
// where a run that a signal ends calls it.
void host_output_remove_temporaries();

// 1 when path and other lead to one file: the same name, the same existing file, or the same
// last component in the same folder, links followed, whether the file exists or not.
int host_output_same_file(const char* path, const char* other);
// 1 when path leads out of the working directory: an absolute path, a .. above it, or a
// folder whose links lead elsewhere.
int host_output_outside(const char* path);

// Writes the picture as an 8-bit RGB PNG file. 1 on success; 0 after a message.
int host_write_png(const Picture* picture, const char* program, const char* path);
// Reserves the first free name "<program>-NNNN.png" (0001 to 9999) in the working directory
// for a screenshot about to be written there, into path. 1 on success; -1 with errno when
// none can be made (EEXIST: all are taken).
int host_screenshot_name(const char* program, char path[STEP_PATH_BYTES]);

// What a host shows for the character of a text cell: the character itself when it is
// printable ASCII, else a blank.
char host_printable(uint8_t character);

// Writes the 80x25 text screen as three blocks of 25 lines of 80 columns, each block
// followed by an empty line but the last: the cells' characters (a blank where there is no
// printable one), their foreground colours and their background colours as hex digits.
void host_dump_text(FILE* file);

// Microseconds of a monotonic clock, for the hosts that run in real time.
uint64_t host_monotonic_us();
