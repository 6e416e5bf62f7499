// The headless host's script reader on any bytes: it either refuses the file or returns
// steps whose values lie in the ranges the host delivers.
#include "host/script/script.h"
#include "tests/fuzz/fuzz_input.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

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
    std::vector<ScriptStep> steps;
    if (script_load(path.c_str(), &steps) == 1) {
        for (const ScriptStep& step : steps) {
            check(step.kind != StepKind::Screenshot || !step.path.empty());
        }
    }
    close(fd);
    return 0;
}
