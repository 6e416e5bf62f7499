// The signals that end or stop the program while it has the terminal: each gives the
// terminal back first, one that ends it shows what standard error held, and a continued
// program takes the terminal again.
#include "host/output/output.h"
#include "host/tty/tty.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

static const int ending_signals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE,
                                     SIGSEGV, SIGBUS,  SIGILL,  SIGFPE, SIGABRT};
constexpr int ENDING_COUNT = sizeof ending_signals / sizeof ending_signals[0];
constexpr int SEQUENCE_BYTES = 512;

struct Signals {
    // What the handlers write, prepared in advance: a handler may call nothing but
    // async-signal-safe functions such as write and tcsetattr.
    char leave[SEQUENCE_BYTES];
    char enter[SEQUENCE_BYTES];
    size_t leave_length;
    size_t enter_length;
    termios saved_modes;
    termios program_modes;
    struct sigaction saved_ending[ENDING_COUNT];
    struct sigaction saved_stop;
    struct sigaction saved_continue;
    volatile sig_atomic_t resumed;
    int held_fd; // -1 when no messages are held
    int stderr_fd;
};

static Signals signals;

static void write_all(int fd, const char* bytes, size_t length) {
    while (length > 0) {
        const ssize_t written = write(fd, bytes, length);
        if (written <= 0) {
            return;
        }
        bytes += written;
        length -= static_cast<size_t>(written);
    }
}

static void give_back() {
    write_all(STDOUT_FILENO, signals.leave, signals.leave_length);
    tcsetattr(STDIN_FILENO, TCSANOW, &signals.saved_modes);
}

// The messages held so far, read back from the start of their file.
static void show_held() {
    if (signals.held_fd < 0) {
        return;
    }
    char buffer[512];
    ssize_t got = 0;
    off_t at = 0;
    while ((got = pread(signals.held_fd, buffer, sizeof buffer, at)) > 0) {
        write_all(signals.stderr_fd, buffer, static_cast<size_t>(got));
        at += got;
    }
}

// A crash as well as a signal from outside: the same signal, raised again once the handler
// returns with the default action, ends the program with the status it gives, and a fault
// that recurs on the same instruction meets the default action too.
static void end_by(int number) {
    give_back();
    show_held();
    host_output_remove_temporaries();
    signal(number, SIG_DFL);
    raise(number); // delivered as this handler returns, while the signal is blocked in it
}

// Stops with the terminal given back; once continued, takes it again.
static void stop(int) {
    const int saved_errno = errno;
    give_back();
    signal(SIGTSTP, SIG_DFL);
    sigset_t stop_only;
    sigemptyset(&stop_only);
    sigaddset(&stop_only, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &stop_only, nullptr);
    raise(SIGTSTP);
    // Continued.
    struct sigaction action = {};
    action.sa_handler = stop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTSTP, &action, nullptr);
    tcsetattr(STDIN_FILENO, TCSANOW, &signals.program_modes);
    write_all(STDOUT_FILENO, signals.enter, signals.enter_length);
    signals.resumed = 1;
    errno = saved_errno;
}

static void continued(int) {
    signals.resumed = 1;
}

static size_t copy(char* to, const char* from) {
    const size_t length = std::strlen(from);
    const size_t kept = length < SEQUENCE_BYTES ? length : SEQUENCE_BYTES - 1;
    std::memcpy(to, from, kept);
    return kept;
}

// Installs handler for number unless the program was started with it ignored.
static void catch_unless_ignored(int number, void (*handler)(int), struct sigaction* saved) {
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(number, nullptr, saved);
    if (saved->sa_handler != SIG_IGN) {
        sigaction(number, &action, nullptr);
    }
}

void tty_signals_catch(const char* leave, const char* enter, const termios* saved_modes,
                       const termios* program_modes) {
    signals.leave_length = copy(signals.leave, leave);
    signals.enter_length = copy(signals.enter, enter);
    signals.saved_modes = *saved_modes;
    signals.program_modes = *program_modes;
    signals.resumed = 0;
    signals.held_fd = -1;
    for (int i = 0; i < ENDING_COUNT; i++) {
        catch_unless_ignored(ending_signals[i], end_by, &signals.saved_ending[i]);
    }
    catch_unless_ignored(SIGTSTP, stop, &signals.saved_stop);
    catch_unless_ignored(SIGCONT, continued, &signals.saved_continue);
}

void tty_signals_hold(int held_fd, int stderr_fd) {
    signals.held_fd = held_fd;
    signals.stderr_fd = stderr_fd;
}

void tty_signals_release() {
    for (int i = 0; i < ENDING_COUNT; i++) {
        sigaction(ending_signals[i], &signals.saved_ending[i], nullptr);
    }
    sigaction(SIGTSTP, &signals.saved_stop, nullptr);
    sigaction(SIGCONT, &signals.saved_continue, nullptr);
}

int tty_signals_resumed() {
    if (!signals.resumed) {
        return 0;
    }
    signals.resumed = 0;
    return 1;
}
