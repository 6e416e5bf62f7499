// The terminal host: the machine's screen on the terminal through curses, its keys as
// steps.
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
constexpr int ESC = 27;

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

static int terminal_open(const HostOptions* options, int* exit_code) {
    terminal = {};
    *exit_code = EXIT_NO_DISPLAY;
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
    return 1;
}

// The next key of the terminal as a step; 0 when no key waits. An Esc with a character
// right behind it is how a terminal sends Alt and that character. Keys typed ahead or
// pasted wait in the terminal's own input, which holds far more than the 15 keystrokes of
// the BIOS buffer, so none are lost.
static int terminal_next_step(HostStep* step) {
    for (int key = getch(); key != ERR; key = getch()) {
        if (key == KEY_RESIZE) {
            tty_draw(host_frame_render(), 1);
            continue;
        }
        if (key == ESC) {
            const int next = getch();
            if (next != ERR) {
                const int alt = tty_alt_key_step(next, step);
                if (alt > 0) {
                    return 1;
                }
                if (alt == 0) {
                    continue;
                }
                ungetch(next);
            }
        }
        if (tty_key_step(key, step)) {
            return 1;
        }
    }
    return 0;
}

static void terminal_wait(uint64_t timeout_us) {
    timeout(static_cast<int>((timeout_us + 999) / 1000));
    const int key = getch();
    timeout(0);
    if (key != ERR) {
        ungetch(key);
    }
}

static void terminal_present(const Picture* frame) {
    if (tty_screen_changed()) {
        tty_draw(frame, 0);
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

const Host host_terminal = {"terminal",    terminal_open,    terminal_next_step,
                            terminal_wait, terminal_present, terminal_close};
