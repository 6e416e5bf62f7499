// The names that F12 gives screenshots: the first one free in the working directory, which
// in the browser is the program's own file system.
#include "host/output/output.h"

#include <unistd.h>

#include <cstdio>

constexpr int SCREENSHOT_NUMBERS = 10000;

int host_screenshot_name(const char* program, char path[STEP_PATH_BYTES]) {
    for (int number = 1; number < SCREENSHOT_NUMBERS; number++) {
        std::snprintf(path, STEP_PATH_BYTES, "%s-%04d.png", program, number);
        if (access(path, F_OK) != 0) {
            return 1;
        }
    }
    return 0;
}
