// The outputs a run writes: screenshot names that two runs in one directory take at once,
// each exactly once.
#include "host/output/output.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

namespace {

constexpr int SHOTS_EACH = 40;

// One run's F12 presses, as the session takes them: a name reserved, the picture written
// under it, and the name reported on out. Starts once start is closed at its other end.
[[noreturn]] void press_f12(int start, int out) {
    char go = 0;
    (void)!read(start, &go, 1);
    static Picture picture;
    picture.width = 64;
    picture.height = 48;
    for (int i = 0; i < SHOTS_EACH; i++) {
        char path[STEP_PATH_BYTES];
        if (host_screenshot_name("race", path) < 0) {
            _exit(1);
        }
        const int written = host_write_png(&picture, "race", path);
        host_output_release(path, written);
        if (!written) {
            _exit(1);
        }
        const std::string line = std::string(path) + "\n";
        (void)!write(out, line.data(), line.size());
    }
    _exit(0);
}

// Two processes pressing F12 at the same moments: every message names its own file.
TEST(HostOutput, TwoRunsNeverTakeOneScreenshotName) {
    char folder[] = "/tmp/host_output_test-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    int start[2];
    int names[2];
    ASSERT_EQ(pipe(start), 0);
    ASSERT_EQ(pipe(names), 0);
    pid_t runs[2];
    for (pid_t& run : runs) {
        run = fork();
        ASSERT_GE(run, 0);
        if (run == 0) {
            close(start[1]);
            close(names[0]);
            press_f12(start[0], names[1]);
        }
    }
    close(start[0]);
    close(names[1]);
    close(start[1]); // both go
    std::string reported;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = read(names[0], buffer, sizeof buffer)) > 0) {
        reported.append(buffer, static_cast<size_t>(got));
    }
    close(names[0]);
    for (pid_t run : runs) {
        int status = 0;
        waitpid(run, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::multiset<std::string> messages;
    for (size_t at = 0, end = 0; (end = reported.find('\n', at)) != std::string::npos;
         at = end + 1) {
        messages.insert(reported.substr(at, end - at));
    }
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        files.insert(entry.path().filename().string());
    }
    std::filesystem::current_path(before);
    std::filesystem::remove_all(folder);
    EXPECT_EQ(messages.size(), 2u * SHOTS_EACH);
    EXPECT_EQ(std::set<std::string>(messages.begin(), messages.end()).size(), messages.size())
        << "two runs reported one name";
    EXPECT_EQ(files, std::set<std::string>(messages.begin(), messages.end()));
}

} // namespace
