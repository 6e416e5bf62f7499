// Hosts show the software PC to a person or to a script: a host feeds the machine its keys,
// mouse and time at the program's poll points and shows the picture. A host is a record of
// function pointers; the launcher picks one at start-up from the host's own options.
#pragma once

#include "pc/pc.h"

#include <cstdint>
#include <cstdio>

enum class HostKind { Default, Terminal, Window, Script };

// The command line of a host. Paths are null when not given; flags are 0 or non-zero.
struct HostOptions {
    const char* program; // the program's name, for messages and the window title
    HostKind kind;
    const char* script_path; // --script: the headless host's steps
    const char* dump_path;   // --dump: the final text screen, written at exit
    const char* trace_path;  // --trace: every bus operation
    uint32_t no_mouse;       // --no-mouse: the machine has no mouse
    uint32_t prefers_window; // the program's default: the window when a display is there
};

struct Host {
    const char* name;
    // Takes over the terminal, window or script before the program starts, after pc_reset.
    // 0 when it cannot, having said why on stderr.
    int (*open)(const HostOptions* options);
    // Installed as the machine's poll hook while the program runs.
    PollHook poll;
    // Gives back what open took, once the program has ended. 0 when something the host
    // was asked to do failed (a screenshot not written), having said so on stderr.
    int (*close)();
};

extern const Host host_terminal; // ncurses: the text screen on the terminal
extern const Host host_window;   // SDL: the picture in a window, scaled 2x
extern const Host host_script;   // headless, driven by a script, deterministic

// Parses argv[1..argc-1] into options (whose prefers_window the caller has set) and names
// the program after argv[0]. 1 on success; 0 after a message on stderr.
int host_parse_options(int argc, char** argv, HostOptions* options);

// The host the options ask for: the script host for --script, the terminal or the window
// when named, else the program's default (the window only when a display is there).
const Host* host_choose(const HostOptions* options);

// What a host shows for the character of a text cell: the character itself when it is
// printable ASCII, else a blank.
char host_printable(uint8_t character);

// Writes the 80x25 text screen as three blocks of 25 lines of 80 columns, each block
// followed by an empty line but the last: the cells' characters (a blank where there is no
// printable one), their foreground colours and their background colours as hex digits.
void host_dump_text(FILE* file);

// What a host notes of the machine to tell whether its picture may have changed: the bus
// writes, and the mode, since the video BIOS sets modes past the bus.
struct MachineMark {
    uint64_t port_writes;
    uint64_t video_writes;
    uint32_t text_mode;
};

// 1 when the machine may show something else than at the last call with mark, which it
// then updates; lets a host skip the work of showing a picture that stands still.
int host_machine_changed(MachineMark* mark);

// Microseconds of a monotonic clock, for hosts that run in real time.
uint64_t host_monotonic_us();
