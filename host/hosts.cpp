// The table of hosts: which the options can ask for, and which a program starts on.
#include "host/host.h"

#include <iterator>

#ifdef __EMSCRIPTEN__
// In the browser the page is the only host; the build has none of the others.
const HostRow HOST_ROWS[] = {
    {nullptr, nullptr, nullptr, &host_browser, 0},
};
#else
const HostRow HOST_ROWS[] = {
    {"--window", nullptr, "show the screen in a window", &host_window, 1},
    {"--terminal", nullptr, "show the screen on this terminal", &host_terminal, 0},
    {"--script", "FILE", "run headless, fed by the steps in FILE", &host_script, 0},
};
#endif

const int HOST_ROW_COUNT = static_cast<int>(std::size(HOST_ROWS));
