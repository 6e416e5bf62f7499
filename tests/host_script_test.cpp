// The headless host as a program's loop meets it: one step per pass, the virtual clock
// moving one timer tick per pass of a wait, Esc once the script is used up.
#include "dos/dos.h"
#include "host/host.h"
#include "host/output/output.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// One pass of a loop like the programs': kbhit, a key read as the programs read it, clock.
struct Pass {
    int key; // -1: none
    int32_t clock;
};

class ScriptHost : public ::testing::Test {
  protected:
    void TearDown() override {
        host_session_end();
        host_script.close();
        std::remove(path.c_str());
    }

    // Opens the script host on steps, as the launcher does; 1 when the script was good.
    int open(const char* steps) {
        // Tests run in parallel processes: each gets a file of its own.
        path = ::testing::TempDir() + "host_script_test_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
               std::to_string(getpid()) + ".txt";
        FILE* file = std::fopen(path.c_str(), "w");
        std::fputs(steps, file);
        std::fclose(file);
        pc_reset();
        options = {};
        options.program = "test";
        options.host = &host_script;
        options.script_path = path.c_str();
        int exit_code = 0;
        if (!host_script.open(&options, &exit_code)) {
            EXPECT_EQ(exit_code, EXIT_BAD_USE);
            return 0;
        }
        host_session_begin(&host_script, &options);
        return 1;
    }

    std::vector<Pass> run(int passes) {
        std::vector<Pass> seen;
        for (int i = 0; i < passes; i++) {
            int key = -1;
            if (dos::kbhit()) {
                key = dos::getch();
                if (key == 0) {
                    key = dos::getch();
                }
            }
            seen.push_back({key, dos::clock()});
        }
        return seen;
    }

    std::string path;
    HostOptions options;
};

std::vector<int> keys_of(const std::vector<Pass>& passes) {
    std::vector<int> keys;
    for (const Pass& pass : passes) {
        keys.push_back(pass.key);
    }
    return keys;
}

std::vector<int32_t> clocks_of(const std::vector<Pass>& passes) {
    std::vector<int32_t> clocks;
    for (const Pass& pass : passes) {
        clocks.push_back(pass.clock);
    }
    return clocks;
}

TEST_F(ScriptHost, DeliversOneStepPerPassThenEsc) {
    ASSERT_TRUE(open("key a\n\n# a comment\nkey up\n  key space\nkey #\nkey f10\n"));
    EXPECT_EQ(keys_of(run(7)), (std::vector<int>{'a', 72, ' ', '#', 68, 27, 27}));
    EXPECT_EQ(pc_time_us(), 0u) << "time passes only in waits";
}

TEST_F(ScriptHost, EscAtTheEndIsDeliveredOnceUntilTaken) {
    ASSERT_TRUE(open(""));
    for (int i = 0; i < 3; i++) {
        EXPECT_NE(dos::kbhit(), 0);
    }
    EXPECT_EQ(pc_keys_waiting(), 1u) << "one Esc waits, however often kbhit polls";
}

TEST_F(ScriptHost, WaitMovesTheClockOneTickPerPass) {
    // The clock starts at its first call, in pass 0 after the wait's first tick; 200 ms
    // make 3.64 ticks: three passes of a tick each, one of the rest, then the key.
    ASSERT_TRUE(open("wait 200\nkey x\n"));
    const std::vector<Pass> passes = run(6);
    EXPECT_EQ(keys_of(passes), (std::vector<int>{-1, -1, -1, -1, 'x', 27}));
    EXPECT_EQ(clocks_of(passes), (std::vector<int32_t>{0, 5, 10, 10, 10, 10}));
    EXPECT_EQ(pc_time_us(), 200000u);
}

TEST_F(ScriptHost, LongWaitNeverSkipsATick) {
    // 10 s from a clock started at time 0: 182 ticks and a part, one per pass.
    ASSERT_TRUE(open("wait 10000\n"));
    EXPECT_EQ(dos::clock(), 0);
    std::vector<int32_t> clocks;
    while (!dos::kbhit()) {
        clocks.push_back(dos::clock());
    }
    ASSERT_EQ(clocks.size(), 183u);
    for (size_t i = 0; i < clocks.size(); i++) {
        ASSERT_EQ(clocks[i], static_cast<int32_t>(5 * (i < 182 ? i + 1 : 182))) << "pass " << i;
    }
    EXPECT_EQ(pc_time_us(), 10000000u);
}

TEST_F(ScriptHost, GetchWaitingIsFedStepByStep) {
    ASSERT_TRUE(open("move 5 5\nwait 60\nkey left\n"));
    EXPECT_EQ(dos::getch(), 0);
    EXPECT_EQ(dos::getch(), 75);
    EXPECT_EQ(pc_time_us(), 60000u);
    EXPECT_EQ(dos::getch(), 27) << "after the script, a waiting getch gets Esc";
}

TEST_F(ScriptHost, BadLinesAreRefused) {
    const char* bad[] = {
        "keys up\n", "key\n",     "key up down\n", "key ab\n",   "move 1\n",     "move 1 y\n",
        "wait\n",    "wait -1\n", "wait 1.5\n",    "down now\n", "screenshot\n", "screenshot a b\n",
    };
    for (const char* line : bad) {
        SCOPED_TRACE(line);
        EXPECT_FALSE(open(line));
    }
}

// The --dump layout: 25 rows of characters, a blank line, 25 rows of foreground digits, a
// blank line, 25 rows of background digits, each row 80 wide.
TEST(HostDump, CharactersThenForegroundsThenBackgrounds) {
    pc_reset();
    dos::textcolor(128 + 14); // blinking yellow: the blink bit is no part of either colour
    dos::textbackground(3);
    dos::gotoxy(80, 25);
    dos::cprintf("Z");
    dos::textcolor(1);
    dos::textbackground(0);
    dos::gotoxy(1, 1);
    dos::cprintf("\t~");
    FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    host_dump_text(file);
    std::rewind(file);
    std::vector<std::string> lines;
    char line[128];
    while (std::fgets(line, sizeof line, file)) {
        lines.emplace_back(line);
    }
    std::fclose(file);

    ASSERT_EQ(lines.size(), 77u);
    for (size_t i = 0; i < lines.size(); i++) {
        const size_t width = i == 25 || i == 51 ? 0 : 80;
        ASSERT_EQ(lines[i].size(), width + 1) << "line " << i;
        ASSERT_EQ(lines[i].back(), '\n') << "line " << i;
    }
    EXPECT_EQ(lines[0].substr(0, 3), " ~ ") << "a control character shows as a blank";
    EXPECT_EQ(lines[24][79], 'Z');
    EXPECT_EQ(lines[26].substr(0, 3), "117");
    EXPECT_EQ(lines[50][79], 'E');
    EXPECT_EQ(lines[52].substr(0, 3), "000");
    EXPECT_EQ(lines[76][79], '3');
}

} // namespace
