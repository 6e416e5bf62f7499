// The recorder: the lines it writes read back as the steps they came from, its header is
// one line whatever the command line, and a session in real time replays on the headless
// host with the same keys in the same ticks, wherever the program first reads its clock.
#include "dos/dos.h"
#include "host/host.h"
#include "host/script_language.h"
#include "host/session.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

HostStep step_of(StepKind kind) {
    HostStep step = {};
    step.kind = kind;
    return step;
}

HostStep key_of(uint8_t code, uint32_t extended) {
    HostStep step = step_of(StepKind::Key);
    step.code = code;
    step.extended = extended;
    return step;
}

std::string line_of(const HostStep& step) {
    char line[SCRIPT_LINE_BYTES];
    return script_format_step(&step, line) ? line : "(none)";
}

TEST(RecordLine, StepsAreWrittenAsTheScriptLanguageNamesThem) {
    HostStep move = step_of(StepKind::Move);
    move.x = -3;
    move.y = 470;
    HostStep wait = step_of(StepKind::Wait);
    wait.milliseconds = 55;
    HostStep shot = step_of(StepKind::Screenshot);
    std::snprintf(shot.path, sizeof shot.path, "windemo-0001.png");
    const struct {
        HostStep step;
        const char* line;
    } cases[] = {
        {move, "move -3 470"},
        {step_of(StepKind::RightDown), "rdown"},
        {wait, "wait 55"},
        {shot, "screenshot windemo-0001.png"},
        {key_of('a', 0), "key a"},
        {key_of('#', 0), "key #"},
        {key_of(' ', 0), "key space"},
        {key_of(27, 0), "key esc"},
        {key_of(dos::SCAN_F1 + 9, 1), "key f10"},
        {key_of(1, 0), "key code 1"},    // Ctrl+A
        {key_of(16, 1), "key scan 16"},  // Alt+Q
        {key_of(72, 0), "key H"},        // the character, not the Up key's scan code
        {key_of('a', 1), "key scan 97"}, // the scan code, not the character
    };
    for (const auto& c : cases) {
        EXPECT_EQ(line_of(c.step), c.line);
    }
}

void expect_same(const HostStep& a, const HostStep& b, const std::string& line) {
    EXPECT_EQ(a.kind, b.kind) << line;
    EXPECT_EQ(a.x, b.x) << line;
    EXPECT_EQ(a.y, b.y) << line;
    EXPECT_EQ(a.code, b.code) << line;
    EXPECT_EQ(a.extended != 0, b.extended != 0) << line;
    EXPECT_EQ(a.milliseconds, b.milliseconds) << line;
    EXPECT_STREQ(a.path, b.path) << line;
}

TEST(RecordLine, EveryLineReadsBackAsItsStep) {
    std::vector<HostStep> steps;
    for (StepKind kind : {StepKind::Down, StepKind::Up, StepKind::RightDown, StepKind::RightUp}) {
        steps.push_back(step_of(kind));
    }
    for (int32_t x : {INT32_MIN, -1, 0, 639, INT32_MAX}) {
        HostStep move = step_of(StepKind::Move);
        move.x = x;
        move.y = x / -2;
        steps.push_back(move);
    }
    for (uint32_t code = 1; code < 256; code++) {
        for (uint32_t extended : {0u, 1u}) {
            steps.push_back(key_of(static_cast<uint8_t>(code), extended));
        }
    }
    for (uint32_t milliseconds : {0u, 1u, SCRIPT_MAX_WAIT_MS}) {
        HostStep wait = step_of(StepKind::Wait);
        wait.milliseconds = milliseconds;
        steps.push_back(wait);
    }
    HostStep shot = step_of(StepKind::Screenshot);
    std::snprintf(shot.path, sizeof shot.path, "../shots/a-0001.png");
    steps.push_back(shot);
    for (const HostStep& step : steps) {
        std::string line = line_of(step);
        std::vector<char> words(line.begin(), line.end());
        words.push_back('\0');
        HostStep read = {};
        ASSERT_EQ(script_parse_line(words.data(), &read), 1) << line;
        expect_same(step, read, line);
    }
}

