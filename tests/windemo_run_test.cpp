// Scripted runs of the real windemo on the headless host: what its screenshots show after
// start-up, clicks and drags, with and without the rate limit, without a mouse and without
// the picture file; and how it ends.
#include "scene_helpers.h"
#include "windemo/windemo.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string program_dir = WINDEMO_DIR;

// The picture pixel that a view's top-left corner shows.
constexpr int VIEW_X = 384;
constexpr int VIEW_Y = 240;
constexpr int ROW_BYTES = 3072;

struct Shot {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
};

Shot read_png(const std::string& path) {
    Shot shot;
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        ADD_FAILURE() << path << ": " << image.message;
        return shot;
    }
    image.format = PNG_FORMAT_RGB;
    shot.width = static_cast<int>(image.width);
    shot.height = static_cast<int>(image.height);
    shot.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, shot.rgb.data(), 0, nullptr)) {
        ADD_FAILURE() << path << ": " << image.message;
        shot = {};
    }
    return shot;
}

uint32_t rgb_at(const Shot& shot, int x, int y) {
    const uint8_t* p = shot.rgb.data() + (static_cast<size_t>(y) * shot.width + x) * 3;
    return (p[0] << 16) | (p[1] << 8) | p[2];
}

// The palette entry whose colour the pixel shows: the nearest one, which the shown colour
// matches up to the DAC's six bits.
uint32_t index_at(const Shot& shot, int x, int y) {
    uint32_t c = rgb_at(shot, x, y);
    uint32_t best = 0;
    int best_distance = 1 << 30;
    for (uint32_t i = 0; i < 16; ++i) {
        Colour p = system_palette[i];
        int dr = static_cast<int>((c >> 16) & 0xFF) - static_cast<int>((p >> 16) & 0xFF);
        int dg = static_cast<int>((c >> 8) & 0xFF) - static_cast<int>((p >> 8) & 0xFF);
        int db = static_cast<int>(c & 0xFF) - static_cast<int>(p & 0xFF);
        int distance = dr * dr + dg * dg + db * db;
        if (distance < best_distance) {
            best = i;
            best_distance = distance;
        }
    }
    EXPECT_LT(best_distance, 3 * 8 * 8) << "no palette colour at " << x << ", " << y;
    return best;
}

// Counts the pixels of the rectangle at (ax, ay) in a that differ from the same-sized one at
// (bx, by) in b.
int differences(const Shot& a, int ax, int ay, const Shot& b, int bx, int by, int width,
                int height) {
    int count = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            count += rgb_at(a, ax + x, ay + y) != rgb_at(b, bx + x, by + y);
        }
    }
    return count;
}

struct ProgramRun {
    std::string dir;
    int exit_code = -1;
    Shot shot(const char* name) const { return read_png(dir + "/" + name); }
    std::string text_screen() const {
        std::ifstream file(dir + "/text.txt");
        std::stringstream all;
        all << file.rdbuf();
        return all.str();
    }
};

// Each run gets a directory of its own, named after the process so that builds running
// the suite at the same time keep apart; the directories of a passing test are removed.
class WindemoRun : public testing::Test {
  protected:
    void TearDown() override {
        if (!HasFailure()) {
            for (const std::string& dir : dirs_) {
                EXPECT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
            }
        }
    }

    // Runs windemo in its directory, with vinca.bmp there or not, fed by the script.
    ProgramRun run_windemo(const char* name, const char* script, bool with_picture,
                           const char* options = "") {
        ProgramRun run;
        run.dir = testing::TempDir() + "windemo_" + name + "_" + std::to_string(getpid());
        dirs_.push_back(run.dir);
        std::string prepare = "rm -rf '" + run.dir + "' && mkdir -p '" + run.dir + "'";
        if (with_picture) {
            prepare += " && cp '" + program_dir + "/vinca.bmp' '" + run.dir + "/'";
        }
        EXPECT_EQ(std::system(prepare.c_str()), 0);
        std::ofstream(run.dir + "/script.txt") << script;
        std::string command = "cd '" + run.dir + "' && '" + program_dir +
                              "/windemo' --script script.txt --dump text.txt " + options +
                              " >log.txt 2>&1";
        int status = std::system(command.c_str());
        run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        EXPECT_EQ(run.exit_code, 0) << name << ": see " << run.dir << "/log.txt";
        return run;
    }

