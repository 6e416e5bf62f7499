// The window's paint flash and bus panel: the kinds told from the writes of each drawing
// operation and how often a demo session gets them right; then the demo in the window host
// on SDL's offscreen driver, its output read back: a drag step tints exactly the pixels the
// bus wrote, the tints fade to the plain frame, the panel shows the step's bus counts, and
// the program's trace and screenshot are the same with the views on and off.
#include "host/output/output.h"
#include "host/sdl/sdl.h"
#include "input/input.h"
#include "windemo/windemo.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// SDL's offscreen driver loads the system's EGL, which keeps some memory to the end and is
// unloaded before the leak check runs: that memory is not ours, and cannot be told from ours.
extern "C" const char* __lsan_default_options();
extern "C" const char* __lsan_default_options() {
    return "detect_leaks=0";
}

namespace {

const std::string picture_path = std::string(WINDEMO_DIR) + "/vinca.bmp";

Flash flash;
PaintClassifier classifier;

void classify(void*, uint32_t offset, uint8_t) {
    classifier_write(&classifier, &flash, offset);
}

const char* kind_name(PaintKind kind) {
    static const char* const names[PAINT_KINDS] = {"fill", "picture", "text", "pixel", "pointer"};
    return names[static_cast<uint32_t>(kind)];
}

class Kinds : public testing::Test {
  protected:
    void SetUp() override {
        pc_reset();
        screen = {};
        const int32_t geometry[3] = {640, 480, 4};
        ASSERT_EQ(screen_open(&screen, geometry), 1);
        load_bmp(picture_path.c_str());
        start_watching(classify);
    }
    void TearDown() override { pc_observe_video_writes(nullptr, nullptr); }
    static void start_watching(VideoWriteObserver observer) {
        flash_clear(&flash);
        classifier_start(&classifier);
        pc_observe_video_writes(observer, nullptr);
    }
    Screen screen{};
};

// Each drawing operation of the display driver alone on a screen of another colour: every
// pixel it wrote gets its kind.
TEST_F(Kinds, EachOperationTellsItsKind) {
    struct Case {
        const char* name;
        std::function<void(Screen*)> draw;
        PaintKind kind;
    };
    const Case cases[] = {
        {"a rectangle with ragged edges",
         [](Screen* s) { fill_rect(s, 13, 20, 70, 35, 1, 0x008080); }, PaintKind::Fill},
        {"a dithered rectangle", [](Screen* s) { fill_rect(s, 13, 20, 70, 35, 1, 0x404040); },
         PaintKind::Fill},
        {"a one-row strip", [](Screen* s) { fill_rect(s, 13, 40, 70, 40, 1, 0x008080); },
         PaintKind::Fill},
        {"a narrow strip inside one byte",
         [](Screen* s) { fill_rect(s, 17, 50, 20, 50, 1, 0xFFFF00); }, PaintKind::Fill},
        {"a narrow column", [](Screen* s) { fill_rect(s, 17, 50, 18, 90, 1, 0xFFFF00); },
         PaintKind::Fill},
        {"a picture",
         [](Screen* s) {
             blit_image(s, 21, 30, picture.data(), PICTURE_DEPTH, PICTURE_WIDTH, PICTURE_HEIGHT,
                        400, 250, 600, 400);
         },
         PaintKind::Picture},
        {"text",
         [](Screen* s) {
             draw_text(s, 101, 100, 400, 115, 101, 100, 400, 115, "Abc 123 xyz", 11, 0x000080,
                       0x00FFFF, font8x16);
         },
         PaintKind::Text},
        {"text in dithered colours",
         [](Screen* s) {
             draw_text(s, 101, 100, 400, 115, 101, 100, 400, 115, "Abc 123 xyz", 11,
                       system_palette[8], 0x606060, font8x16);
         },
         PaintKind::Text},
        {"a row of the pointer",
         [](Screen* s) {
             for (int32_t x = 203; x < 215; ++x) {
                 put_pixel(s, x, 77, x % 3 ? 0xFFFFFF : 0x000000);
             }
         },
         PaintKind::Pointer},
        {"a slanted line", [](Screen* s) { draw_line(s, 10, 300, 60, 380, 0xFF0000); },
         PaintKind::Pixel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fill_rect(&screen, 0, 0, 639, 479, 1, 0x800000);
        start_watching(classify);
        c.draw(&screen);
        classifier_frame(&classifier, &flash);
        ASSERT_GT(flash.fresh_count, 0u);
        std::map<std::string, uint32_t> wrong;
        for (uint32_t k = 0; k < flash.fresh_count; ++k) {
            const auto x = static_cast<int32_t>(flash.fresh[k] % MAX_PICTURE_WIDTH);
            const auto y = static_cast<int32_t>(flash.fresh[k] / MAX_PICTURE_WIDTH);
            PaintKind kind = PaintKind::Pixel;
            ASSERT_GT(flash_writes(&flash, x, y, &kind), 0u);
            if (kind != c.kind) {
                ++wrong[kind_name(kind)];
            }
        }
        EXPECT_TRUE(wrong.empty()) << "pixels taken for " << wrong.begin()->first << ": "
                                   << wrong.begin()->second << " of " << flash.fresh_count;
    }
}

// --- A demo session measured: each written pixel's real kind is its latest paint callback's ---

std::map<SceneNode*, PaintFn> real_paint;
PaintKind painting = PaintKind::Pixel;
std::array<PaintKind, FLASH_PIXELS> truth;

void paint_telling_kind(Desktop* desktop, SceneNode* node, const Rect* fragment) {
    const PaintFn paint = real_paint[node];
    painting = paint == label_paint          ? PaintKind::Text
               : paint == picture_view_paint ? PaintKind::Picture
               : paint == pointer_row_paint  ? PaintKind::Pointer
                                             : PaintKind::Fill; // boxes and the outline
    paint(desktop, node, fragment);
    painting = PaintKind::Pixel;
}

void wrap_paint(Desktop*, SceneNode* node, void*) {
    if (node->paint && node->paint != paint_telling_kind) {
        real_paint[node] = node->paint;
        node->paint = paint_telling_kind;
    }
}

void classify_and_note_truth(void* context, uint32_t offset, uint8_t value) {
    classify(context, offset, value);
    const uint8_t bit_mask = pc_write_registers().bit_mask;
    for (uint32_t i = 0; i < 8; ++i) {
        if (bit_mask & (0x80 >> i)) {
            truth[offset / 80 * MAX_PICTURE_WIDTH + offset % 80 * 8 + i] = painting;
        }
    }
}

// The pointer wandering over every kind of node, then two windows dragged with the rate limit
// off, so that each step moves them: the kinds of almost all written pixels are right.
TEST_F(Kinds, DemoSessionMostlyRight) {
    static Desktop desktop;
    static DemoLoop loop;
    desktop = {};
    loop = {};
    const DisplayConfig config = {&screen, 640, 480, 4, {640, 480, 0, 0}};
    ASSERT_EQ(desktop_init(&desktop, &config), 1);
    ASSERT_EQ(
        queue_init(&mouse_queue, mouse_queue_buffer.data(), sizeof(MouseEvent), MOUSE_QUEUE_SLOTS),
        1);
    demo_scene_build(&desktop);
    for (SceneNode* node = desktop.layer_top[POINTER_LAYER]; node; node = node->below) {
        node_walk(&desktop, node, wrap_paint, nullptr);
    }
    for (SceneNode& bar : desktop.outline) {
        wrap_paint(&desktop, &bar, nullptr);
    }
    start_watching(classify_and_note_truth);
    std::map<std::pair<PaintKind, PaintKind>, uint64_t> confusion; // real, told
    uint64_t right = 0;
    uint64_t all = 0;
    auto pass = [&](uint32_t buttons, int32_t x, int32_t y) {
        const MouseEvent event = {buttons, x, y, 0};
        queue_push(&mouse_queue, &event);
        demo_loop_pass(&desktop, &loop);
        classifier_frame(&classifier, &flash);
        for (uint32_t k = 0; k < flash.fresh_count; ++k) {
            const uint32_t i = flash.fresh[k];
            PaintKind told = PaintKind::Pixel;
            flash_writes(&flash, static_cast<int32_t>(i % MAX_PICTURE_WIDTH),
                         static_cast<int32_t>(i / MAX_PICTURE_WIDTH), &told);
            ++confusion[{truth[i], told}];
            right += truth[i] == told;
            ++all;
        }
        flash_frame(&flash, 0);
    };
    pc_key_press(' ');
    int32_t x = 320;
    int32_t y = 240;
    for (int i = 0; i < 40; ++i) {
        pass(0, x -= 4, y -= 3);
    }
    for (int i = 0; i < 40; ++i) {
        pass(0, x += 7, y += 2);
    }
    pass(0, 150, 108);
    for (int i = 0; i < 15; ++i) {
        pass(1, 150 + 9 * i, 108 + 5 * i);
    }
    pass(0, 285, 183);
    for (int i = 0; i < 15; ++i) {
        pass(1, 285 - 7 * i, 183 + 9 * i);
    }
    pass(0, 180, 318);
    std::ostringstream table;
    for (const auto& [pair, count] : confusion) {
        table << kind_name(pair.first) << " told as " << kind_name(pair.second) << ": " << count
              << "\n";
    }
    const double share = static_cast<double>(right) / static_cast<double>(all);
    std::printf("kinds right for %.2f%% of %llu pixels written\n%s", 100 * share,
                static_cast<unsigned long long>(all), table.str().c_str());
    EXPECT_GT(share, 0.98) << table.str();
    const std::pair<PaintKind, PaintKind> pointer_told = {PaintKind::Pointer, PaintKind::Pointer};
    EXPECT_GT(confusion[pointer_told], 0u);
}

// --- The demo in the window host, its output read back ---

// What a stretch of the trace holds: its operations counted, and the pixels its video writes
// reached, the bit mask's pixels of each written byte of the 640x480 picture.
struct TraceFigures {
    BusCounters counts;
    std::set<uint32_t> pixels; // y * 640 + x
};

// Between operations the driver leaves the map mask at all planes; each operation sets its
// write mode and bit mask before it writes.
TraceFigures read_trace(const std::string& text) {
    TraceFigures figures{};
    uint32_t write_mode = 0;
    uint32_t bit_mask = 0xFF;
    uint32_t map_mask = 0x0F;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string operation;
        uint32_t address = 0;
        uint32_t value = 0;
        words >> operation >> std::hex >> address >> value;
        if (operation == "out16" || operation == "out8") {
            ++figures.counts.port_writes;
            const uint32_t index = value & 0xFF;
            const uint32_t data = value >> 8;
            if (operation == "out16" && address == 0x3CE && index == 0x05) {
                write_mode = data & 3;
            } else if (operation == "out16" && address == 0x3CE && index == 0x08) {
                bit_mask = data;
            } else if (operation == "out16" && address == 0x3C4 && index == 0x02) {
                map_mask = data & 0x0F;
            }
        } else if (operation == "in8") {
            ++figures.counts.port_reads;
        } else if (operation == "rd") {
            ++figures.counts.video_reads;
        } else if (operation == "wr") {
            ++figures.counts.video_writes;
            const uint32_t pixels = write_mode == 1 ? 0xFF : bit_mask;
            for (uint32_t i = 0; i < 8 && address < 80 * 480 && map_mask != 0; ++i) {
                if (pixels & (0x80 >> i)) {
                    figures.pixels.insert(address / 80 * 640 + address % 80 * 8 + i);
                }
            }
        } else {
            ADD_FAILURE() << "a trace line of no bus operation: " << line;
        }
    }
    return figures;
}

std::string read_file(FILE* file) {
    std::string text;
    rewind(file);
    for (int c = fgetc(file); c != EOF; c = fgetc(file)) {
        text += static_cast<char>(c);
    }
    return text;
}

struct Output {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
};

uint32_t rgb_at(const uint8_t* p) {
    return static_cast<uint32_t>(p[0] << 16 | p[1] << 8 | p[2]);
}

class WindowViews : public testing::Test {
  protected:
    // The window host open with the host options given, the machine in text mode.
    void open(std::vector<const char*> arguments) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_RENDER_DRIVER", "software", 1);
        pc_reset();
        arguments.insert(arguments.begin(), {"test", "--window", "--scale", "2"});
        options = {};
        int exit_code = 0;
        ASSERT_TRUE(host_parse_options(static_cast<int>(arguments.size()),
                                       const_cast<char**>(arguments.data()), &options, &exit_code));
        ASSERT_TRUE(host_window.open(&options, &exit_code));
        host_session_begin(&host_window, &options);
        opened = true;
        for (Uint32 id = 1; !window && id < 100; ++id) {
            window = SDL_GetWindowFromID(id);
        }
        ASSERT_NE(window, nullptr);
    }