TEST(RecordLine, StepsNoLineCanHoldHaveNone) {
    HostStep blank = step_of(StepKind::Screenshot);
    std::snprintf(blank.path, sizeof blank.path, "my shot.png");
    HostStep too_long = step_of(StepKind::Wait);
    too_long.milliseconds = SCRIPT_MAX_WAIT_MS + 1;
    for (const HostStep& step :
         {step_of(StepKind::Quit), step_of(StepKind::Screenshot), blank, too_long, key_of(0, 0)}) {
        EXPECT_EQ(line_of(step), "(none)") << static_cast<int>(step.kind);
    }
}

std::string temp_path(const char* name) {
    return ::testing::TempDir() + "host_record_test_" + name + "_" + std::to_string(getpid()) +
           ".txt";
}

std::vector<std::string> lines_of(const std::string& path) {
    std::ifstream file(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) {
        lines.push_back(line);
    }
    return lines;
}

TEST(RecordHeader, AnyCommandLineMakesOneLineAScriptCanHold) {
    const std::string path = temp_path("header");
    std::string long_word(600, 'x');
    std::string quoted = "it's";
    std::string two_lines = "a\nb";
    std::string program = "/home/me/build/test"; // named in the header by its name alone
    std::string record = "--record";
    std::vector<char*> argv = {program.data(),
                               quoted.data(),
                               two_lines.data(),
                               record.data(),
                               const_cast<char*>(path.c_str()),
                               long_word.data()};
    HostOptions options = {};
    options.program = "test";
    options.record_path = path.c_str();
    options.no_mouse = 1;
    pc_reset();
    ASSERT_EQ(host_record_open(&options, static_cast<int>(argv.size()), argv.data()), 1);
    ASSERT_EQ(host_record_close(), 1);
    const std::vector<std::string> lines = lines_of(path);
    ASSERT_EQ(lines.size(), 2u);
    const std::string ran = "# test " + std::string(HOST_VERSION) + ": test 'it'\\''s' 'a?b' " +
                            "--record " + path + " xxx";
    EXPECT_EQ(lines[0].substr(0, ran.size()), ran);
    EXPECT_EQ(lines[0].size(), SCRIPT_LINE_BYTES - 1);
    EXPECT_EQ(lines[0].substr(lines[0].size() - 4), "x...");
    EXPECT_EQ(lines[1], "# replay: test --script " + path + " --no-mouse");
    options.host = &host_script;
    options.script_path = path.c_str();
    int exit_code = 0;
    EXPECT_EQ(host_script.open(&options, &exit_code), 1) << "the script reads";
    host_script.close();
    std::remove(path.c_str());
}

// A host in real time that hands over each planned step once its time has come.
struct Planned {
    uint64_t at_ms;
    const char* line; // a script line, or "quit"
};

struct Plan {
    const Planned* steps;
    size_t count;
    size_t next;
    uint64_t start_us;
};

Plan plan;

uint64_t due_us() {
    return plan.start_us + plan.steps[plan.next].at_ms * 1000;
}

int planned_open(const HostOptions*, int*) {
    return 1;
}

int planned_next_input(HostSteps* steps) {
    if (plan.next == plan.count || host_monotonic_us() < due_us()) {
        return 0;
    }
    std::string line = plan.steps[plan.next++].line;
    HostStep step = step_of(StepKind::Quit);
    if (line != "quit") {
        std::vector<char> words(line.begin(), line.end());
        words.push_back('\0');
        EXPECT_EQ(script_parse_line(words.data(), &step), 1) << line;
    }
    host_steps_add(steps, &step);
    return 1;
}

void planned_wait(uint64_t timeout_us) {
    const uint64_t now_us = host_monotonic_us();
    if (plan.next < plan.count && due_us() > now_us && due_us() - now_us < timeout_us) {
        timeout_us = due_us() - now_us;
    }
    usleep(static_cast<useconds_t>(timeout_us));
}

int planned_close() {
    return 1;
}

const Host planned_host = {"planned",    planned_open, planned_next_input,
                           planned_wait, nullptr,      planned_close};

