// The headless host: runs the program on the virtual clock, fed by the steps of a script,
// and shows nothing, so that a run is the same every time.
#include "host/host.h"
#include "host/script/script.h"

#include <sys/stat.h>

struct ScriptHost {
    ScriptReader reader;
    uint32_t failed; // the script went bad part-way
};

static ScriptHost script;

// A script in a regular file is read through once before it runs, so that a bad line is
// refused before the program starts; one from a pipe or a device is checked as it runs.
static int check_ahead() {
    struct stat status;
    if (fstat(fileno(script.reader.file), &status) != 0 || !S_ISREG(status.st_mode)) {
        return 1;
    }
    HostStep step;
    int read = 0;
    while ((read = script_next(&script.reader, &step)) > 0) {
    }
    if (read < 0 || std::fseek(script.reader.file, 0, SEEK_SET) != 0) {
        return 0;
    }
    script.reader.line_number = 0;
    return 1;
}

static int script_host_open(const HostOptions* options, int* exit_code) {
    script = {};
    *exit_code = EXIT_BAD_USE;
    if (!script_open(&script.reader, options->script_path)) {
        return 0;
    }
    if (!check_ahead()) {
        script_close(&script.reader);
        return 0;
    }
    return 1;
}

// The steps in order; at the end of the script, or at a line that went bad, the host quits.
static int script_host_next_input(HostSteps* steps) {
    HostStep step;
    const int read = script_next(&script.reader, &step);
    if (read <= 0) {
        script.failed |= read < 0;
        step = {};
        step.kind = StepKind::Quit;
    }
    host_steps_add(steps, &step);
    return 1;
}

static int script_host_close() {
    const int ok = !script.failed;
    script_close(&script.reader);
    script = {};
    return ok;
}

const Host host_script = {"script", script_host_open, script_host_next_input,
                          nullptr,  nullptr,          script_host_close};
