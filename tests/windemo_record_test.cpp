// windemo in the window host on SDL's offscreen driver, fed window events in real time and
// recorded; the recording replayed headless by the real program gives the same screenshots
// and the same bus trace. Each session runs in a child process of its own, since windemo
// runs once per process; a session cut off by a signal replays up to the cut.
#include "dos/dos.h"
#include "host/host.h"
#include "host/session.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

const std::string program_dir = WINDEMO_DIR;
constexpr int SCALE = 1; // window pixels a picture pixel: the offscreen display holds no more

// An event of the window, pushed after_ms after the one before it.
struct Timed {
    uint32_t after_ms;
    SDL_Event event;
};

Timed mouse(uint32_t after_ms, uint32_t type, int x, int y) {
    Timed timed = {after_ms, {}};
    timed.event.type = type;
    if (type == SDL_MOUSEMOTION) {
        timed.event.motion.x = x * SCALE;
        timed.event.motion.y = y * SCALE;
    } else {
        timed.event.button.button = SDL_BUTTON_LEFT;
        timed.event.button.x = x * SCALE;
        timed.event.button.y = y * SCALE;
    }
    return timed;
}

Timed key(uint32_t after_ms, SDL_Keycode sym) {
    Timed timed = {after_ms, {}};
    timed.event.type = SDL_KEYDOWN;
    timed.event.key.keysym.sym = sym;
    return timed;
}

Timed text(uint32_t after_ms, char c) {
    Timed timed = {after_ms, {}};
    timed.event.type = SDL_TEXTINPUT;
    timed.event.text.text[0] = c;
    return timed;
}

// A drag from (x, y) by (dx, dy) in steps of 10 pixels, 15 ms apart, resting rest_ms before
// the last step and the release.
void drag(std::vector<Timed>* events, int x, int y, int dx, int dy, uint32_t rest_ms) {
    events->push_back(mouse(40, SDL_MOUSEMOTION, x, y));
    events->push_back(mouse(30, SDL_MOUSEBUTTONDOWN, x, y));
    const int steps = std::max(std::abs(dx), std::abs(dy)) / 10;
    for (int i = 1; i <= steps; i++) {
        const uint32_t after_ms = i == steps ? rest_ms : 15;
        events->push_back(mouse(after_ms, SDL_MOUSEMOTION, x + dx * i / steps, y + dy * i / steps));
    }
    events->push_back(mouse(30, SDL_MOUSEBUTTONUP, x + dx, y + dy));
}

std::atomic<int> program_polling;

// The window host, noting when the program first asks it for input.
int noting_next_input(HostSteps* steps) {
    program_polling = 1;
    return host_window.next_input(steps);
}

void feed(const std::vector<Timed>* events) {
    while (!program_polling) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    for (Timed timed : *events) {
        std::this_thread::sleep_for(std::chrono::milliseconds(timed.after_ms));
        SDL_PushEvent(&timed.event);
    }
}

// In the child: what the launcher does for `windemo --window --record session.txt --trace
// trace.txt`, with the events pushed as they come due. Ends the process: 0 when all went
// well.
[[noreturn]] void record(const std::string& dir, const std::vector<Timed>* events) {
    if (chdir(dir.c_str()) != 0) {
        _exit(90);
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    pc_reset();
    HostOptions options = {};
    options.program = "windemo";
    options.host = &host_window;
    options.scale = SCALE;
    options.record_path = "session.txt";
    char* argv[] = {const_cast<char*>("windemo"), const_cast<char*>("--window"),
                    const_cast<char*>("--record"), const_cast<char*>("session.txt")};
    int exit_code = 0;
    FILE* trace = std::fopen("trace.txt", "w");
    if (!trace || !host_record_open(&options, 4, argv) || !host_window.open(&options, &exit_code) ||
        !host_record_name_now()) {
        _exit(91);
    }
    Host noting = host_window;
    noting.next_input = noting_next_input;
    host_session_begin(&noting, &options);
    pc_trace(trace);
    std::thread feeder(feed, events);
    dos::main();
    pc_trace(nullptr);
    int ok = std::fclose(trace) == 0;
    ok &= host_session_end();
    ok &= host_window.close();
    ok &= host_record_close();
    feeder.join();
    _exit(ok ? 0 : 92);
}

std::string contents(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream all;
    all << file.rdbuf();
    return all.str();
}

int count_of(const std::string& text, const std::string& part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        count++;
    }
    return count;
}

// The line number of the first line where a and b part, for a readable failure.
size_t first_difference(const std::string& a, const std::string& b) {
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) {
        at++;
    }
    return 1 + static_cast<size_t>(std::count(a.begin(), a.begin() + at, '\n'));
}

