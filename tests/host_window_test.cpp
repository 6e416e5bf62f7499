// The window host: its letterbox arithmetic over tables of window and drawable sizes, then
// the host itself on SDL's dummy video driver, fed input through SDL's own event queue as
// the window system would feed it.
#include "host/host.h"
#include "host/sdl/sdl.h"
#include "tests/pc_model.h"
#include "vga/vga.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr Size GRAPHICS = {640, 480};
constexpr Size TEXT = {720, 400};

TEST(Letterbox, WholeScaleCentredInTheDrawable) {
    const struct {
        const char* name;
        WindowView view;
        Letterbox expected;
    } cases[] = {
        {"exactly twice", {{1280, 960}, {1280, 960}, GRAPHICS}, {2, 0, 0, 1280, 960}},
        {"a pixel short of twice", {{1279, 960}, {1279, 960}, GRAPHICS}, {1, 319, 240, 640, 480}},
        {"an odd pixel over", {{641, 481}, {641, 481}, GRAPHICS}, {1, 0, 0, 640, 480}},
        {"wide: bars left and right",
         {{1920, 1080}, {1920, 1080}, GRAPHICS},
         {2, 320, 60, 1280, 960}},
        {"tall: bars above and below",
         {{800, 1200}, {800, 1200}, GRAPHICS},
         {1, 80, 360, 640, 480}},
        {"laptop fullscreen", {{1366, 768}, {1366, 768}, GRAPHICS}, {1, 363, 144, 640, 480}},
        {"HiDPI: drawable pixels count",
         {{1280, 960}, {2560, 1920}, GRAPHICS},
         {4, 0, 0, 2560, 1920}},
        {"HiDPI at 1.5", {{1000, 700}, {1500, 1050}, GRAPHICS}, {2, 110, 45, 1280, 960}},
        {"text mode in a 2x window", {{1280, 960}, {1280, 960}, TEXT}, {1, 280, 280, 720, 400}},
        {"text mode fitting twice", {{1440, 800}, {1440, 800}, TEXT}, {2, 0, 0, 1440, 800}},
        {"text mode cut in the smallest window",
         {WINDOW_MINIMUM, WINDOW_MINIMUM, TEXT},
         {1, -40, 40, 720, 400}},
        {"minimised: no size", {{0, 0}, {0, 0}, GRAPHICS}, {1, -320, -240, 640, 480}},
    };
    for (const auto& c : cases) {
        const Letterbox box = letterbox_place(&c.view);
        EXPECT_EQ(box.scale, c.expected.scale) << c.name;
        EXPECT_EQ(box.x, c.expected.x) << c.name;
        EXPECT_EQ(box.y, c.expected.y) << c.name;
        EXPECT_EQ(box.width, c.expected.width) << c.name;
        EXPECT_EQ(box.height, c.expected.height) << c.name;
    }
}

TEST(Letterbox, PointerToPicturePixel) {
    // Scale 2, the picture at (110, 20) of the drawable, 1280x960.
    const WindowView wide = {{1500, 1000}, {1500, 1000}, GRAPHICS};
    // The same in pixels, with two pixels to a point.
    const WindowView hidpi = {{750, 500}, {1500, 1000}, GRAPHICS};
    // Scale 1, the picture at (280, 280).
    const WindowView text = {{1280, 960}, {1280, 960}, TEXT};
    const struct {
        const char* name;
        const WindowView* view;
        int32_t x, y;
        int on_picture;
        int32_t pixel_x, pixel_y;
    } cases[] = {
        {"top-left pixel", &wide, 110, 20, 1, 0, 0},
        {"top-left pixel, its last point", &wide, 111, 21, 1, 0, 0},
        {"the next pixel", &wide, 112, 22, 1, 1, 1},
        {"bottom-right pixel", &wide, 1389, 979, 1, 639, 479},
        {"right bar, beside the bottom-right", &wide, 1390, 979, 0, 639, 479},
        {"left bar", &wide, 109, 500, 0, 0, 240},
        {"top bar", &wide, 700, 19, 0, 295, 0},
        {"window's top-left corner", &wide, 0, 0, 0, 0, 0},
        {"window's bottom-right corner", &wide, 1499, 999, 0, 639, 479},
        {"beyond the window, button held", &wide, -50, 2000, 0, 0, 479},
        {"HiDPI: top-left pixel", &hidpi, 55, 10, 1, 0, 0},
        {"HiDPI: a point is a pixel of the picture", &hidpi, 56, 11, 1, 1, 1},
        {"HiDPI: left bar", &hidpi, 54, 10, 0, 0, 0},
        {"HiDPI: bottom-right pixel", &hidpi, 694, 489, 1, 639, 479},
        {"text: top-left cell pixel", &text, 280, 280, 1, 0, 0},
        {"text: bottom-right", &text, 999, 679, 1, 719, 399},
        {"text: right bar", &text, 1000, 679, 0, 719, 399},
    };
    for (const auto& c : cases) {
        int32_t x = -1;
        int32_t y = -1;
        EXPECT_EQ(letterbox_pixel(c.view, c.x, c.y, &x, &y), c.on_picture) << c.name;
        EXPECT_EQ(x, c.pixel_x) << c.name;
        EXPECT_EQ(y, c.pixel_y) << c.name;
    }
}

