// The headless host: runs the program on the virtual clock, fed by the steps of a script,
// and shows nothing, so that a run is the same every time.
#include "host/host.h"
#include "host/output/output.h"
#include "host/script/script.h"

#include <sys/stat.h>

#include <cinttypes>

struct ScriptHost {
    ScriptReader reader;
    const HostOptions* options;
    uint32_t failed; // the script went bad part-way
};

static ScriptHost script;

// A script writes its screenshots inside the working directory, and over no other file of
// the run: someone else's script must not be able to replace a person's files.
static int screenshot_allowed(const HostStep* step) {
    if (step->kind != StepKind::Screenshot) {
        return 1;
    }
    const char* why = host_output_outside(step->path) ? "not inside the working directory" : nullptr;
    const struct {
        const char* path;
        const char* what;
    } others[] = {
        {script.options->script_path, "the script itself"},
        {script.options->dump_path, "the file of --dump"},
        {script.options->trace_path, "the file of --trace"},
        {script.options->record_path, "the file of --record"},
    };
    for (const auto& other : others) {
        if (!why && other.path && host_output_same_file(step->path, other.path)) {
            why = other.what;
        }
    }
    if (why) {
        host_message("%s:%" PRIu64 ": screenshot %s: %s", script.reader.path,
                     script.reader.line_number, step->path, why);
        return 0;
    }
    return 1;
}

// The next step, refused when it may not be taken. 1: a step; 0: the end; -1 after a message.
static int next_allowed(HostStep* step) {
    const int read = script_next(&script.reader, step);
    return read > 0 && !screenshot_allowed(step) ? -1 : read;
}

// A script in a regular file is read through once before it runs, so that a bad line is
// refused before the program starts; one from a pipe or a device is checked as it runs.
static int check_ahead() {
    struct stat status;
    if (fstat(fileno(script.reader.file), &status) != 0 || !S_ISREG(status.st_mode)) {
        return 1;
    }
    HostStep step;
    int read = 0;
    while ((read = next_allowed(&step)) > 0) {
    }
    if (read < 0 || std::fseek(script.reader.file, 0, SEEK_SET) != 0) {
        return 0;
    }
    script.reader.line_number = 0;
    return 1;
}

static int script_host_open(const HostOptions* options, int* exit_code) {
    script = {};
    script.options = options;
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
    const int read = next_allowed(&step);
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