    // The demo started in the window host, its bus traced into trace from the start when one
    // is given.
    void start(const std::vector<const char*>& arguments, FILE* trace = nullptr) {
        open(arguments);
        ASSERT_TRUE(opened);
        pc_trace(trace);
        load_bmp(picture_path.c_str());
        screen = {};
        desktop = {};
        loop = {};
        const DisplayConfig config = {&screen, 640, 480, 4, {640, 480, 0, 0}};
        ASSERT_EQ(desktop_init(&desktop, &config), 1);
        ASSERT_EQ(mouse_open(&desktop), 1);
        loop_started = true;
        demo_scene_build(&desktop);
        present();
    }

    void stop() {
        if (opened) {
            pc_trace(nullptr);
            if (loop_started) {
                mouse_close();
            }
            host_session_end();
            host_window.close();
            opened = false;
            loop_started = false;
            window = nullptr;
        }
    }

    void TearDown() override { stop(); }

    // The frame's place in the output: a whole-number scale, centred.
    void frame_place(int* scale, int* left, int* top) {
        const Picture* frame = host_frame_render();
        int width = 0;
        int height = 0;
        SDL_GetRendererOutputSize(SDL_GetRenderer(window), &width, &height);
        *scale = std::min(width / frame->width, height / frame->height);
        *left = (width - frame->width * *scale) / 2;
        *top = (height - frame->height * *scale) / 2;
    }