TEST(Letterbox, WindowSizeForAScale) {
    const WindowView plain = {WINDOW_MINIMUM, WINDOW_MINIMUM, GRAPHICS};
    const WindowView plain_text = {WINDOW_MINIMUM, WINDOW_MINIMUM, TEXT};
    const WindowView hidpi = {WINDOW_MINIMUM, {1280, 960}, GRAPHICS};
    const WindowView hidpi_odd = {WINDOW_MINIMUM, {960, 720}, GRAPHICS};
    const struct {
        const char* name;
        const WindowView* view;
        Size usable;
        int32_t largest; // the largest scale that fits usable
        int32_t scale;
        Size expected; // the window at scale
    } cases[] = {
        {"a large display", &plain, {1920, 1050}, 2, 2, {1280, 960}},
        {"a laptop fits only 1x", &plain, {1366, 740}, 1, 1, {640, 480}},
        {"at least 1x on a display too small", &plain, {600, 400}, 1, 1, {640, 480}},
        {"a scale that does not fit still has its size", &plain, {1366, 740}, 1, 3, {1920, 1440}},
        {"text mode", &plain_text, {1920, 1050}, 2, 2, {1440, 800}},
        {"text mode at 1x, never below the smallest window", &plain_text, {0, 0}, 1, 1, {720, 480}},
        {"HiDPI: fits in pixels", &hidpi, {1440, 900}, 3, 3, {960, 720}},
        {"HiDPI: the scale in pixels", &hidpi, {1440, 900}, 3, 2, {640, 480}},
        {"HiDPI at 1.5: points rounded up", &hidpi_odd, {1440, 900}, 2, 2, {854, 640}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(letterbox_largest_scale(c.view, c.usable), c.largest) << c.name;
        const Size size = letterbox_window_size(c.view, c.scale);
        EXPECT_EQ(size.width, c.expected.width) << c.name;
        EXPECT_EQ(size.height, c.expected.height) << c.name;
    }
}

// The window host as the session sees it, but its wait only notes that the session had
// nothing to deliver, and returns at once.
uint32_t idle_polls;
void note_idle(uint64_t) {
    idle_polls++;
}
const Host window_noting_idle = {host_window.name, host_window.open,    host_window.next_input,
                                 note_idle,        host_window.present, host_window.close};

class WindowHost : public ::testing::Test {
  protected:
    void SetUp() override {
        options = {};
        options.program = "test";
        options.host = &host_window;
        open();
    }

    void TearDown() override {
        host_session_end();
        host_window.close();
    }

    // Opens the host with options as the launcher does.
    void open() {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        pc_reset();
        int exit_code = 0;
        ASSERT_TRUE(host_window.open(&options, &exit_code));
        host_session_begin(&window_noting_idle, &options);
        // SDL numbers its windows from 1 on each start.
        window = SDL_GetWindowFromID(1);
        ASSERT_NE(window, nullptr);
    }

    // Opens the host again, with the options a test has changed.
    void reopen() {
        TearDown();
        open();
    }

    HostOptions options;
    SDL_Window* window = nullptr;
};

void push(const SDL_Event& event) {
    SDL_Event copy = event;
    ASSERT_EQ(SDL_PushEvent(&copy), 1);
}

void push_key(SDL_Keycode key, uint16_t modifiers = 0, uint8_t repeat = 0) {
    SDL_Event event = {};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = key;
    event.key.keysym.mod = modifiers;
    event.key.repeat = repeat;
    push(event);
}

void push_motion(int32_t x, int32_t y) {
    SDL_Event event = {};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    push(event);
}

void push_button(uint32_t type, uint8_t button, int32_t x, int32_t y) {
    SDL_Event event = {};
    event.type = type;
    event.button.button = button;
    event.button.x = x;
    event.button.y = y;
    push(event);
}

// The steps the host makes of what waits in the queue.
std::string steps_taken() {
    std::string steps;
    HostSteps taken = {};
    while (host_window.next_input(&taken)) {
        for (int i = 0; i < taken.count; i++) {
            const HostStep& step = taken.step[i];
            switch (step.kind) {
            case StepKind::Move:
                steps += "move " + std::to_string(step.x) + " " + std::to_string(step.y) + "; ";
                break;
            case StepKind::Down:
                steps += "down; ";
                break;
            case StepKind::Up:
                steps += "up; ";
                break;
            case StepKind::Key:
                steps +=
                    "key " + std::to_string(step.code) + (step.extended ? " extended" : "") + "; ";
                break;
            case StepKind::Screenshot:
                steps += std::string("screenshot '") + step.path + "'; ";
                break;
            default:
                steps += "other; ";
                break;
            }
        }
        taken.count = 0;
    }
    return steps;
}

// The keys a program's loop reads, as the programs read them, up to and with Esc.
std::vector<int> keys_until_esc() {
    std::vector<int> keys;
    for (int pass = 0; pass < 100000 && (keys.empty() || keys.back() != 27); pass++) {
        if (dos::kbhit()) {
            int key = dos::getch();
            if (key == 0) {
                key = dos::getch();
            }
            keys.push_back(key);
        }
    }
    return keys;
}

// Regression: a burst of keys longer than the 15-key BIOS buffer lost all but 15 of them.
TEST_F(WindowHost, BurstOfKeysReachesTheProgramWhole) {
    for (int i = 0; i < 40; i++) {
        push_key(SDLK_LEFT);
    }
    push_key(SDLK_ESCAPE);
    std::vector<int> expected(40, 75);
    expected.push_back(27);
    EXPECT_EQ(keys_until_esc(), expected);
}

// Mode 12h, white, with a red top-left and a green bottom-right pixel.
void draw_marked_picture() {
    static Screen screen;
    const int32_t geometry[] = {SCREEN_WIDTH, SCREEN_HEIGHT, SCREEN_DEPTH};
    ASSERT_EQ(screen_open(&screen, geometry), 1);
    fill_rect(&screen, 0, 0, 639, 479, 1, 0xFFFFFF);
    put_pixel(&screen, 0, 0, 0xFF0000);
    put_pixel(&screen, 639, 479, 0x00FF00);
}

// Runs the program's polls until the host has taken what waits in SDL's queue and the
// steps it made of it: until a poll finds nothing to deliver.
void settle() {
    const uint32_t idle_before = idle_polls;
    for (int pass = 0; pass < 1000 && idle_polls == idle_before; pass++) {
        dos::kbhit();
    }
    EXPECT_NE(idle_polls, idle_before) << "the host still had steps after 1000 polls";
}

// The colour the window shows at a drawable pixel, 0xRRGGBB.
uint32_t window_pixel(SDL_Window* window, int x, int y) {
    const SDL_Rect pixel = {x, y, 1, 1};
    uint32_t colour = 0xDEADBEEF;
    SDL_RenderReadPixels(SDL_GetRenderer(window), &pixel, SDL_PIXELFORMAT_RGB888, &colour, 4);
    return colour & 0xFFFFFF;
}

uint32_t frame_pixel(int x, int y) {
    const uint8_t* rgb = host_frame_render()->rgb + (y * SCREEN_WIDTH + x) * 3;
    return uint32_t{rgb[0]} << 16 | uint32_t{rgb[1]} << 8 | rgb[2];
}

// The mouse driver's pointer and buttons, the pointer in pixels.
struct MouseState {
    int32_t x, y;
    uint32_t buttons;
    bool operator==(const MouseState&) const = default;
};

MouseState mouse_state() {
    const dos::RealModeRegisters state = int33(0x0003);
    return {static_cast<int32_t>(state.ecx & 0xFFFF) / 8,
            static_cast<int32_t>(state.edx & 0xFFFF) / 8, state.ebx & 0xFFFF};
}

void PrintTo(const MouseState& m, std::ostream* out) {
    *out << "(" << m.x << ", " << m.y << ") buttons " << m.buttons;
}

// The window opens at the scale asked for; resized, the picture keeps a whole scale in the
// middle of the new size with black bars, the title names the scale, and the pointer
// follows through the new scale and bars. A press on a bar does nothing; a release goes
// where its press went, wherever it is.
TEST_F(WindowHost, ResizedWindowKeepsThePictureWholeAndThePointerOnIt) {
    options.scale = 2;
    reopen();
    draw_marked_picture();
    int33(0x0000);
    int33(0x000F, 8, 8);
    int33(0x0007, 0, 5112);
    int33(0x0008, 0, 3832);
    settle(); // the first frame
    // The dummy driver's display, 1024x768, holds only 1x: the scale asked for is too large,
    // and the window opens at the largest that fits.
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window, &width, &height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    EXPECT_STREQ(SDL_GetWindowTitle(window), "test - 1x");

    const struct {
        int width, height;
        const char* title;
        int x, y; // the picture's top-left
        int scale;
    } sizes[] = {{1500, 1000, "test - 2x", 110, 20, 2}, {1000, 700, "test - 1x", 180, 110, 1}};
    for (const auto& size : sizes) {
        SDL_SetWindowSize(window, size.width, size.height);
        settle();
        EXPECT_STREQ(SDL_GetWindowTitle(window), size.title);
        const int right = size.x + 640 * size.scale - 1;
        const int bottom = size.y + 480 * size.scale - 1;
        const struct {
            int x, y;
            uint32_t colour;
        } pixels[] = {
            {size.x, size.y, frame_pixel(0, 0)},
            {size.x + size.scale - 1, size.y + size.scale - 1, frame_pixel(0, 0)},
            {size.x + size.scale, size.y, frame_pixel(1, 0)},
            {right, bottom, frame_pixel(639, 479)},
            {size.x - 1, size.y, 0},
            {size.x, size.y - 1, 0},
            {right + 1, bottom, 0},
            {right, bottom + 1, 0},
            {0, 0, 0},
            {size.width - 1, size.height - 1, 0},
        };
        for (const auto& p : pixels) {
            EXPECT_EQ(window_pixel(window, p.x, p.y), p.colour)
                << size.title << " at " << p.x << ", " << p.y;
        }
    }
    EXPECT_NE(frame_pixel(0, 0), frame_pixel(1, 0)) << "the corners are told apart";

    // Now 1000x700 at 1x, the picture at (180, 110).
    const struct {
        const char* what;
        uint32_t type;
        int32_t x, y;
        MouseState expected;
    } events[] = {
        {"onto the top-left pixel", SDL_MOUSEMOTION, 180, 110, {0, 0, 0}},
        {"onto the bottom-right pixel", SDL_MOUSEMOTION, 819, 589, {639, 479, 0}},
        {"over the left bar: to the edge", SDL_MOUSEMOTION, 10, 300, {0, 190, 0}},
        {"a press on the bar", SDL_MOUSEBUTTONDOWN, 10, 300, {0, 190, 0}},
        {"its release", SDL_MOUSEBUTTONUP, 200, 300, {20, 190, 0}},
        {"a press on the picture", SDL_MOUSEBUTTONDOWN, 500, 400, {320, 290, 1}},
        {"released over the bottom bar", SDL_MOUSEBUTTONUP, 500, 650, {320, 479, 0}},
    };
    for (const auto& e : events) {
        if (e.type == SDL_MOUSEMOTION) {
            push_motion(e.x, e.y);
        } else {
            push_button(e.type, SDL_BUTTON_LEFT, e.x, e.y);
        }
        settle();
        EXPECT_EQ(mouse_state(), e.expected) << e.what;
    }
}

// A run of motions is one move, to where the last one went; a button or a key ends the run.
TEST_F(WindowHost, RunsOfMotionBecomeOneMove) {
    draw_marked_picture();
    host_window.present(host_frame_render()); // the window at 1x, the picture filling it
    for (int i = 1; i <= 50; i++) {
        push_motion(i, 2 * i);
    }
    push_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 50, 100);
    push_motion(60, 70);
    push_motion(61, 71);
    push_key(SDLK_TAB);
    push_motion(62, 72);
    EXPECT_EQ(steps_taken(), "move 50 100; down; move 61 71; key 9; move 62 72; ");
}

// F11 and Alt+Enter switch fullscreen, F12 makes a screenshot step with no path, which the
// session names; none of them reaches the program, and held down each acts once.
TEST_F(WindowHost, HostKeysActAndNeverReachTheProgram) {
    options.fullscreen = 1;
    reopen();
    host_window.present(host_frame_render());
    const auto fullscreen = [&] {
        return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) ==
               SDL_WINDOW_FULLSCREEN_DESKTOP;
    };
    EXPECT_TRUE(fullscreen()) << "--fullscreen";
    push_key(SDLK_F11);
    EXPECT_EQ(steps_taken(), "");
    EXPECT_FALSE(fullscreen()) << "F11";
    push_key(SDLK_F11, 0, 1);
    EXPECT_EQ(steps_taken(), "");
    EXPECT_FALSE(fullscreen()) << "F11 held";
    push_key(SDLK_RETURN, KMOD_LALT);
    EXPECT_EQ(steps_taken(), "");
    EXPECT_TRUE(fullscreen()) << "Alt+Enter";
    push_key(SDLK_F12);
    push_key(SDLK_F12, 0, 1);
    push_key(SDLK_RETURN);
    EXPECT_EQ(steps_taken(), "screenshot ''; key 13; ");
}

} // namespace
