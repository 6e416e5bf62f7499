// The window host: the adapter's picture in an SDL window at twice its size, the keyboard
// and mouse of the window to the machine, real time to the clock.
#include "host/host.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

constexpr int SCALE = 2;
// Fastest rate of new frames. While the bus is quiet the picture is still looked at now and
// then, since the video BIOS changes modes past the bus; a frame comes only if it changed.
constexpr uint64_t FRAME_US = 16667;
constexpr uint64_t REFRESH_US = 500000;
// After this long without any input the kbhit poll sleeps in wait for an event, so that a
// program polling without pause does not keep a processor busy. While input comes it does
// not, so the program drains its event queue at full speed.
constexpr uint64_t IDLE_AFTER_US = 50000;
constexpr int IDLE_WAIT_MS = 10;
constexpr uint8_t ESC = 27;

struct Window {
    SDL_Window* window;
    SDL_Renderer* renderer;
    SDL_Texture* texture;
    int texture_width;
    int texture_height;
    uint32_t buttons;
    int32_t mouse_x; // the last pixel the mouse was moved to
    int32_t mouse_y;
    uint32_t closing; // the window was closed: answer every poll with Esc
    uint32_t exposed; // the window needs a frame now
    MachineMark mark; // the machine as the last frame showed it
    uint64_t last_poll_us;
    uint64_t last_input_us;
    uint64_t last_frame_us;
};

static Window window;
static Picture picture;
static Picture shown; // the picture of the last frame

// A new frame, unless force is 0 and the picture is the one shown already.
static void present(int force) {
    pc_render(&picture);
    if (picture.width <= 0 || picture.height <= 0) {
        return;
    }
    const size_t bytes = static_cast<size_t>(picture.width) * picture.height * 3;
    if (!force && picture.width == shown.width && picture.height == shown.height &&
        std::memcmp(picture.rgb, shown.rgb, bytes) == 0) {
        return;
    }
    shown.width = picture.width;
    shown.height = picture.height;
    std::memcpy(shown.rgb, picture.rgb, bytes);
    if (!window.texture || picture.width != window.texture_width ||
        picture.height != window.texture_height) {
        if (window.texture) {
            SDL_DestroyTexture(window.texture);
        }
        window.texture =
            SDL_CreateTexture(window.renderer, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING,
                              picture.width, picture.height);
        window.texture_width = picture.width;
        window.texture_height = picture.height;
        SDL_SetWindowSize(window.window, picture.width * SCALE, picture.height * SCALE);
    }
    if (!window.texture) {
        return;
    }
    SDL_UpdateTexture(window.texture, nullptr, picture.rgb, picture.width * 3);
    SDL_RenderClear(window.renderer);
    SDL_RenderCopy(window.renderer, window.texture, nullptr, nullptr);
    SDL_RenderPresent(window.renderer);
    // The programs draw their own pointer in graphics mode.
    SDL_ShowCursor(pc_in_text_mode() ? SDL_ENABLE : SDL_DISABLE);
}

struct ExtendedKey {
    SDL_Keycode sdl_key;
    uint8_t scan_code;
};

static const ExtendedKey extended_keys[] = {
    {SDLK_UP, SCAN_UP},          {SDLK_DOWN, SCAN_DOWN},
    {SDLK_LEFT, SCAN_LEFT},      {SDLK_RIGHT, SCAN_RIGHT},
    {SDLK_HOME, SCAN_HOME},      {SDLK_END, SCAN_END},
    {SDLK_PAGEUP, SCAN_PAGE_UP}, {SDLK_PAGEDOWN, SCAN_PAGE_DOWN},
    {SDLK_INSERT, SCAN_INSERT},  {SDLK_DELETE, SCAN_DELETE},
    {SDLK_F1, SCAN_F1},          {SDLK_F2, SCAN_F1 + 1},
    {SDLK_F3, SCAN_F1 + 2},      {SDLK_F4, SCAN_F1 + 3},
    {SDLK_F5, SCAN_F1 + 4},      {SDLK_F6, SCAN_F1 + 5},
    {SDLK_F7, SCAN_F1 + 6},      {SDLK_F8, SCAN_F1 + 7},
    {SDLK_F9, SCAN_F1 + 8},      {SDLK_F10, SCAN_F1 + 9},
};

// Keys that give no text: the editing keys, and the control characters. Printable
// characters come as text input, in the layout the user has.
static void key_down(const SDL_Keysym* key) {
    for (const ExtendedKey& extended : extended_keys) {
        if (key->sym == extended.sdl_key) {
            pc_key_press_extended(extended.scan_code);
            return;
        }
    }
    switch (key->sym) {
    case SDLK_ESCAPE:
        pc_key_press(ESC);
        return;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        pc_key_press(13);
        return;
    case SDLK_BACKSPACE:
        pc_key_press(8);
        return;
    case SDLK_TAB:
        pc_key_press(9);
        return;
    default:
        break;
    }
    if ((key->mod & KMOD_CTRL) && key->sym >= SDLK_a && key->sym <= SDLK_z) {
        pc_key_press(static_cast<uint8_t>(key->sym - SDLK_a + 1));
    }
}

