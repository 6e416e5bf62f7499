// The program's start and end on DOS: its zero-initialised storage cleared, its static
// constructors run, the command line read, dos::main called, the script's results and the
// dump written.
#include "realdos/realdos.h"

#include "host/vocabulary.h"

#include <cassert>
#include <cstring>

extern "C" {
extern uint8_t __bss_start[], __bss_end[];
extern void (*__init_array_start[])(), (*__init_array_end[])();
}

constexpr uint32_t COMMAND_TAIL_OFFSET = 0x80;
constexpr uint32_t COMMAND_TAIL_BYTES = 128;

struct Options {
    const char* script_path;
    const char* dump_path;
    uint32_t time;
};

// The command tail split into words in place: --script FILE, --dump FILE and --time. 0 after
// a message when it holds anything else.
static int read_options(uint16_t psp_segment, char tail[COMMAND_TAIL_BYTES], Options* options) {
    realdos_far_read(realdos_selector(psp_segment), COMMAND_TAIL_OFFSET, tail, COMMAND_TAIL_BYTES);
    const uint32_t length = static_cast<uint8_t>(tail[0]);
    std::memmove(tail, tail + 1, COMMAND_TAIL_BYTES - 1);
    tail[length < COMMAND_TAIL_BYTES - 1 ? length : COMMAND_TAIL_BYTES - 1] = '\0';
    const char* blanks = " \t\r";
    for (char* word = std::strtok(tail, blanks); word; word = std::strtok(nullptr, blanks)) {
        if (std::strcmp(word, "--time") == 0) {
            options->time = 1;
            continue;
        }
        const char** value = std::strcmp(word, "--script") == 0 ? &options->script_path
                             : std::strcmp(word, "--dump") == 0 ? &options->dump_path
                                                                : nullptr;
        const char* given = value ? std::strtok(nullptr, blanks) : nullptr;
        if (!given) {
            host_message("usage: %s [--script FILE] [--dump FILE] [--time]", REALDOS_PROGRAM);
            return 0;
        }
        *value = given;
    }
    return 1;
}

extern "C" int realdos_start(uint32_t psp_segment) {
    std::memset(__bss_start, 0, static_cast<size_t>(__bss_end - __bss_start));
    for (auto* constructor = __init_array_start; constructor != __init_array_end; ++constructor) {
        (*constructor)();
    }
    static char tail[COMMAND_TAIL_BYTES];
    Options options = {};
    if (!read_options(static_cast<uint16_t>(psp_segment), tail, &options) ||
        (options.script_path && !script_begin(options.script_path))) {
        return EXIT_BAD_USE;
    }
    if (options.time) {
        timing_start();
    }
    const int code = dos::main();
    console_finish();
    timing_report();
    int ok = script_end();
    if (options.dump_path) {
        ok &= dump_write(options.dump_path);
    }
    return ok ? code : EXIT_BAD_USE;
}

// A broken invariant ends the program in text mode with its place named, through DOS's
// exit, which takes the mouse handler back.
extern "C" void __assert_fail(const char* assertion, const char* file, unsigned line, const char*) {
    constexpr uint8_t VIDEO_INTERRUPT = 0x10;
    constexpr uint32_t TEXT_MODE = 0x0003;
    dos::RealModeRegisters registers = {};
    registers.eax = TEXT_MODE;
    realdos_interrupt(VIDEO_INTERRUPT, &registers);
    host_message("%s:%u: assertion failed: %s", file, line, assertion);
    asm volatile("int $0x21" : : "a"(0x4C00 | EXIT_FAULT));
    __builtin_unreachable();
}