int exit_code_of(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class WindemoRecord : public testing::Test {
  protected:
    void TearDown() override {
        if (!HasFailure()) {
            EXPECT_EQ(std::system(("rm -rf '" + base_ + "'").c_str()), 0);
        }
    }

    // A directory with the picture in it, under the test's own directory.
    std::string directory(const std::string& name) {
        base_ = testing::TempDir() + "windemo_record_" +
                testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                std::to_string(getpid());
        const std::string dir = base_ + "/" + name;
        const std::string prepare = "rm -rf '" + dir + "' && mkdir -p '" + dir + "' && cp '" +
                                    program_dir + "/vinca.bmp' '" + dir + "/'";
        EXPECT_EQ(std::system(prepare.c_str()), 0);
        return dir;
    }

    // Starts recording a session in a child process; its pid.
    pid_t start_recording(const std::string& dir, const std::vector<Timed>* events) {
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            record(dir, events);
        }
        EXPECT_GT(child, 0);
        return child;
    }

    // Replays the session recorded in the directory name with the real program, in a
    // directory of its own, with its trace; the replay's directory.
    std::string replay(const std::string& name) {
        const std::string dir = base_ + "/" + name;
        const std::string replay_dir = directory(name + "_replay");
        const std::string command = "cd '" + replay_dir + "' && '" + program_dir +
                                    "/windemo' --script '" + dir +
                                    "/session.txt' --trace trace.txt >log.txt 2>&1";
        EXPECT_EQ(exit_code_of(std::system(command.c_str())), 0)
            << "see " << replay_dir << "/log.txt";
        return replay_dir;
    }

  private:
    std::string base_;
};

void expect_same_file(const std::string& recorded, const std::string& replayed) {
    const std::string a = contents(recorded);
    const std::string b = contents(replayed);
    EXPECT_FALSE(a.empty()) << recorded;
    EXPECT_TRUE(a == b) << recorded << " and " << replayed << " part at line "
                        << first_difference(a, b);
}

TEST_F(WindemoRecord, ReplayGivesTheSameScreenshotsAndTrace) {
    std::vector<Timed> events;
    // The picture window by its title, with the rate limit: the outline goes ahead, the
    // window catches up in the rest of 250 ms and at the release.
    drag(&events, 150, 110, 70, 70, 250);
    events.push_back(key(150, SDLK_F12));
    events.push_back(text(50, ' '));
    // With Space the window follows every motion.
    drag(&events, 250, 180, 60, 40, 15);
    events.push_back(key(150, SDLK_F12));
    events.push_back(key(50, SDLK_ESCAPE));
    const std::string dir = directory("session");
    const pid_t child = start_recording(dir, &events);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_EQ(exit_code_of(status), 0);

    const std::string script = contents(dir + "/session.txt");
    EXPECT_EQ(script.rfind("# windemo ", 0), 0u) << script;
    EXPECT_EQ(count_of(script, "\ndown\n"), 2) << script;
    EXPECT_EQ(count_of(script, "\nup\n"), 2) << script;
    EXPECT_EQ(count_of(script, "\nkey space\n"), 1) << script;
    EXPECT_EQ(count_of(script, "\nscreenshot windemo-0001.png\n"), 1) << script;
    EXPECT_EQ(count_of(script, "\nscreenshot windemo-0002.png\n"), 1) << script;
    // The rests of 150 ms and more, and the start, are waits however many of the motions
    // between them were taken: motions that wait in the window's queue together are one move.
    EXPECT_GE(count_of(script, "\nwait "), 4) << script;
    EXPECT_TRUE(script.ends_with("\nkey esc\n")) << script;

    const std::string replay_dir = replay("session");
    for (const char* name : {"windemo-0001.png", "windemo-0002.png", "trace.txt"}) {
        expect_same_file(dir + "/" + name, replay_dir + "/" + name);
    }
    EXPECT_NE(contents(dir + "/windemo-0001.png"), contents(dir + "/windemo-0002.png"))
        << "the second drag moved the window";
}

// SIGTERM is a request to quit, which the session ends with Esc, as the replay does at the
// end of its script: the whole trace is the same. SIGKILL ends the session where it is: the
// script replays up to there, and the trace written by then begins the replay's.
TEST_F(WindemoRecord, SessionCutOffBySignalReplaysUpToTheCut) {
    std::vector<Timed> events;
    drag(&events, 150, 110, 70, 70, 250);
    events.push_back(key(150, SDLK_F12));
    events.push_back(mouse(30, SDL_MOUSEMOTION, 400, 300));
    for (int signal : {SIGTERM, SIGKILL}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGKILL");
        const char* name = signal == SIGTERM ? "term" : "kill";
        const std::string dir = directory(name);
        const pid_t child = start_recording(dir, &events);
        // Cut off after the last move is recorded and some time has passed.
        const std::string last = "\nmove 400 300\n";
        for (int i = 0; i < 400 && contents(dir + "/session.txt").find(last) == std::string::npos;
             i++) {
            usleep(50000);
        }
        usleep(200000);
        ASSERT_EQ(kill(child, signal), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        const std::string script = contents(dir + "/session.txt");
        ASSERT_NE(script.find(last), std::string::npos) << script;
        ASSERT_TRUE(script.ends_with("\n")) << "the script ends with a whole line";

        const std::string replay_dir = replay(name);
        expect_same_file(dir + "/windemo-0001.png", replay_dir + "/windemo-0001.png");
        const std::string trace = contents(dir + "/trace.txt");
        const std::string replayed = contents(replay_dir + "/trace.txt");
        if (signal == SIGTERM) {
            EXPECT_EQ(exit_code_of(status), 0);
            EXPECT_TRUE(script.ends_with("\n# quit: the program was asked to end, as it is at "
                                         "the end of a script\n"))
                << script;
            expect_same_file(dir + "/trace.txt", replay_dir + "/trace.txt");
        } else {
            EXPECT_TRUE(WIFSIGNALED(status));
            EXPECT_GT(trace.size(), 0u);
            EXPECT_TRUE(replayed.starts_with(trace))
                << "parts at line " << first_difference(trace, replayed);
        }
    }
}

} // namespace