// What a pass of a program's loop saw: the key it took (-1: none) and its clock (-1: not
// read). Passes that took no key and saw the clock of the pass before are left out: they
// are the passes in which nothing happened, which a real-time session has as many of as it
// sleeps and the replay has none of.
struct Pass {
    int key;
    int32_t clock;
    bool operator==(const Pass&) const = default;
};

void PrintTo(const Pass& pass, std::ostream* out) {
    *out << "(" << pass.key << ", " << pass.clock << ")";
}

enum class FirstClock { FirstPass, FirstKey };

struct Program {
    uint32_t start_up_ms; // busy before its first poll
    FirstClock first_clock;
};

// Runs a loop like the programs' until Esc: a key a pass, then the clock.
std::vector<Pass> run(const Program& program) {
    usleep(program.start_up_ms * 1000);
    std::vector<Pass> passes;
    int reads_clock = program.first_clock == FirstClock::FirstPass;
    for (int key = -1; key != 27;) {
        key = -1;
        if (dos::kbhit()) {
            key = dos::getch();
            if (key == 0) {
                key = 1000 + dos::getch();
            }
        }
        reads_clock |= key >= 0;
        const Pass pass = {key, reads_clock ? dos::clock() : -1};
        if (key >= 0 || passes.empty() || passes.back().clock != pass.clock) {
            passes.push_back(pass);
        }
    }
    return passes;
}

struct Session {
    const char* name;
    Program program;
    std::vector<Planned> steps;
};

// Each case meets one way in which the program's clock starts: in a first pass where
// nothing happened, in one where a tick passed, in one that delivered a step, and at a
// key that comes after several ticks.
const Session sessions[] = {
    {"idle first pass",
     {0, FirstClock::FirstPass},
     {{30, "key a"}, {140, "key b"}, {141, "key c"}, {300, "key left"}, {420, "quit"}}},
    {"tick first",
     {80, FirstClock::FirstPass},
     {{100, "key a"}, {200, "move 5 5"}, {230, "key b"}, {400, "key esc"}}},
    {"step first",
     {0, FirstClock::FirstPass},
     {{0, "key a"}, {120, "key b"}, {300, "key code 3"}, {380, "key esc"}}},
    // The key in tick 2 starts the clock 149 us before the replay's does; tick 12 from
    // then, 794 ms in, is where that shows when the waits ignore it.
    {"clock from a later key",
     {0, FirstClock::FirstKey},
     {{130, "key a"}, {300, "key b"}, {794, "key c"}, {849, "key d"}, {900, "key esc"}}},
};

TEST(RecordSession, ReplaySeesTheSameKeysInTheSameTicks) {
    const std::string path = temp_path("session");
    for (const Session& session : sessions) {
        SCOPED_TRACE(session.name);
        pc_reset();
        HostOptions options = {};
        options.program = "test";
        options.host = &host_window;
        options.record_path = path.c_str();
        char* argv[] = {const_cast<char*>("test")};
        ASSERT_EQ(host_record_open(&options, 1, argv), 1);
        plan = {session.steps.data(), session.steps.size(), 0, host_monotonic_us()};
        host_session_begin(&planned_host, &options);
        const std::vector<Pass> recorded = run(session.program);
        EXPECT_EQ(host_session_end(), 1);
        ASSERT_EQ(host_record_close(), 1);
        EXPECT_EQ(plan.next, plan.count) << "the program ran to the end of the plan";

        pc_reset();
        options = {};
        options.program = "test";
        options.host = &host_script;
        options.script_path = path.c_str();
        int exit_code = 0;
        ASSERT_EQ(host_script.open(&options, &exit_code), 1);
        host_session_begin(&host_script, &options);
        const std::vector<Pass> replayed = run(session.program);
        EXPECT_EQ(host_session_end(), 1);
        EXPECT_EQ(host_script.close(), 1);
        EXPECT_EQ(replayed, recorded);
        EXPECT_GT(recorded.back().clock, 0) << "ticks passed";
    }
    std::remove(path.c_str());
}

} // namespace