  private:
    std::vector<std::string> dirs_;
};

// Expects the picture view with its corner at (x1, y1) over the rectangle r of the shot.
void expect_view(const Shot& shot, int x1, int y1, Rect r, const char* what) {
    int wrong = 0;
    for (int y = r.y1; y <= r.y2; ++y) {
        for (int x = r.x1; x <= r.x2; ++x) {
            const uint8_t* p =
                picture.data() + (y - y1 + VIEW_Y) * ROW_BYTES + (x - x1 + VIEW_X) * 3;
            Colour colour = p[0] | (p[1] << 8) | (p[2] << 16);
            wrong += index_at(shot, x, y) != dither_index(x, y, colour);
        }
    }
    EXPECT_EQ(wrong, 0) << what;
}

// A click on the picture window's left strip, the part the colour window leaves free,
// raises it over the colour window; the pointer then goes where it covers nothing compared.
constexpr const char* RAISE_PICTURE_WINDOW = "move 110 290\ndown\nup\nmove 600 460\n"
                                             "screenshot raised.png\n";

// The title of the picture window, when the window stands at its start.
constexpr Rect TITLE = {102, 102, 397, 117};

TEST_F(WindemoRun, StartUpShowsTheSceneInItsStackingOrder) {
    ProgramRun run = run_windemo("start", "screenshot start.png\n", true);
    Shot shot = run.shot("start.png");
    ASSERT_EQ(shot.width, 640);
    ASSERT_EQ(shot.height, 480);
    const struct {
        const char* name;
        int x, y;
        uint32_t index;
    } pixels[] = {
        {"navy background", 5, 5, 1},
        {"navy background, bottom-right", 639, 479, 1},
        {"yellow square, top-left", 16, 16, 14},
        {"yellow square, bottom-right", 31, 31, 14},
        {"grey square, top-left", 16, 48, 7},
        {"grey square, bottom-right", 31, 63, 7},
        {"where the grey square was built", 50, 20, 1},
        {"picture window frame", 100, 100, 15},
        {"picture window, strip under the title", 110, 119, 15},
        {"title background after its text", 300, 110, 1},
        {"colour window frame over the picture window, x + y even", 120, 200, 0},
        {"colour window frame over the picture window, x + y odd", 121, 200, 7},
        {"row 7: grey background", 205, 245, 7},
        {"row 0: black background", 205, 130, 0},
        {"pointer tip, black", 320, 240, 0},
        {"pointer inside, white", 321, 242, 15},
    };
    for (const auto& p : pixels) {
        EXPECT_EQ(index_at(shot, p.x, p.y), p.index) << p.name;
    }
    int cyan = 0;
    for (int y = TITLE.y1; y <= TITLE.y2; ++y) {
        for (int x = TITLE.x1; x <= TITLE.x2; ++x) {
            uint32_t index = index_at(shot, x, y);
            EXPECT_TRUE(index == 1 || (index == 11 && x < TITLE.x1 + 104)) << x << ", " << y;
            cyan += index == 11;
        }
    }
    EXPECT_GT(cyan, 100) << "the title's text";

    load_bmp((program_dir + "/vinca.bmp").c_str());
    expect_view(shot, 50, 50, {50, 50, 349, 99}, "first view above the picture window");
    expect_view(shot, 102, 120, {102, 120, 119, 297}, "picture window's view over the first");
    expect_view(shot, 330, 200, {444, 200, 629, 399}, "second view right of the colour window");
}