static void text_input(const char* text) {
    for (const char* c = text; *c; c++) {
        if (*c >= 32 && *c < 127) {
            pc_key_press(static_cast<uint8_t>(*c));
        }
    }
}

static void mouse_to(int32_t window_x, int32_t window_y) {
    const int32_t x = window_x / SCALE;
    const int32_t y = window_y / SCALE;
    if (x != window.mouse_x || y != window.mouse_y) {
        window.mouse_x = x;
        window.mouse_y = y;
        pc_mouse_move_to(x, y);
    }
}

static uint32_t button_bit(uint8_t sdl_button) {
    switch (sdl_button) {
    case SDL_BUTTON_LEFT:
        return 1;
    case SDL_BUTTON_RIGHT:
        return 2;
    case SDL_BUTTON_MIDDLE:
        return 4;
    default:
        return 0;
    }
}

static void handle(const SDL_Event* event) {
    window.last_input_us = window.last_poll_us;
    switch (event->type) {
    case SDL_QUIT:
        window.closing = 1;
        break;
    case SDL_KEYDOWN:
        key_down(&event->key.keysym);
        break;
    case SDL_TEXTINPUT:
        text_input(event->text.text);
        break;
    case SDL_MOUSEMOTION:
        mouse_to(event->motion.x, event->motion.y);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        mouse_to(event->button.x, event->button.y);
        const uint32_t bit = button_bit(event->button.button);
        const uint32_t buttons =
            event->type == SDL_MOUSEBUTTONDOWN ? window.buttons | bit : window.buttons & ~bit;
        if (buttons != window.buttons) {
            window.buttons = buttons;
            pc_mouse_buttons(buttons);
        }
        break;
    }
    case SDL_WINDOWEVENT:
        if (event->window.event == SDL_WINDOWEVENT_EXPOSED) {
            window.exposed = 1;
        }
        break;
    default:
        break;
    }
}

static int window_open(const HostOptions* options) {
    window = {};
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "%s: no window: %s\n", options->program, SDL_GetError());
        return 0;
    }
    pc_render(&picture);
    window.window =
        SDL_CreateWindow(options->program, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         picture.width * SCALE, picture.height * SCALE, 0);
    if (window.window) {
        window.renderer = SDL_CreateRenderer(window.window, -1, 0);
    }
    if (!window.renderer) {
        std::fprintf(stderr, "%s: no window: %s\n", options->program, SDL_GetError());
        if (window.window) {
            SDL_DestroyWindow(window.window);
        }
        SDL_Quit();
        window = {};
        return 0;
    }
    SDL_StartTextInput();
    window.mouse_x = -1;
    window.mouse_y = -1;
    window.last_poll_us = host_monotonic_us();
    host_machine_changed(&window.mark);
    present(1);
    window.last_frame_us = window.last_poll_us;
    return 1;
}

static void window_poll(void*, PollPoint point) {
    const uint64_t now = host_monotonic_us();
    pc_advance_time_us(now - window.last_poll_us);
    window.last_poll_us = now;
    if (point == PollPoint::Clock) {
        return;
    }
    // Events behind a key wait in SDL's queue until the program has taken the key: the
    // BIOS buffer holds only 15 keystrokes, and a burst of keys must not overrun it.
    SDL_Event event;
    while (pc_keys_waiting() == 0 && SDL_PollEvent(&event)) {
        handle(&event);
    }
    const uint64_t since_frame = now - window.last_frame_us;
    if (window.exposed || (since_frame >= FRAME_US &&
                           (host_machine_changed(&window.mark) || since_frame >= REFRESH_US))) {
        present(window.exposed);
        window.exposed = 0;
        window.last_frame_us = now;
    }
    if (pc_keys_waiting() > 0) {
        return;
    }
    if (window.closing) {
        pc_key_press(ESC);
        return;
    }
    if (point == PollPoint::Getch || now - window.last_input_us >= IDLE_AFTER_US) {
        if (SDL_WaitEventTimeout(&event, IDLE_WAIT_MS)) {
            handle(&event);
        }
    }
}

static int window_close() {
    if (window.texture) {
        SDL_DestroyTexture(window.texture);
    }
    SDL_DestroyRenderer(window.renderer);
    SDL_DestroyWindow(window.window);
    SDL_Quit();
    window = {};
    return 1;
}

const Host host_window = {"window", window_open, window_poll, window_close};