    void push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1); }

    void push_mouse(uint32_t type, int32_t x, int32_t y) {
        int scale = 0;
        int left = 0;
        int top = 0;
        frame_place(&scale, &left, &top);
        SDL_Event event = {};
        event.type = type;
        if (type == SDL_MOUSEMOTION) {
            event.motion.x = left + x * scale + scale / 2;
            event.motion.y = top + y * scale + scale / 2;
        } else {
            event.button.button = SDL_BUTTON_LEFT;
            event.button.x = left + x * scale + scale / 2;
            event.button.y = top + y * scale + scale / 2;
        }
        push(event);
    }

    void push_key(SDL_Keycode key) {
        SDL_Event event = {};
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = key;
        push(event);
    }

    void push_text(const char* text) {
        SDL_Event event = {};
        event.type = SDL_TEXTINPUT;
        std::snprintf(event.text.text, sizeof event.text.text, "%s", text);
        push(event);
    }

    // The demo's passes, each polling the window host once, until done (for ten seconds at
    // most).
    void run_until(const std::function<bool()>& done, const char* what) {
        const uint64_t give_up_us = host_monotonic_us() + 10000000;
        while (!done() && host_monotonic_us() < give_up_us) {
            demo_loop_pass(&desktop, &loop);
        }
        ASSERT_TRUE(done()) << what;
    }

    void move_to(int32_t x, int32_t y) {
        push_mouse(SDL_MOUSEMOTION, x, y);
        run_until([&] { return desktop.pointer_x == x && desktop.pointer_y == y; }, "a move");
    }

    void button(bool down) {
        push_mouse(down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP, desktop.pointer_x,
                   desktop.pointer_y);
        run_until([&] { return (loop.drag.dragging != 0) == down; }, "a press or release");
    }

    void follow_every_motion() {
        push_text(" ");
        run_until([&] { return loop.drag.rate_limit == 0; }, "Space");
    }

    // A key the host keeps: the window takes it and has no step for the program. (A poll may
    // first end the round of events that an earlier poll began.)
    void host_key(SDL_Keycode key) {
        push_key(key);
        for (int poll = 0; poll < 2; ++poll) {
            HostSteps steps = {};
            EXPECT_EQ(host_window.next_input(&steps), 0) << SDL_GetKeyName(key);
        }
        EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT), 0);
    }

    void present() { host_window.present(host_frame_render()); }

    // The window's output, one pixel of each frame pixel's block; every block is one colour.
    Output read_output() {
        int scale = 0;
        int left = 0;
        int top = 0;
        frame_place(&scale, &left, &top);
        int width = 0;
        int height = 0;
        SDL_GetRendererOutputSize(SDL_GetRenderer(window), &width, &height);
        std::vector<uint8_t> all(static_cast<size_t>(width) * height * 3);
        EXPECT_EQ(SDL_RenderReadPixels(SDL_GetRenderer(window), nullptr, SDL_PIXELFORMAT_RGB24,
                                       all.data(), width * 3),
                  0)
            << SDL_GetError();
        const Picture* frame = host_frame_render();
        Output output{frame->width, frame->height,
                      std::vector<uint8_t>(static_cast<size_t>(frame->width) * frame->height * 3)};
        uint32_t ragged = 0;
        for (int y = 0; y < output.height; ++y) {
            for (int x = 0; x < output.width; ++x) {
                const auto at = [&](int dx, int dy) {
                    return &all[(static_cast<size_t>(top + y * scale + dy) * width + left +
                                 x * scale + dx) *
                                3];
                };
                for (int d = 0; d < scale * scale; ++d) {
                    ragged += rgb_at(at(d % scale, d / scale)) != rgb_at(at(0, 0));
                }
                std::copy_n(at(0, 0), 3,
                            &output.rgb[(static_cast<size_t>(y) * output.width + x) * 3]);
            }
        }
        EXPECT_EQ(ragged, 0u) << "output pixels that differ from their block";
        return output;
    }

    // The frame pixels outside skip that the output shows other than the frame, as
    // y x width + x.
    static std::set<uint32_t> changed(const Output& output, const Rect& skip) {
        const Picture* frame = host_frame_render();
        std::set<uint32_t> pixels;
        for (int y = 0; y < output.height; ++y) {
            for (int x = 0; x < output.width; ++x) {
                const size_t i = (static_cast<size_t>(y) * output.width + x) * 3;
                if (!contains(skip, x, y) && rgb_at(&output.rgb[i]) != rgb_at(&frame->rgb[i])) {
                    pixels.insert(static_cast<uint32_t>(y * output.width + x));
                }
            }
        }
        return pixels;
    }

    static bool contains(const Rect& r, int32_t x, int32_t y) {
        return r.x1 <= x && x <= r.x2 && r.y1 <= y && y <= r.y2;
    }

    HostOptions options{};
    bool opened = false;
    bool loop_started = false; // the demo has its mouse
    SDL_Window* window = nullptr;
    static inline Screen screen{};
    static inline Desktop desktop{};
    static inline DemoLoop loop{};
};