TEST_F(WindemoRun, DraggingThePictureWindowMovesFrameTitleAndPicture) {
    std::string script = std::string(RAISE_PICTURE_WINDOW) +
                         "move 110 290\ndown\nmove 130 320\nmove 150 350\nup\n"
                         "move 600 460\nscreenshot dragged.png\n";
    ProgramRun run = run_windemo("drag", script.c_str(), true);
    Shot raised = run.shot("raised.png");
    Shot dragged = run.shot("dragged.png");
    ASSERT_EQ(dragged.width, 640);
    // Moved by (40, 60), a multiple of the dither's 4 pixels: the same pixels, shifted.
    EXPECT_EQ(differences(dragged, 140, 160, raised, 100, 100, 300, 200), 0);
    // The uncovered area shows the first view and the background again.
    load_bmp((program_dir + "/vinca.bmp").c_str());
    expect_view(dragged, 50, 50, {100, 100, 119, 159}, "first view, uncovered");
    expect_view(dragged, 50, 50, {120, 100, 139, 119}, "first view, uncovered above");
    EXPECT_EQ(index_at(dragged, 105, 280), 1u) << "background, uncovered";
    // Nothing outside the old and the new place has changed.
    int changed = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            if (!contains({100, 100, 399, 299}, x, y) && !contains({140, 160, 439, 359}, x, y)) {
                changed += rgb_at(dragged, x, y) != rgb_at(raised, x, y);
            }
        }
    }
    EXPECT_EQ(changed, 0);
}

TEST_F(WindemoRun, DragOnTheBackgroundMovesNothing) {
    ProgramRun run = run_windemo("background",
                                 "move 600 30\nscreenshot before.png\n"
                                 "down\nmove 500 100\nmove 450 150\nscreenshot outline.png\nup\n"
                                 "move 600 30\nscreenshot after.png\n",
                                 true);
    Shot before = run.shot("before.png");
    Shot outline = run.shot("outline.png");
    Shot after = run.shot("after.png");
    ASSERT_EQ(after.width, 640);
    // The outline went round the whole screen and followed the pointer by (-150, 120).
    EXPECT_EQ(index_at(outline, 200, 120), 7u);
    EXPECT_EQ(index_at(outline, 200, 121), 7u);
    EXPECT_EQ(differences(after, 0, 0, before, 0, 0, 640, 480), 0);
}

// No time passes before the first wait, so the events come on a tick boundary: 150 ms later
// two ticks (10 clock units) have passed, 170 ms later three (15, more than 11).
TEST_F(WindemoRun, RateLimitHoldsTheWindowUntilThreeQuietTicks) {
    std::string script = std::string(RAISE_PICTURE_WINDOW) +
                         "move 110 290\ndown\nmove 130 320\nmove 150 350\n"
                         "screenshot moving.png\nwait 150\nscreenshot two_ticks.png\n"
                         "wait 20\nscreenshot caught_up.png\nup\n";
    ProgramRun run = run_windemo("rate_limit", script.c_str(), true);
    Shot raised = run.shot("raised.png");
    const Rect moved_title = {TITLE.x1 + 40, TITLE.y1 + 60, TITLE.x2 + 40, TITLE.y2 + 60};
    for (const char* name : {"moving.png", "two_ticks.png"}) {
        Shot held = run.shot(name);
        ASSERT_EQ(held.width, 640) << name;
        EXPECT_EQ(differences(held, TITLE.x1, TITLE.y1, raised, TITLE.x1, TITLE.y1, 296, 16), 0)
            << name << ": the window has not moved";
        EXPECT_EQ(index_at(held, 200, 160), 7u) << name << ": the outline's top bar has";
        EXPECT_EQ(index_at(held, 141, 300), 7u) << name << ": and its left bar";
    }
    Shot caught_up = run.shot("caught_up.png");
    ASSERT_EQ(caught_up.width, 640);
    EXPECT_EQ(
        differences(caught_up, moved_title.x1, moved_title.y1, raised, TITLE.x1, TITLE.y1, 296, 16),
        0)
        << "the window caught up while the button is held";
}

