// The process entry of a program: parses the host's options, powers the machine on, opens
// the chosen host and runs the program's own entry, whose result is the exit code.
// Each program compiles its own copy, with HOST_PREFERS_WINDOW saying which host it
// starts on by default.
#include "dos/dos.h"
#include "host/host.h"

constexpr uint32_t PREFERS_WINDOW = HOST_PREFERS_WINDOW;

// Exit code when the host cannot start: a bad option, script or file.
constexpr int EXIT_HOST_FAILED = 2;

// The output files are made once the host is open, so that a script it refuses leaves no
// empty ones behind; a file that cannot be made is reported after the host has given the
// terminal back.
static int open_outputs(const HostOptions* options, const Host* host, FILE** dump, FILE** trace) {
    const char* paths[2] = {options->dump_path, options->trace_path};
    FILE** files[2] = {dump, trace};
    for (int i = 0; i < 2; i++) {
        if (paths[i] && !(*files[i] = std::fopen(paths[i], "w"))) {
            host->close();
            std::fprintf(stderr, "%s: cannot write %s\n", options->program, paths[i]);
            return 0;
        }
    }
    return 1;
}

int main(int argc, char** argv) {
    HostOptions options = {};
    options.prefers_window = PREFERS_WINDOW;
    if (!host_parse_options(argc, argv, &options)) {
        return EXIT_HOST_FAILED;
    }

    pc_reset();
    if (options.no_mouse) {
        pc_mouse_set_present(0);
    }
    const Host* host = host_choose(&options);
    int opened = host->open(&options);
    if (!opened && options.kind == HostKind::Default && host == &host_window) {
        host = &host_terminal;
        opened = host->open(&options);
    }
    FILE* dump = nullptr;
    FILE* trace = nullptr;
    if (!opened || !open_outputs(&options, host, &dump, &trace)) {
        return EXIT_HOST_FAILED;
    }
    pc_set_poll_hook(host->poll, nullptr);
    pc_trace(trace);

    int code = dos::main();

    pc_trace(nullptr);
    pc_set_poll_hook(nullptr, nullptr);
    if (!host->close()) {
        code = EXIT_HOST_FAILED;
    }
    if (dump) {
        host_dump_text(dump);
        std::fclose(dump);
    }
    if (trace) {
        std::fclose(trace);
    }
    return code;
}
