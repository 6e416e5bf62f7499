// The proof that speed work leaves the machine's behaviour alone: fixed scripts run the real
// programs on the headless host, and the whole bus trace and the final screenshot are each
// reduced to a digest and compared with the digests recorded when the scripts were written.
// One bus operation changed, added, dropped or moved fails the run it belongs to.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// FNV-1a, 64 bits, over a stream of bytes.
constexpr uint64_t FNV_OFFSET_BASIS = 0xCBF29CE484222325;
constexpr uint64_t FNV_PRIME = 0x100000001B3;

struct Digest {
    uint64_t value = FNV_OFFSET_BASIS;
    uint64_t lines = 0; // newlines seen, to tell how long a trace that differs was
};

void digest_add(Digest* digest, const uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        digest->value = (digest->value ^ bytes[i]) * FNV_PRIME;
        digest->lines += bytes[i] == '\n';
    }
}

struct ScriptedRun {
    const char* name;
    const char* program; // path of the executable
    const char* script;  // file name in tests/trace_scripts
    uint64_t trace;      // digest of the trace text
    uint64_t screen;     // digest of final.png: width, height, then RGB rows
};

// Recorded from the build in which the scripts were written.
const ScriptedRun runs[] = {
    {"startup", WINDEMO_PATH, "startup.txt", 0x845A941A9D7222CD, 0xB2402CA464701395},
    {"follow_drag", WINDEMO_PATH, "follow_drag.txt", 0x07ECB4CF99368636, 0x6662271889FC7B91},
    {"rate_drags", WINDEMO_PATH, "rate_drags.txt", 0x12C23A95648E100A, 0x4C6BDCAA2074BE94},
    {"views", WINDEMO_PATH, "views.txt", 0xD3A7E2A3FD42EC81, 0xF9410A639FF4C71A},
    {"rectview", RECTVIEW_PATH, "rectview.txt", 0xAB4EAA13F61AA516, 0x51DD17ECEFD90CA2},
};

// The decoded pixels, so that the digest does not depend on how the PNG was compressed.
// 0 when the file cannot be read.
int screen_digest(const std::string& path, Digest* digest) {
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        return 0;
    }
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        return 0;
    }
    const uint32_t size[2] = {image.width, image.height};
    digest_add(digest, reinterpret_cast<const uint8_t*>(size), sizeof size);
    digest_add(digest, rgb.data(), rgb.size());
    return 1;
}

// A run is named by its name alone in gtest's messages.
void PrintTo(const ScriptedRun& run, std::ostream* out) {
    *out << run.name;
}

class TraceDigest : public testing::TestWithParam<ScriptedRun> {};

// Runs the script in a directory of its own, beside the picture, and digests what the
// program writes to its standard output, a pipe, as it streams: with traced, the whole bus
// trace, so that no file of hundreds of megabytes is written. The directory, holding
// final.png and log.txt; removed by the caller once the run has passed.
std::string run_script(const ScriptedRun& run, bool traced, Digest* output) {
    const std::string dir = testing::TempDir() + "trace_" + run.name + (traced ? "" : "_plain") +
                            "_" + std::to_string(getpid());
    const std::string prepare = "rm -rf '" + dir + "' && mkdir -p '" + dir + "' && cp '" +
                                PICTURE_PATH + "' '" + dir + "/'";
    EXPECT_EQ(std::system(prepare.c_str()), 0);
    const std::string command = "cd '" + dir + "' && '" + run.program + "' --script '" +
                                SCRIPTS_DIR + "/" + run.script + "'" +
                                (traced ? " --trace /dev/stdout" : "") + " 2>log.txt";
    FILE* pipe = popen(command.c_str(), "r");
    EXPECT_NE(pipe, nullptr);
    if (pipe == nullptr) {
        return dir;
    }
    std::vector<uint8_t> chunk(1 << 16);
    size_t got = 0;
    while ((got = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0) {
        digest_add(output, chunk.data(), got);
    }
    const int status = pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "see " << dir << "/log.txt";
    return dir;
}

// A run's directory is kept when the test failed, to look into.
void remove_if_passed(const std::string& dir) {
    if (!testing::Test::HasFailure()) {
        EXPECT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
    }
}

TEST_P(TraceDigest, TraceAndScreenAsRecorded) {
    const ScriptedRun& run = GetParam();
    Digest trace;
    const std::string dir = run_script(run, true, &trace);
    ASSERT_FALSE(HasFailure());
    Digest screen;
    ASSERT_TRUE(screen_digest(dir + "/final.png", &screen)) << dir << "/final.png";
    char shown[128];
    std::snprintf(shown, sizeof shown,
                  "trace 0x%016" PRIX64 " (%" PRIu64 " lines), screen 0x%016" PRIX64, trace.value,
                  trace.lines, screen.value);
    EXPECT_EQ(trace.value, run.trace) << shown;
    EXPECT_EQ(screen.value, run.screen) << shown;
    remove_if_passed(dir);
}

// A trace takes every video write through the bus one at a time; untraced, runs of bytes
// take the adapter's shortcuts, and must leave the same screen.
TEST_P(TraceDigest, ScreenAsRecordedWithoutTrace) {
    const ScriptedRun& run = GetParam();
    Digest output;
    const std::string dir = run_script(run, false, &output);
    ASSERT_FALSE(HasFailure());
    Digest screen;
    ASSERT_TRUE(screen_digest(dir + "/final.png", &screen)) << dir << "/final.png";
    EXPECT_EQ(screen.value, run.screen) << std::hex << "screen 0x" << screen.value;
    remove_if_passed(dir);
}

INSTANTIATE_TEST_SUITE_P(Scripts, TraceDigest, testing::ValuesIn(runs),
                         [](const testing::TestParamInfo<ScriptedRun>& param) {
                             return std::string(param.param.name);
                         });

} // namespace
