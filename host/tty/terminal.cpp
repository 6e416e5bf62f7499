// The terminal host: the machine's screen on the terminal, the text screen through curses
// and a graphics picture in half blocks; its keys and its mouse as steps.
#include "host/host.h"
#include "host/tty/tty.h"

#include <curses.h>
#include <langinfo.h>
#include <term.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Long enough for the bytes of a cursor key to arrive together, short enough that Esc on
// its own acts at once.
constexpr int ESC_DELAY_MS = 25;
constexpr int ESC = 27;

// Reports of presses, releases and every motion, in the SGR encoding where the terminal
// has it (any column, and the button of a release); terminals without it keep to the
// classic one, which is read as well.
static const char* const MOUSE_ON = "\033[?1000h\033[?1002h\033[?1003h\033[?1006h";
static const char* const MOUSE_OFF = "\033[?1006l\033[?1003l\033[?1002l\033[?1000l";

constexpr int SEQUENCE_BYTES = 512;
constexpr int NOTES_BYTES = 160;

struct Terminal {
    SCREEN* screen;
    termios saved_modes;
    uint32_t alternate_screen; // the view vanishes with the terminal's alternate screen
    uint32_t mouse_usable;     // the terminal reports the mouse and the machine has one
    uint32_t shown;            // something has been drawn since the screen was last cleared
    uint32_t text_mode;        // what was last drawn
    char notes[NOTES_BYTES];
    HostPointer pointer;
    // Messages to standard error while curses has the screen (a screenshot's name, say),
    // held back and shown once it is given back, instead of landing on the picture.
    FILE* held_messages;
    int saved_stderr;
};

static Terminal terminal;

// The strings of capabilities as the terminal takes them, gathered for the signal handlers.
struct Sequence {
    char bytes[SEQUENCE_BYTES];
    size_t length;
};

static Sequence* gathering;

static int gather_byte(int byte) {
    if (gathering->length + 1 < SEQUENCE_BYTES) {
        gathering->bytes[gathering->length++] = static_cast<char>(byte);
    }
    return byte;
}

// The capabilities named, up to a null.
static void gather(Sequence* sequence, const char* const names[]) {
    *sequence = {};
    gathering = sequence;
    for (int i = 0; names[i]; i++) {
        const char* value = tty_capability(names[i]);
        if (value) {
            tputs(value, 1, gather_byte);
        }
    }
}

static void catch_signals(const termios* program_modes) {
    static const char* const leave_names[] = {"sgr0", "cnorm", "rmkx", "rmcup", nullptr};
    static const char* const enter_names[] = {"smcup", "smkx", "civis", nullptr};
    Sequence leave;
    Sequence enter;
    gather(&leave, leave_names);
    gather(&enter, enter_names);
    if (terminal.mouse_usable) {
        std::strncat(leave.bytes, MOUSE_OFF, SEQUENCE_BYTES - leave.length - 1);
    }
    tty_signals_catch(leave.bytes, enter.bytes, &terminal.saved_modes, program_modes);
}

// 1 when the user's locale writes UTF-8, so that the half blocks can be sent. The program
// keeps the C locale.
static int utf8_locale() {
    char saved[256];
    std::snprintf(saved, sizeof saved, "%s", std::setlocale(LC_CTYPE, nullptr));
    const int utf8 =
        std::setlocale(LC_CTYPE, "") && std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    std::setlocale(LC_CTYPE, saved);
    return utf8;
}

static void hold_messages() {
    terminal.saved_stderr = -1;
    if (!isatty(STDERR_FILENO)) {
        return;
    }
    terminal.held_messages = std::tmpfile();
    terminal.saved_stderr = terminal.held_messages ? dup(STDERR_FILENO) : -1;
    if (terminal.saved_stderr < 0 || dup2(fileno(terminal.held_messages), STDERR_FILENO) < 0) {
        if (terminal.held_messages) {
            std::fclose(terminal.held_messages);
        }
        terminal.held_messages = nullptr;
        return;
    }
    tty_signals_hold(fileno(terminal.held_messages), terminal.saved_stderr);
}

static void show_held_messages() {
    if (!terminal.held_messages) {
        return;
    }
    std::fflush(stderr);
    dup2(terminal.saved_stderr, STDERR_FILENO);
    close(terminal.saved_stderr);
    std::rewind(terminal.held_messages);
    char buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, terminal.held_messages)) > 0) {
        std::fwrite(buffer, 1, got, stderr);
    }
    std::fclose(terminal.held_messages);
}

// The terminal's name as the messages give it, which is what curses looked up.
static const char* term_name() {
    const char* name = std::getenv("TERM");
    return name && name[0] ? name : "(unset)";
}

static int terminal_open(const HostOptions* options, int* exit_code) {
    terminal = {};
    *exit_code = EXIT_NO_DISPLAY;
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        host_message("%s: the terminal host needs a terminal (or use --script)", options->program);
        return 0;
    }
    tcgetattr(STDIN_FILENO, &terminal.saved_modes);
    terminal.screen = newterm(nullptr, stdout, stdin);
    if (!terminal.screen) {
        host_message("%s: no description of TERM=%s", options->program, term_name());
        return 0;
    }
    set_term(terminal.screen);
    // Curses starts on a terminal that cannot place its cursor, and then shows nothing.
    if (!tty_capability("cup")) {
        endwin();
        delscreen(terminal.screen);
        terminal = {};
        host_message("%s: TERM=%s cannot place its cursor (or use --script)", options->program,
                     term_name());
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
    terminal.alternate_screen = tty_capability("smcup") != nullptr;
    // The mouse reports come through as they are and are read here; curses would read only
    // the encoding the terminal's description names.
    define_key(nullptr, KEY_MOUSE);
    terminal.mouse_usable = !options->no_mouse && tty_capability("kmous") != nullptr;
    std::snprintf(terminal.notes, sizeof terminal.notes, "%s%s", options->keys ? options->keys : "",
                  terminal.mouse_usable || options->no_mouse ? ""
                                                             : "  (no mouse on this terminal)");
    const TtyColours colours =
        tty_colours_choose(std::getenv("NO_COLOR"), std::getenv("COLORTERM"), tigetnum("colors"));
    tty_text_init(colours);
    tty_picture_init(colours, utf8_locale(), options->program, terminal.notes);
    termios program_modes;
    tcgetattr(STDIN_FILENO, &program_modes);
    catch_signals(&program_modes);
    hold_messages();
    return 1;
}

