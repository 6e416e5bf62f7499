// The host's command line and the choice of host it makes.
#include "host/host.h"

#include <cstdlib>
#include <cstring>

static void usage(const char* program) {
    std::fprintf(stderr,
                 "usage: %s [--terminal | --window | --script FILE] [--dump FILE]\n"
                 "          [--trace FILE] [--no-mouse]\n"
                 "  --terminal     show the text screen on this terminal\n"
                 "  --window       show the screen in a window\n"
                 "  --script FILE  run headless, fed by the steps in FILE\n"
                 "  --dump FILE    write the final text screen to FILE\n"
                 "  --trace FILE   write every bus operation to FILE\n"
                 "  --no-mouse     run on a machine without a mouse\n",
                 program);
}

// Takes the value of the option at argv[*index]; 0 when it is missing.
static int take_value(const char* program, int argc, char** argv, int* index, const char** value) {
    if (*index + 1 >= argc) {
        std::fprintf(stderr, "%s: %s needs a file name\n", program, argv[*index]);
        return 0;
    }
    *index += 1;
    *value = argv[*index];
    return 1;
}

static int set_kind(const char* program, HostOptions* options, HostKind kind) {
    if (options->kind != HostKind::Default && options->kind != kind) {
        std::fprintf(stderr, "%s: --terminal, --window and --script exclude one another\n",
                     program);
        return 0;
    }
    options->kind = kind;
    return 1;
}

int host_parse_options(int argc, char** argv, HostOptions* options) {
    const char* path = argc > 0 ? argv[0] : "program";
    const char* slash = std::strrchr(path, '/');
    options->program = slash ? slash + 1 : path;
    const char* program = options->program;
    for (int i = 1; i < argc; i++) {
        const char* option = argv[i];
        int ok = 1;
        if (std::strcmp(option, "--terminal") == 0) {
            ok = set_kind(program, options, HostKind::Terminal);
        } else if (std::strcmp(option, "--window") == 0) {
            ok = set_kind(program, options, HostKind::Window);
        } else if (std::strcmp(option, "--script") == 0) {
            ok = set_kind(program, options, HostKind::Script) &&
                 take_value(program, argc, argv, &i, &options->script_path);
        } else if (std::strcmp(option, "--dump") == 0) {
            ok = take_value(program, argc, argv, &i, &options->dump_path);
        } else if (std::strcmp(option, "--trace") == 0) {
            ok = take_value(program, argc, argv, &i, &options->trace_path);
        } else if (std::strcmp(option, "--no-mouse") == 0) {
            options->no_mouse = 1;
        } else {
            if (std::strcmp(option, "--help") != 0) {
                std::fprintf(stderr, "%s: unknown option %s\n", program, option);
            }
            usage(program);
            return 0;
        }
        if (!ok) {
            return 0;
        }
    }
    return 1;
}

static int display_available() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && x11[0]) || (wayland && wayland[0]);
}

const Host* host_choose(const HostOptions* options) {
    switch (options->kind) {
    case HostKind::Script:
        return &host_script;
    case HostKind::Terminal:
        return &host_terminal;
    case HostKind::Window:
        return &host_window;
    case HostKind::Default:
        break;
    }
    if (options->prefers_window && display_available()) {
        return &host_window;
    }
    return &host_terminal;
}