TEST_F(WindemoRun, SpaceTogglesFollowingEveryEvent) {
    std::string script = std::string(RAISE_PICTURE_WINDOW) +
                         "key space\n"
                         "move 110 290\ndown\nmove 130 320\nmove 150 350\n"
                         "screenshot follows.png\nup\n"
                         "key space\n"
                         "down\nmove 170 380\nmove 190 410\nscreenshot held.png\nup\n"
                         "move 600 460\nscreenshot released.png\n";
    ProgramRun run = run_windemo("space", script.c_str(), true);
    Shot raised = run.shot("raised.png");
    Shot follows = run.shot("follows.png");
    Shot held = run.shot("held.png");
    Shot released = run.shot("released.png");
    ASSERT_EQ(released.width, 640);
    EXPECT_EQ(
        differences(follows, TITLE.x1 + 40, TITLE.y1 + 60, raised, TITLE.x1, TITLE.y1, 296, 16), 0)
        << "without the rate limit the window follows at once";
    EXPECT_EQ(differences(held, TITLE.x1 + 40, TITLE.y1 + 60, raised, TITLE.x1, TITLE.y1, 296, 16),
              0)
        << "Space again: the window waits";
    EXPECT_EQ(differences(released, 180, 220, raised, 100, 100, 300, 200), 0)
        << "the release applies the motion";
}

TEST_F(WindemoRun, EscRestoresTextModeAndEndsWithZero) {
    ProgramRun run = run_windemo("esc", "key space\nkey esc\nscreenshot never.png\n", true);
    EXPECT_EQ(run.exit_code, 0);
    std::FILE* never = std::fopen((run.dir + "/never.png").c_str(), "rb");
    EXPECT_EQ(never, nullptr) << "the program ended at Esc";
    if (never != nullptr) {
        std::fclose(never);
    }
    // The final text screen: blank characters, light grey on black, as mode 3 starts.
    std::string expected;
    for (const char fill : {' ', '7', '0'}) {
        for (int row = 0; row < 25; ++row) {
            expected += std::string(80, fill) + "\n";
        }
        expected += fill == '0' ? "" : "\n";
    }
    EXPECT_EQ(run.text_screen(), expected);
}

TEST_F(WindemoRun, WithoutAMouseTheKeyboardStillWorks) {
    ProgramRun run = run_windemo("no_mouse",
                                 "screenshot start.png\nkey space\nkey a\nkey f1\n"
                                 "move 110 110\ndown\nmove 300 300\nup\nscreenshot end.png\n",
                                 true, "--no-mouse");
    Shot start = run.shot("start.png");
    Shot end = run.shot("end.png");
    ASSERT_EQ(end.width, 640);
    EXPECT_EQ(index_at(end, 321, 242), 15u) << "the pointer stays in the middle";
    EXPECT_EQ(differences(end, 0, 0, start, 0, 0, 640, 480), 0);
}

TEST_F(WindemoRun, WithoutThePictureFileTheViewsShowBlack) {
    ProgramRun with = run_windemo("with_picture", "screenshot start.png\n", true);
    ProgramRun without = run_windemo("without_picture", "screenshot start.png\n", false);
    Shot a = with.shot("start.png");
    Shot b = without.shot("start.png");
    ASSERT_EQ(b.width, 640);
    const Rect views[] = {{50, 50, 349, 249}, {330, 200, 629, 399}, {102, 120, 397, 297}};
    int wrong = 0;
    int changed = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            bool in_view = false;
            for (const Rect& r : views) {
                in_view = in_view || contains(r, x, y);
            }
            if (!in_view) {
                changed += rgb_at(a, x, y) != rgb_at(b, x, y);
            }
        }
    }
    // The views' visible parts: the dither of black.
    const Rect visible[] = {{50, 50, 349, 99}, {102, 120, 119, 297}, {444, 200, 629, 399}};
    for (const Rect& r : visible) {
        for (int y = r.y1; y <= r.y2; ++y) {
            for (int x = r.x1; x <= r.x2; ++x) {
                wrong += index_at(b, x, y) != ((x % 4 == 2 && y % 4 == 1) ? 7u : 0u);
            }
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(changed, 0) << "everything but the views is as with the picture";
}

} // namespace
