// The headless host's script reader on any bytes: it reads steps until the end or a bad
// line, and every step it gives holds values the host can deliver and is written back as a
// line that reads as the same step.
#include "host/script/script.h"
#include "tests/fuzz/fuzz_input.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int fd = memfd_create("script", 0);
    fuzz_check(fd >= 0);
    fuzz_check(write(fd, data, size) == static_cast<ssize_t>(size));
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    ScriptReader reader;
    fuzz_check(script_open(&reader, path.c_str()) == 1);
    HostStep step;
    int read = 0;
    while ((read = script_next(&reader, &step)) > 0) {
        fuzz_check(step.kind != StepKind::Quit);
        fuzz_check(step.kind != StepKind::Screenshot || std::strlen(step.path) > 0);
        fuzz_check(step.kind != StepKind::Wait || step.milliseconds <= SCRIPT_MAX_WAIT_MS);
        // What the recorder writes for the step reads back as the same step.
        char line[SCRIPT_LINE_BYTES];
        fuzz_check(script_format_step(&step, line) == 1);
        HostStep again;
        fuzz_check(script_parse_line(line, &again) == 1);
        fuzz_check(again.kind == step.kind && again.x == step.x && again.y == step.y &&
                   again.code == step.code && again.extended == step.extended &&
                   again.milliseconds == step.milliseconds &&
                   std::strcmp(again.path, step.path) == 0);
    }
    script_close(&reader);
    close(fd);
    return 0;
}
