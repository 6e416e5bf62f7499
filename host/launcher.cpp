// The process entry of a program: parses the host's options, powers the machine on, opens
// the chosen host and runs the program's own entry, whose result is the exit code.
// Each program compiles its own copy, with HOST_PREFERS_WINDOW saying which host it
// starts on by default and HOST_KEYS (when given) what its keys do.
#include "dos/dos.h"
#include "host/host.h"
#include "host/output/output.h"
#include "host/session.h"

#include <signal.h>

#include <csignal>
#include <cstdlib>
#include <initializer_list>

constexpr uint32_t PREFERS_WINDOW = HOST_PREFERS_WINDOW;
#ifdef HOST_KEYS
constexpr const char* PROGRAM_KEYS = HOST_KEYS;
#else
constexpr const char* PROGRAM_KEYS = "Esc quits";
#endif

static int display_named() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && x11[0]) || (wayland && wayland[0]);
}

// Opens the host an option asked for, else the program's default from the hosts' table.
static const Host* open_host(const HostOptions* options, int* exit_code) {
    const Host* chosen = options->host;
    for (int i = 0; !chosen && i < HOST_ROW_COUNT; i++) {
        const HostRow& row = HOST_ROWS[i];
        if (!row.needs_display) {
            chosen = row.host;
        } else if (options->prefers_window && display_named() &&
                   row.host->open(options, exit_code)) {
            return row.host;
        }
    }
    return chosen->open(options, exit_code) ? chosen : nullptr;
}

// The output files of --dump and --trace, under temporary names until the end, so that a
// run the host refuses leaves none behind; and the recording, written as the run goes.
struct Outputs {
    OutputFile dump;
    OutputFile trace;
};

static void discard_outputs(Outputs* outputs) {
    for (OutputFile* output : {&outputs->dump, &outputs->trace}) {
        if (output->file) {
            host_output_discard(output);
        }
    }
    host_record_discard();
}

static int open_outputs(const HostOptions* options, Outputs* outputs, int argc, char** argv) {
    *outputs = {};
    if (options->dump_path &&
        !host_output_open(&outputs->dump, options->program, options->dump_path)) {
        return 0;
    }
    if (options->trace_path &&
        !host_output_open(&outputs->trace, options->program, options->trace_path)) {
        discard_outputs(outputs);
        return 0;
    }
    if (!host_record_open(options, argc, argv)) {
        discard_outputs(outputs);
        return 0;
    }
    return 1;
}

static int finish_outputs(const HostOptions* options, Outputs* outputs) {
    int ok = 1;
    if (outputs->dump.file) {
        host_dump_text(outputs->dump.file);
        ok &= host_output_commit(&outputs->dump, options->program);
    }
    if (outputs->trace.file) {
        ok &= host_output_commit(&outputs->trace, options->program);
    }
    ok &= host_record_close();
    return ok;
}

// A signal that ends a run takes the unfinished outputs with it, in every host: here for
// each signal that still has its default action once the host is open; the window turns
// interrupt and terminate into a request to quit, and the terminal restores itself and
// removes them. A display that goes away ends the process by exit.
static void remove_temporaries_and_end(int number) {
    host_output_remove_temporaries();
    std::signal(number, SIG_DFL);
    std::raise(number);
}

static void remove_temporaries_on_endings() {
    for (int number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT, SIGSEGV, SIGBUS, SIGILL,
                       SIGFPE, SIGABRT}) {
        struct sigaction action = {};
        sigaction(number, nullptr, &action);
        if (action.sa_handler == SIG_DFL) {
            std::signal(number, remove_temporaries_and_end);
        }
    }
    std::atexit(host_output_remove_temporaries);
}

int main(int argc, char** argv) {
    HostOptions options = {};
    options.prefers_window = PREFERS_WINDOW;
    options.keys = PROGRAM_KEYS;
    int exit_code = 0;
    if (!host_parse_options(argc, argv, &options, &exit_code)) {
        return exit_code;
    }

    // A file grown past the size limit then fails its writes, which are reported, instead
    // of ending the process with the file half-written.
    std::signal(SIGXFSZ, SIG_IGN);
    pc_reset();
    if (options.no_mouse) {
        pc_mouse_set_present(0);
    }
    Outputs outputs;
    if (!open_outputs(&options, &outputs, argc, argv)) {
        return EXIT_BAD_USE;
    }
    const Host* host = open_host(&options, &exit_code);
    if (!host) {
        discard_outputs(&outputs);
        return exit_code;
    }
    if (!host_record_name_now()) {
        host->close();
        discard_outputs(&outputs);
        return EXIT_BAD_USE;
    }
    remove_temporaries_on_endings();
    host_session_begin(host, &options);
    pc_trace(outputs.trace.file);

    exit_code = dos::main();

    pc_trace(nullptr);
    int ok = host_session_end();
    ok &= host->close();
    ok &= finish_outputs(&options, &outputs);
    return ok ? exit_code : EXIT_BAD_USE;
}