constexpr Rect NO_PANEL = {-1, -1, -1, -1};

Rect panel_box() {
    const int32_t x = panel_x(640);
    return {x - PANEL_PADDING, PANEL_MARGIN - PANEL_PADDING,
            x + PANEL_COLUMNS * PANEL_GLYPH_WIDTH + PANEL_PADDING - 1,
            PANEL_MARGIN + PANEL_LINES * PANEL_GLYPH_HEIGHT + PANEL_PADDING - 1};
}

// The output's panel text matches the glyphs of panel_text in the display driver's font:
// a pixel is ink exactly where the glyph has a bit.
void expect_panel_shows(const Output& output, const PanelFigures& figures) {
    std::array<std::array<char, PANEL_COLUMNS + 1>, PANEL_LINES> lines{};
    panel_text(&figures, &lines);
    uint32_t wrong = 0;
    for (int line = 0; line < PANEL_LINES; ++line) {
        for (int column = 0; column < PANEL_COLUMNS; ++column) {
            const auto code = static_cast<uint8_t>(lines[line][column]);
            for (int row = 0; row < PANEL_GLYPH_HEIGHT; ++row) {
                for (int dot = 0; dot < PANEL_GLYPH_WIDTH; ++dot) {
                    const int x = panel_x(640) + column * PANEL_GLYPH_WIDTH + dot;
                    const int y = PANEL_MARGIN + line * PANEL_GLYPH_HEIGHT + row;
                    const bool ink = font8x16[code * 16 + row] >> (7 - dot) & 1;
                    const uint32_t shown = rgb_at(&output.rgb[(y * 640 + x) * 3]);
                    wrong += ink != (shown == (panel_ink(line) & 0xFFFFFF));
                }
            }
        }
    }
    EXPECT_EQ(wrong, 0u) << "panel pixels not as the text " << lines[1].data();
}

