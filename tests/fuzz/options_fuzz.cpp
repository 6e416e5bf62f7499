// The host's command line from any bytes, cut into arguments at NUL bytes (none at all for
// an empty input, argv[0] first): the parse either stops with 0 after the usage or the
// version on standard output, or with EXIT_BAD_USE and nothing there; or it runs, its
// exit code untouched, with options that agree with themselves and with argv.
#include "host/host.h"
#include "tests/fuzz/fuzz_input.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

constexpr int UNTOUCHED = -1;

// While the parse runs, standard output goes to a memory file, so that what it prints can be
// read back.
static int output = -1;
static int saved_output = -1;

static void redirect_output() {
    if (output < 0) {
        output = memfd_create("stdout", 0);
        saved_output = dup(STDOUT_FILENO);
        fuzz_check(output >= 0 && saved_output >= 0);
    }
    std::fflush(stdout);
    fuzz_check(dup2(output, STDOUT_FILENO) == STDOUT_FILENO);
}

static std::string take_output() {
    std::fflush(stdout);
    fuzz_check(dup2(saved_output, STDOUT_FILENO) == STDOUT_FILENO);
    std::string text(static_cast<size_t>(lseek(output, 0, SEEK_END)), '\0');
    fuzz_check(pread(output, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size()));
    fuzz_check(ftruncate(output, 0) == 0 && lseek(output, 0, SEEK_SET) == 0);
    return text;
}

static bool starts_with(const std::string& text, const std::string& start) {
    return text.compare(0, start.size(), start) == 0;
}

// A path option's value is the argument after that option's name.
static void check_path(const char* path, const char* option, int argc, char** argv) {
    if (path == nullptr) {
        return;
    }
    int found = 0;
    for (int i = 2; i < argc; ++i) {
        found |= argv[i] == path && std::strcmp(argv[i - 1], option) == 0;
    }
    fuzz_check(found);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> words;
    for (size_t start = 0; start < size;) {
        const void* nul = std::memchr(data + start, 0, size - start);
        const size_t end = nul ? static_cast<const uint8_t*>(nul) - data : size;
        words.emplace_back(reinterpret_cast<const char*>(data + start), end - start);
        start = end + 1;
    }
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    const int argc = static_cast<int>(argv.size());
    argv.push_back(nullptr);

    HostOptions options = {};
    int exit_code = UNTOUCHED;
    redirect_output();
    const int run = host_parse_options(argc, argv.data(), &options, &exit_code);
    const std::string printed = take_output();
    const char* slash = argc > 0 ? std::strrchr(argv[0], '/') : nullptr;
    const std::string program = argc == 0 ? "program" : slash ? slash + 1 : argv[0];
    fuzz_check(options.program == program);

    if (!run) {
        fuzz_check(exit_code == 0 || exit_code == EXIT_BAD_USE);
        if (exit_code == 0) {
            fuzz_check(starts_with(printed, "usage: " + program + " ") ||
                       printed == program + " " + HOST_VERSION + "\n");
        } else {
            fuzz_check(printed.empty());
        }
        return 0;
    }
    fuzz_check(exit_code == UNTOUCHED && printed.empty());
    fuzz_check((options.host == &host_script) == (options.script_path != nullptr));
    check_path(options.script_path, "--script", argc, argv.data());
    check_path(options.dump_path, "--dump", argc, argv.data());
    check_path(options.trace_path, "--trace", argc, argv.data());
    check_path(options.record_path, "--record", argc, argv.data());
    fuzz_check(!options.record_path || options.host != &host_script);
    fuzz_check(options.scale <= 16);
    fuzz_check(options.fullscreen <= 1 && options.no_mouse <= 1);
    return 0;
}
