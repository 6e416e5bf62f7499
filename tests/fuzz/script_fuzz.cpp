// The headless host's script reader on any bytes: it reads steps until the end or a bad
// line, and every step it gives holds values the host can deliver.
#include "host/script/script.h"
#include "tests/fuzz/fuzz_input.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

static void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int fd = memfd_create("script", 0);
    check(fd >= 0);
    check(write(fd, data, size) == static_cast<ssize_t>(size));
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    ScriptReader reader;
    check(script_open(&reader, path.c_str()) == 1);
    HostStep step;
    int read = 0;
    while ((read = script_next(&reader, &step)) > 0) {
        check(step.kind != StepKind::Quit);
        check(step.kind != StepKind::Screenshot || std::strlen(step.path) > 0);
        check(step.kind != StepKind::Wait || step.milliseconds <= 86400000u);
    }
    script_close(&reader);
    close(fd);
    return 0;
}