// The mouse is reported in graphics modes, where the programs use it; in text mode the
// terminal keeps it for selecting text.
static void set_mouse_reporting(uint32_t on) {
    if (terminal.mouse_usable) {
        tty_puts(on ? MOUSE_ON : MOUSE_OFF);
        tty_flush();
    }
}

// Shows the frame, or the text screen in text mode. full: every cell anew, as after a
// resize or a stop.
static void show(const Picture* frame, int full) {
    const uint32_t text_mode = pc_in_text_mode() != 0;
    if (!terminal.shown || text_mode != terminal.text_mode) {
        full = 1;
    }
    terminal.shown = 1;
    terminal.text_mode = text_mode;
    if (full) {
        set_mouse_reporting(!text_mode); // again after a stop, which turned it off
    }
    if (text_mode) {
        if (full) {
            tty_picture_leave();
        }
        if (full || tty_text_changed()) {
            tty_text_draw(full);
        }
        return;
    }
    if (full) {
        // Curses has its own picture of the screen, which a resize may make it clear: it
        // goes first, blank.
        erase();
        refresh();
    }
    tty_picture_draw(frame, full);
}

static void mouse_steps(const TtyMouseReport* report, HostSteps* steps) {
    if (!terminal.text_mode) {
        const TtyLayout layout = tty_picture_layout();
        tty_mouse_steps(&terminal.pointer, report, &layout, steps);
    }
}

// The rest of an SGR mouse report, after its Esc [ <, up to its final M or m.
static int read_sgr_report(TtyMouseReport* report) {
    char text[TTY_SGR_REPORT_BYTES + 1];
    int length = 0;
    while (length < TTY_SGR_REPORT_BYTES) {
        const int key = getch();
        if (key == ERR || key < 0 || key > 127) {
            return 0;
        }
        text[length++] = static_cast<char>(key);
        if (key == 'M' || key == 'm') {
            text[length] = '\0';
            return tty_mouse_sgr(text, report);
        }
    }
    return 0;
}

// The three bytes of a classic report, after its Esc [ M.
static int read_classic_report(TtyMouseReport* report) {
    uint8_t bytes[3];
    for (uint8_t& byte : bytes) {
        const int key = getch();
        if (key == ERR || key < 0 || key > 255) {
            return 0;
        }
        byte = static_cast<uint8_t>(key);
    }
    return tty_mouse_classic(bytes, report);
}

// After an Esc and a [: a mouse report, read whole; 0 when the next character begins none,
// which then stays unread.
static int read_mouse_report(int* found, TtyMouseReport* report) {
    const int kind = getch();
    *found = 1;
    if (kind == '<') {
        return read_sgr_report(report);
    }
    if (kind == 'M') {
        return read_classic_report(report);
    }
    *found = 0;
    if (kind != ERR) {
        ungetch(kind);
    }
    return 0;
}

// Takes the terminal's input up to the first key or mouse report that makes steps, and adds
// those. An Esc with a character right behind it is how a terminal sends Alt and that
// character, or begins a mouse report. Keys typed ahead or pasted wait in the terminal's own
// input, which holds far more than the 15 keystrokes of the BIOS buffer, so none are lost.
static int terminal_next_input(HostSteps* steps) {
    if (tty_signals_resumed()) {
        show(host_frame_render(), 1);
    }
    HostStep step;
    for (int key = getch(); key != ERR; key = getch()) {
        if (key == KEY_RESIZE) {
            show(host_frame_render(), 1);
            continue;
        }
        if (key == ESC) {
            const int next = getch();
            if (next == '[') {
                int found = 0;
                TtyMouseReport report;
                if (read_mouse_report(&found, &report)) {
                    mouse_steps(&report, steps);
                    if (steps->count > 0) {
                        return 1;
                    }
                }
                if (found) {
                    continue;
                }
            }
            if (next != ERR) {
                const int alt = tty_alt_key_step(next, &step);
                if (alt > 0) {
                    host_steps_add(steps, &step);
                    return 1;
                }
                if (alt == 0) {
                    continue;
                }
                ungetch(next);
            }
        }
        if (tty_key_step(key, &step)) {
            host_steps_add(steps, &step);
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
    show(frame, tty_signals_resumed());
}

static int terminal_close() {
    tty_picture_leave();
    set_mouse_reporting(0);
    endwin();
    if (terminal.alternate_screen && pc_in_text_mode()) {
        tty_text_print_last();
    }
    tty_signals_release();
    delscreen(terminal.screen);
    tcsetattr(STDIN_FILENO, TCSANOW, &terminal.saved_modes);
    show_held_messages();
    terminal = {};
    return 1;
}

const Host host_terminal = {"terminal",    terminal_open,    terminal_next_input,
                            terminal_wait, terminal_present, terminal_close};
