// Hosts show the software PC to a person or to a script. Every host is the same small
// record: it opens, hands over the input that happened as steps, waits for input, presents
// frames and closes. One session, shared by all of them, is the machine's poll hook: it
// decides when a step reaches the machine, when time passes and when a frame is shown, so
// that every host delivers input at the same points and on the same clock.
// Screen positions are pixels of the current mode, origin top-left.
#pragma once

#include "host/vocabulary.h"
#include "pc/pc.h"

#include <cstdint>

struct Host;

// The command line of a host. Paths are null when not given; flags are 0 or non-zero.
struct HostOptions {
    const char* program;     // the program's name, for messages, titles and screenshot names
    const Host* host;        // the host an option asked for; null: the program's default
    const char* script_path; // --script: the headless host's steps
    const char* dump_path;   // --dump: the final text screen, written at exit
    const char* trace_path;  // --trace: every bus operation
    const char* record_path; // --record: the session written as a script that replays it
    uint32_t scale;          // --scale: the window's whole-number scale; 0 picks the largest
    uint32_t fullscreen;     // --fullscreen: the window starts on the whole screen
    uint32_t no_mouse;       // --no-mouse: the machine has no mouse
    uint32_t flash;          // --flash: the window starts with the paint flash on (F9)
    uint32_t bus_panel;      // --bus-panel: the window starts with the bus panel on (F10)
    uint32_t prefers_window; // the program's default: the window when a display is there
    const char* keys;        // the program's keys in a few words, for a host's status line
};

// The steps one piece of a host's input makes, in order: a mouse event a move and the
// buttons it changes, a text input its characters.
constexpr int INPUT_STEPS = 32;
struct HostSteps {
    int count;
    HostStep step[INPUT_STEPS];
};
// Adds step at the end; a piece of input makes at most INPUT_STEPS.
void host_steps_add(HostSteps* steps, const HostStep* step);

// The machine's pointer as a host's mouse has taken it: the pixel it was last moved to and
// the buttons held. Every host with a mouse keeps one, so that its events become the same
// steps: a host says where its mouse is and which buttons it holds, and gets what changed.
constexpr uint32_t POINTER_LEFT = 1;
constexpr uint32_t POINTER_RIGHT = 2;
struct HostPointer {
    uint32_t placed; // a move has taken the pointer to x, y
    int32_t x;
    int32_t y;
    uint32_t buttons; // POINTER_LEFT and POINTER_RIGHT, held
};
// Adds the steps that take the pointer to pixel (x, y) with buttons held: a move when it is
// elsewhere or not yet placed, then a press or a release of each button that changed, the
// left one first.
void host_pointer_steps(HostPointer* pointer, int32_t x, int32_t y, uint32_t buttons,
                        HostSteps* steps);
// The pointer after step: a move places it, a press or a release changes its button; other
// steps leave it as it is.
void host_pointer_take(HostPointer* pointer, const HostStep* step);

struct Host {
    const char* name;
    // Takes over the terminal, window or script once the machine is on. 0 when it cannot,
    // having said why on stderr (the window stays quiet when the default host may fall
    // back); *exit_code is then the exit code.
    int (*open)(const HostOptions* options, int* exit_code);
    // Takes the input that happened out of the host, up to the first piece that makes
    // steps, and adds those to steps, which the session hands to the program one a poll.
    // 0 when nothing that makes a step waits. A host ends the session with a Quit step;
    // after it the program gets Esc.
    int (*next_input)(HostSteps* steps);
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

// The hosts of this build, one row each; a new host is its folder and its row. With no
// host option a program starts on the first row that needs a display when it prefers a
// window and a display is there, falling back without a word when that host cannot open;
// else on the first row that needs none.
struct HostRow {
    const char* option; // the option that asks for it; null when none does
    const char* value;  // the option's value, named in the usage; null when it has none
    const char* usage;  // what it does, for the usage
    const Host* host;
    uint32_t needs_display; // a window system must be there
};
extern const HostRow HOST_ROWS[];
extern const int HOST_ROW_COUNT;

// Options and the launcher. Parses argv into options (whose prefers_window the caller has
// set) and names the program after argv[0]. 1: run; 0: stop with *exit_code, after the
// usage or the version on stdout (code 0) or a message on stderr (code EXIT_BAD_USE).
int host_parse_options(int argc, char** argv, HostOptions* options, int* exit_code);

// The version the programs report.
extern const char* const HOST_VERSION;

// The session: installs itself as the machine's poll hook and feeds the program from host.
// It delivers at most one step at each of the program's kbhit and getch polls, so the
// program takes every key and mouse event in the pass it arrives. Time passes only in a
// wait, one timer tick per poll: the script host asks for waits, and for the hosts that run
// in real time the session makes a one-tick wait each time real time has passed the next
// tick.
void host_session_begin(const Host* host, const HostOptions* options);
// Takes the hook back. 0 when a step failed (a screenshot not written).
int host_session_end();

// Frames: the adapter's picture converted to RGB, in the one buffer every host shares.
const Picture* host_frame_render();

// Microseconds of a monotonic clock, for the hosts that run in real time.
uint64_t host_monotonic_us();
