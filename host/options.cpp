// The host's command line: its options, the usage that lists them, and their errors.
#include "host/host.h"
#include "host/output/output.h"
#include "host/script_language.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>

const char* const HOST_VERSION = "1.0";

constexpr long MAX_SCALE = 16;

// The word of a host's option in the usage: the option and its value.
static void host_word(const HostRow& row, char* word, size_t bytes) {
    std::snprintf(word, bytes, "%s%s%s", row.option, row.value ? " " : "",
                  row.value ? row.value : "");
}

static void usage(const char* program, uint32_t prefers_window) {
    std::printf("usage: %s [", program);
    const char* separator = "";
    for (int i = 0; i < HOST_ROW_COUNT; i++) {
        char word[32];
        if (HOST_ROWS[i].option) {
            host_word(HOST_ROWS[i], word, sizeof word);
            std::printf("%s%s", separator, word);
            separator = " | ";
        }
    }
    std::printf("] [options]\n"
                "\n"
                "Hosts (%s):\n",
                prefers_window ? "the window when a display is there, else the terminal"
                               : "the terminal unless another is asked for");
    for (int i = 0; i < HOST_ROW_COUNT; i++) {
        char word[32];
        if (HOST_ROWS[i].option) {
            host_word(HOST_ROWS[i], word, sizeof word);
            std::printf("  %-16s %s\n", word, HOST_ROWS[i].usage);
        }
    }
    std::printf(
        "Options:\n"
        "  --scale N        the window at N times the screen, 1 to %ld (default: the largest\n"
        "                   that fits)\n"
        "  --fullscreen     start the window on the whole screen\n"
        "  --dump FILE      write the final text screen to FILE\n"
        "  --trace FILE     write every bus operation to FILE\n"
        "  --record FILE    write the session in the window or on the terminal to FILE, as\n"
        "                   it goes, as a script that --script replays exactly\n"
        "  --no-mouse       run on a machine without a mouse\n"
        "  --flash          start the window with the paint flash on (F9)\n"
        "  --bus-panel      start the window with the bus panel on (F10)\n"
        "  -h, --help       show this and exit\n"
        "  --version        show the version and exit\n"
        "Host keys (never passed to the program):\n"
        "  F9               paint flash on and off (window): each pixel the program writes\n"
        "                   shows tinted for a quarter of a second, coloured by the kind of\n"
        "                   drawing, stronger where written more than once\n"
        "  F10              bus panel on and off (window): port and video operations in the\n"
        "                   last frame and per second, pixels written, frames per second\n"
        "  F11, Alt+Enter   fullscreen on and off (window)\n"
        "  F12              write the screen to %s-NNNN.png in this directory\n"
        "Exit codes:\n"
        "  0  the program ran and ended\n"
        "  1  no display for --window, or no terminal for --terminal\n"
        "  2  a bad command line, a script that cannot be read or has a bad line, or a\n"
        "     file that cannot be written\n"
        "The window host runs without a display only on SDL's offscreen or dummy video\n"
        "driver named in SDL_VIDEODRIVER, as tests do.\n",
        MAX_SCALE, program);
}

// Stops the parse on a bad command line: the message, and where to look.
static int refuse(const char* program, const char* message, const char* option, int* exit_code) {
    host_message("%s: %s%s", program, message, option);
    host_message("Try '%s --help' for more information.", program);
    *exit_code = EXIT_BAD_USE;
    return 0;
}

// Ends the parse after the usage or the version: with 0 once it is all written out, else
// with a message, as for any other output.
static int shown(const char* program, const char* what, int* exit_code) {
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        host_message("%s: cannot write %s: %s", program, what,
                     errno ? std::strerror(errno) : "a write failed");
        *exit_code = EXIT_BAD_USE;
        return 0;
    }
    *exit_code = 0;
    return 0;
}

// Takes the value of the option at argv[*index] into *value; 0 when it is missing.
static int take_value(int argc, char** argv, int* index, const char** value) {
    if (*index + 1 >= argc) {
        return 0;
    }
    *index += 1;
    *value = argv[*index];
    return 1;
}

// The options that name a file a run reads or writes.
struct PathOption {
    const char* name;
    const char* HostOptions::*field;
};