void write_picture(const Output& output, const char* path) {
    static Picture picture;
    picture.width = output.width;
    picture.height = output.height;
    std::copy(output.rgb.begin(), output.rgb.end(), picture.rgb);
    ASSERT_TRUE(host_write_png(&picture, "test", path));
}

// One drag step with both views on: the flash tints exactly the pixels the step's trace
// wrote and nothing else, the panel shows the step's bus counts, and once the tints have
// faded, with the panel off, the output is the plain frame. FLASH_PICTURE names a file to
// keep the step's output in.
TEST_F(WindowViews, DragStepShowsItsWritesAndCounts) {
    start({"--flash", "--bus-panel"});
    follow_every_motion();
    move_to(150, 108);
    button(true);
    present();
    SDL_Delay(FLASH_FADE_US / 1000 + 50);
    FILE* trace = tmpfile();
    ASSERT_NE(trace, nullptr);
    pc_trace(trace);
    move_to(163, 117);
    pc_trace(nullptr);
    const TraceFigures step = read_trace(read_file(trace));
    fclose(trace);
    present();
    const Output output = read_output();
    if (const char* path = std::getenv("FLASH_PICTURE")) {
        write_picture(output, path);
    }

    std::set<uint32_t> written;
    for (uint32_t pixel : step.pixels) {
        if (!contains(panel_box(), static_cast<int32_t>(pixel % 640),
                      static_cast<int32_t>(pixel / 640))) {
            written.insert(pixel);
        }
    }
    ASSERT_GT(written.size(), 10000u) << "the window moved";
    const std::set<uint32_t> tinted = changed(output, panel_box());
    std::vector<uint32_t> only_written;
    std::vector<uint32_t> only_tinted;
    std::set_difference(written.begin(), written.end(), tinted.begin(), tinted.end(),
                        std::back_inserter(only_written));
    std::set_difference(tinted.begin(), tinted.end(), written.begin(), written.end(),
                        std::back_inserter(only_tinted));
    EXPECT_TRUE(only_written.empty()) << only_written.size() << " written pixels untinted, first "
                                      << only_written[0] % 640 << ", " << only_written[0] / 640;
    EXPECT_TRUE(only_tinted.empty()) << only_tinted.size() << " tinted pixels not written, first "
                                     << only_tinted[0] % 640 << ", " << only_tinted[0] / 640;

    const PanelFigures figures = views_figures();
    EXPECT_EQ(figures.frame.port_writes, step.counts.port_writes);
    EXPECT_EQ(figures.frame.port_reads, step.counts.port_reads);
    EXPECT_EQ(figures.frame.video_reads, step.counts.video_reads);
    EXPECT_EQ(figures.frame.video_writes, step.counts.video_writes);
    EXPECT_EQ(figures.frame_pixels, step.pixels.size());
    expect_panel_shows(output, figures);

    // The window redraws while the tints fade, with no new frame.
    const uint64_t faded_us = host_monotonic_us() + FLASH_FADE_US + 20000;
    while (host_monotonic_us() < faded_us) {
        host_window.wait(10000);
    }
    EXPECT_TRUE(changed(read_output(), panel_box()).empty()) << "tints left after the fade";
    host_key(SDLK_F10);
    EXPECT_TRUE(changed(read_output(), NO_PANEL).empty()) << "the panel left after F10";
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A drag of the picture window, ended by F12: the bus trace from the start and the
// screenshot. With views, both are on from the start and toggled off and on mid-drag.
struct Session {
    std::string trace;
    std::string screenshot;
};

// The views are presentation only: the program's bus traffic, its trace and F12's
// screenshot are the same with them on and off.
TEST_F(WindowViews, ViewsChangeNothingOfTheProgram) {
    char directory[] = "/tmp/flash_test_XXXXXX";
    ASSERT_NE(mkdtemp(directory), nullptr);
    char* const before = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(directory), 0);
    const std::string shot = std::string(directory) + "/test-0001.png";
    auto session = [&](bool views) {
        Session result;
        FILE* trace = tmpfile();
        EXPECT_NE(trace, nullptr);
        start(views ? std::vector<const char*>{"--flash", "--bus-panel"}
                    : std::vector<const char*>{},
              trace);
        follow_every_motion();
        move_to(150, 108);
        button(true);
        for (int32_t i = 1; i <= 6; ++i) {
            if (views && i == 3) {
                host_key(SDLK_F9);
                host_key(SDLK_F10);
            }
            if (views && i == 5) {
                host_key(SDLK_F9);
                host_key(SDLK_F10);
            }
            move_to(150 + 5 * i, 108 + 3 * i);
        }
        button(false);
        push_key(SDLK_F12);
        run_until([&] { return access(shot.c_str(), F_OK) == 0; }, "the screenshot");
        stop();
        result.trace = read_file(trace);
        fclose(trace);
        result.screenshot = read_file(shot);
        std::remove(shot.c_str());
        return result;
    };
    const Session plain = session(false);
    const Session viewed = session(true);
    EXPECT_GT(plain.trace.size(), 1000000u);
    EXPECT_TRUE(plain.trace == viewed.trace) << "the traces differ";
    EXPECT_GT(plain.screenshot.size(), 1000u);
    EXPECT_TRUE(plain.screenshot == viewed.screenshot) << "the screenshots differ";
    EXPECT_EQ(chdir(before), 0);
    std::free(before);
    rmdir(directory);
}

