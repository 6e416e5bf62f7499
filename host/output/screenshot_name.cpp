// The names that F12 gives screenshots: the first one free in the working directory, which
// in the browser is the program's own file system. Each is reserved as it is found, so that
// two runs in one directory never take the same one.
#include "host/output/output.h"

#include <cerrno>
#include <cstdio>

constexpr int SCREENSHOT_NUMBERS = 10000;

int host_screenshot_name(const char* program, char path[STEP_PATH_BYTES]) {
    for (int number = 1; number < SCREENSHOT_NUMBERS; number++) {
        std::snprintf(path, STEP_PATH_BYTES, "%s-%04d.png", program, number);
        const int reserved = host_output_reserve(path);
        if (reserved != 0) {
            return reserved;
        }
    }
    errno = EEXIST;
    return -1;
}
