// The terminal host: the machine's text screen on the terminal through curses, its keys to
// the keyboard, real time to the clock.
#include "host/host.h"
#include "host/tty/tty.h"

#include <curses.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

// Long enough for the bytes of a cursor key to arrive together, short enough that Esc on
// its own acts at once.
constexpr int ESC_DELAY_MS = 25;
// How long the kbhit poll sleeps in wait for a key when none is waiting, so that a
// program polling without pause does not keep a processor busy.
constexpr int IDLE_WAIT_MS = 5;
constexpr int ESC = 27;
// Fastest rate of redraws while keys keep coming.
constexpr uint64_t FRAME_US = 16667;

static const int restoring_signals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int SIGNAL_COUNT = sizeof restoring_signals / sizeof restoring_signals[0];

struct Terminal {
    SCREEN* screen;
    termios saved_modes;
    struct sigaction saved_actions[SIGNAL_COUNT];
    // What a signal handler writes to leave the screen as it found it; written in advance,
    // since the handler may call nothing but write and tcsetattr.
    char reset[256];
    size_t reset_length;
    uint32_t alternate_screen; // the view vanishes with the terminal's alternate screen
    uint64_t last_poll_us;
    uint64_t last_draw_us;
    MachineMark mark; // the machine as the last look at it found it
    uint32_t dirty;   // the bus has been written since the last draw
};

static Terminal terminal;

static void restore_and_die(int number) {
    ssize_t written = write(STDOUT_FILENO, terminal.reset, terminal.reset_length);
    (void)written;
    tcsetattr(STDIN_FILENO, TCSANOW, &terminal.saved_modes);
    signal(number, SIG_DFL);
    raise(number);
}

static void add_reset(const char* name) {
    const char* value = tigetstr(name);
    if (!value || value == reinterpret_cast<char*>(-1)) {
        return;
    }
    const size_t length = std::strlen(value);
    if (terminal.reset_length + length < sizeof terminal.reset) {
        std::memcpy(terminal.reset + terminal.reset_length, value, length);
        terminal.reset_length += length;
    }
}

static void catch_signals() {
    add_reset("sgr0");
    add_reset("cnorm");
    add_reset("rmkx");
    add_reset("rmcup");
    struct sigaction action = {};
    action.sa_handler = restore_and_die;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < SIGNAL_COUNT; i++) {
        sigaction(restoring_signals[i], &action, &terminal.saved_actions[i]);
    }
}

static void release_signals() {
    for (int i = 0; i < SIGNAL_COUNT; i++) {
        sigaction(restoring_signals[i], &terminal.saved_actions[i], nullptr);
    }
}

static int terminal_open(const HostOptions* options) {
    terminal = {};
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        std::fprintf(stderr, "%s: the terminal host needs a terminal (or use --script)\n",
                     options->program);
        return 0;
    }
    tcgetattr(STDIN_FILENO, &terminal.saved_modes);
    terminal.screen = newterm(nullptr, stdout, stdin);
    if (!terminal.screen) {
        std::fprintf(stderr, "%s: cannot work this terminal\n", options->program);
        return 0;
    }
    set_term(terminal.screen);
    // Curses starts on a terminal that cannot place its cursor, and then shows nothing.
    const char* cursor_address = tigetstr("cup");
    if (!cursor_address || cursor_address == reinterpret_cast<char*>(-1)) {
        endwin();
        delscreen(terminal.screen);
        terminal = {};
        std::fprintf(stderr, "%s: this terminal cannot place its cursor (or use --script)\n",
                     options->program);
        return 0;
    }
    cbreak();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    intrflush(stdscr, FALSE);
    curs_set(0);
    set_escdelay(ESC_DELAY_MS);
    timeout(0);
    const char* alternate = tigetstr("smcup");
    terminal.alternate_screen = alternate && alternate != reinterpret_cast<char*>(-1);
    tty_colours_init();
    catch_signals();
    terminal.last_poll_us = host_monotonic_us();
    host_machine_changed(&terminal.mark);
    tty_draw(1);
    terminal.last_draw_us = terminal.last_poll_us;
    return 1;
}

// Hands one key from the terminal to the keyboard; 1 when it was the size changing. An Esc
// with a character right behind it is how a terminal sends Alt and that character.
static int hand_over(int key) {
    if (key == ESC) {
        const int next = getch();
        if (next != ERR) {
            if (tty_alt_key(next)) {
                return 0;
            }
            ungetch(next);
        }
    }
    return tty_key(key);
}

// Hands the terminal's next key to the keyboard once the program has taken the last one;
// 1 when the size changed. Keys typed ahead or pasted wait in the terminal's own input,
// which holds far more than the 15 keystrokes of the BIOS buffer, so none are lost.
static int take_keys() {
    int resized = 0;
    while (pc_keys_waiting() == 0) {
        const int key = getch();
        if (key == ERR) {
            break;
        }
        resized |= hand_over(key);
    }
    return resized;
}

static void terminal_poll(void*, PollPoint point) {
    const uint64_t now = host_monotonic_us();
    pc_advance_time_us(now - terminal.last_poll_us);
    terminal.last_poll_us = now;
    if (point == PollPoint::Clock) {
        return;
    }
    int resized = take_keys();
    const int idle = pc_keys_waiting() == 0;
    terminal.dirty |= host_machine_changed(&terminal.mark);
    if (resized || (terminal.dirty && (idle || now - terminal.last_draw_us >= FRAME_US))) {
        if (resized || tty_screen_changed()) {
            tty_draw(resized);
        }
        terminal.dirty = 0;
        terminal.last_draw_us = now;
    }
    if (idle) {
        timeout(IDLE_WAIT_MS);
        const int key = getch();
        timeout(0);
        if (key != ERR && (hand_over(key) | take_keys())) {
            tty_draw(1);
        }
    }
}

static int terminal_close() {
    endwin();
    if (terminal.alternate_screen) {
        tty_print_last_view();
    }
    release_signals();
    delscreen(terminal.screen);
    tcsetattr(STDIN_FILENO, TCSANOW, &terminal.saved_modes);
    terminal = {};
    return 1;
}

const Host host_terminal = {"terminal", terminal_open, terminal_poll, terminal_close};