// In text mode a write to a cell's character or attribute tints the whole cell.
TEST_F(WindowViews, TextCellWriteTintsItsCell) {
    open({"--flash"});
    ASSERT_TRUE(opened);
    uint16_t text = 0;
    ASSERT_TRUE(dos::dpmi_segment_to_selector(0xB800, &text));
    dos::far_write8(text, (3 * TEXT_COLUMNS + 5) * 2 + 1, 0x1E);
    present();
    const Output output = read_output();
    const int cell_width = output.width / TEXT_COLUMNS;
    const int cell_height = output.height / TEXT_ROWS;
    std::set<uint32_t> cell;
    for (int y = 3 * cell_height; y < 4 * cell_height; ++y) {
        for (int x = 5 * cell_width; x < 6 * cell_width; ++x) {
            cell.insert(static_cast<uint32_t>(y * output.width + x));
        }
    }
    EXPECT_TRUE(changed(output, NO_PANEL) == cell);
}

} // namespace

// The panel explains the flash: each kind's tint is the ink of a line that names something.
TEST(Panel, LegendShowsEveryTintWithItsName) {
    std::array<std::array<char, PANEL_COLUMNS + 1>, PANEL_LINES> lines{};
    const PanelFigures figures{};
    panel_text(&figures, &lines);
    for (uint32_t kind = 0; kind < PAINT_KINDS; ++kind) {
        int named = 0;
        for (int line = 0; line < PANEL_LINES; ++line) {
            const std::string text = lines[line].data();
            named += (panel_ink(line) & 0xFFFFFF) == paint_kind_colours[kind] &&
                     text.find_first_not_of(' ') != std::string::npos;
        }
        EXPECT_EQ(named, 1) << "kind " << kind;
    }
}