static const PathOption path_options[] = {
    {"--script", &HostOptions::script_path},
    {"--dump", &HostOptions::dump_path},
    {"--trace", &HostOptions::trace_path},
    {"--record", &HostOptions::record_path},
};

// The options that set a flag.
struct FlagOption {
    const char* name;
    uint32_t HostOptions::*field;
};

static const FlagOption flag_options[] = {
    {"--fullscreen", &HostOptions::fullscreen},
    {"--no-mouse", &HostOptions::no_mouse},
    {"--flash", &HostOptions::flash},
    {"--bus-panel", &HostOptions::bus_panel},
};

static int parse_scale(const char* word, uint32_t* scale) {
    long value = 0;
    if (!host_parse_integer(word, 1, MAX_SCALE, &value)) {
        return 0;
    }
    *scale = static_cast<uint32_t>(value);
    return 1;
}

// Takes the option at argv[*index], and its value after it. 1: go on; 0: stop with
// *exit_code.
static int parse_option(int argc, char** argv, int* index, HostOptions* options, int* exit_code) {
    const char* program = options->program;
    const char* option = argv[*index];
    if (std::strcmp(option, "-h") == 0 || std::strcmp(option, "--help") == 0) {
        usage(program, options->prefers_window);
        return shown(program, "the usage", exit_code);
    }
    if (std::strcmp(option, "--version") == 0) {
        std::printf("%s %s\n", program, HOST_VERSION);
        return shown(program, "the version", exit_code);
    }
    int known = 0;
    for (const PathOption& path : path_options) {
        if (std::strcmp(option, path.name) == 0) {
            if (options->*path.field) {
                return refuse(program, "given twice: ", option, exit_code);
            }
            if (!take_value(argc, argv, index, &(options->*path.field))) {
                return refuse(program, "a file name must follow ", option, exit_code);
            }
            known = 1;
        }
    }
    for (int i = 0; i < HOST_ROW_COUNT; i++) {
        const HostRow& row = HOST_ROWS[i];
        if (row.option && std::strcmp(option, row.option) == 0) {
            if (options->host && options->host != row.host) {
                return refuse(program, "only one of the host options: ", option, exit_code);
            }
            options->host = row.host;
            known = 1;
        }
    }
    if (std::strcmp(option, "--scale") == 0) {
        if (options->scale) {
            return refuse(program, "given twice: ", option, exit_code);
        }
        const char* value = nullptr;
        if (!take_value(argc, argv, index, &value) || !parse_scale(value, &options->scale)) {
            char message[64];
            std::snprintf(message, sizeof message, "a whole number from 1 to %ld must follow ",
                          MAX_SCALE);
            return refuse(program, message, option, exit_code);
        }
        known = 1;
    }
    for (const FlagOption& flag : flag_options) {
        if (std::strcmp(option, flag.name) == 0) {
            options->*flag.field = 1;
            known = 1;
        }
    }
    return known ? 1 : refuse(program, "unknown option ", option, exit_code);
}

// Refuses two options that name one file, where one would overwrite the other: a dump over
// the script, a trace over the recording.
static int distinct_files(const HostOptions* options, int* exit_code) {
    for (size_t i = 0; i < std::size(path_options); i++) {
        for (size_t j = i + 1; j < std::size(path_options); j++) {
            const char* first = options->*path_options[i].field;
            const char* second = options->*path_options[j].field;
            if (first && second && host_output_same_file(first, second)) {
                char message[64];
                std::snprintf(message, sizeof message,
                              "%s and %s name one file: ", path_options[i].name,
                              path_options[j].name);
                return refuse(options->program, message, first, exit_code);
            }
        }
    }
    return 1;
}

int host_parse_options(int argc, char** argv, HostOptions* options, int* exit_code) {
    const char* path = argc > 0 ? argv[0] : "program";
    const char* slash = std::strrchr(path, '/');
    options->program = slash ? slash + 1 : path;
    for (int i = 1; i < argc; i++) {
        if (!parse_option(argc, argv, &i, options, exit_code)) {
            return 0;
        }
    }
    // A script, on its virtual clock, is already a recording, and runs the same each time.
    if (options->record_path && options->host && !options->host->wait) {
        return refuse(options->program, "--record records a window or a terminal, not ", "--script",
                      exit_code);
    }
    return distinct_files(options, exit_code);
}
