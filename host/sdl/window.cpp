// The window host: the adapter's picture in an SDL window at twice its size, the keyboard
// and mouse of the window as steps.
#include "host/host.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

constexpr int SCALE = 2;

struct Window {
    SDL_Window* window;
    SDL_Renderer* renderer;
    SDL_Texture* texture;
    int texture_width;
    int texture_height;
    int32_t mouse_x; // the last pixel the mouse was moved to
    int32_t mouse_y;
    // What one event holds beyond its first step: a button whose press or release came
    // with a move, the rest of a text input.
    SDL_MouseButtonEvent pending_button;
    uint32_t button_pending;
    char pending_text[SDL_TEXTINPUTEVENT_TEXT_SIZE];
    size_t text_at;
};

static Window window;

// Redraws the window from the texture, which holds the last frame.
static void show() {
    SDL_RenderClear(window.renderer);
    if (window.texture) {
        SDL_RenderCopy(window.renderer, window.texture, nullptr, nullptr);
    }
    SDL_RenderPresent(window.renderer);
}

static void window_present(const Picture* frame) {
    if (frame->width <= 0 || frame->height <= 0) {
        return;
    }
    if (!window.texture || frame->width != window.texture_width ||
        frame->height != window.texture_height) {
        if (window.texture) {
            SDL_DestroyTexture(window.texture);
        }
        window.texture =
            SDL_CreateTexture(window.renderer, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING,
                              frame->width, frame->height);
        window.texture_width = frame->width;
        window.texture_height = frame->height;
        SDL_SetWindowSize(window.window, frame->width * SCALE, frame->height * SCALE);
    }
    if (window.texture) {
        SDL_UpdateTexture(window.texture, nullptr, frame->rgb, frame->width * 3);
    }
    show();
    // The programs draw their own pointer in graphics mode.
    SDL_ShowCursor(pc_in_text_mode() ? SDL_ENABLE : SDL_DISABLE);
}

// The window's keys that are no text, by the names of the keyboard's keys. Printable
// characters come as text input, in the layout the user has.
struct NamedSdlKey {
    SDL_Keycode sdl_key;
    const char* name;
};

static const NamedSdlKey named_sdl_keys[] = {
    {SDLK_ESCAPE, "esc"},
    {SDLK_RETURN, "enter"},
    {SDLK_KP_ENTER, "enter"},
    {SDLK_TAB, "tab"},
    {SDLK_BACKSPACE, "backspace"},
    {SDLK_UP, "up"},
    {SDLK_DOWN, "down"},
    {SDLK_LEFT, "left"},
    {SDLK_RIGHT, "right"},
    {SDLK_HOME, "home"},
    {SDLK_END, "end"},
    {SDLK_PAGEUP, "pgup"},
    {SDLK_PAGEDOWN, "pgdn"},
    {SDLK_INSERT, "insert"},
    {SDLK_DELETE, "delete"},
    {SDLK_F1, "f1"},
    {SDLK_F2, "f2"},
    {SDLK_F3, "f3"},
    {SDLK_F4, "f4"},
    {SDLK_F5, "f5"},
    {SDLK_F6, "f6"},
    {SDLK_F7, "f7"},
    {SDLK_F8, "f8"},
    {SDLK_F9, "f9"},
    {SDLK_F10, "f10"},
};

static int key_down(const SDL_Keysym* key, HostStep* step) {
    if (key->sym == SDLK_F12) {
        *step = {};
        step->kind = StepKind::Screenshot;
        return 1;
    }
    for (const NamedSdlKey& named : named_sdl_keys) {
        if (key->sym == named.sdl_key) {
            return host_key_step(named.name, step);
        }
    }
    if ((key->mod & KMOD_CTRL) && key->sym >= SDLK_a && key->sym <= SDLK_z) {
        *step = host_char_step(static_cast<uint8_t>(key->sym - SDLK_a + 1));
        return 1;
    }
    return 0;
}

// The next printable character of the pending text input.
static int next_text(HostStep* step) {
    while (window.pending_text[window.text_at]) {
        const char c = window.pending_text[window.text_at++];
        if (c >= 32 && c < 127) {
            *step = host_char_step(static_cast<uint8_t>(c));
            return 1;
        }
    }
    return 0;
}

static int mouse_to(int32_t window_x, int32_t window_y, HostStep* step) {
    const int32_t x = window_x / SCALE;
    const int32_t y = window_y / SCALE;
    if (x == window.mouse_x && y == window.mouse_y) {
        return 0;
    }
    window.mouse_x = x;
    window.mouse_y = y;
    *step = {};
    step->kind = StepKind::Move;
    step->x = x;
    step->y = y;
    return 1;
}

static int button_step(const SDL_MouseButtonEvent* button, HostStep* step) {
    const int down = button->type == SDL_MOUSEBUTTONDOWN;
    *step = {};
    switch (button->button) {
    case SDL_BUTTON_LEFT:
        step->kind = down ? StepKind::Down : StepKind::Up;
        return 1;
    case SDL_BUTTON_RIGHT:
        step->kind = down ? StepKind::RightDown : StepKind::RightUp;
        return 1;
    default:
        return 0;
    }
}

// One window event as a step; 0 for an event that makes none. A press or release away
// from where the pointer is moves it there first, and the button follows as a step of its
// own; a text input gives a step a character.
static int translate(const SDL_Event* event, HostStep* step) {
    switch (event->type) {
    case SDL_QUIT:
        *step = {};
        step->kind = StepKind::Quit;
        return 1;
    case SDL_KEYDOWN:
        return key_down(&event->key.keysym, step);
    case SDL_TEXTINPUT:
        std::memcpy(window.pending_text, event->text.text, sizeof window.pending_text);
        window.pending_text[sizeof window.pending_text - 1] = '\0';
        window.text_at = 0;
        return next_text(step);
    case SDL_MOUSEMOTION:
        return mouse_to(event->motion.x, event->motion.y, step);
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (mouse_to(event->button.x, event->button.y, step)) {
            window.pending_button = event->button;
            window.button_pending = 1;
            return 1;
        }
        return button_step(&event->button, step);
    case SDL_WINDOWEVENT:
        if (event->window.event == SDL_WINDOWEVENT_EXPOSED) {
            show();
        }
        return 0;
    default:
        return 0;
    }
}

static int window_next_step(HostStep* step) {
    if (window.button_pending) {
        window.button_pending = 0;
        if (button_step(&window.pending_button, step)) {
            return 1;
        }
    }
    if (next_text(step)) {
        return 1;
    }
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (translate(&event, step)) {
            return 1;
        }
    }
    return 0;
}

static void window_wait(uint64_t timeout_us) {
    SDL_WaitEventTimeout(nullptr, static_cast<int>((timeout_us + 999) / 1000));
}

static int window_open(const HostOptions* options, int* exit_code) {
    window = {};
    *exit_code = EXIT_NO_DISPLAY;
    const int quiet = options->kind == HostKind::Default;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        if (!quiet) {
            std::fprintf(stderr, "%s: no window: %s\n", options->program, SDL_GetError());
        }
        return 0;
    }
    const Picture* frame = host_frame_render();
    window.window =
        SDL_CreateWindow(options->program, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         frame->width * SCALE, frame->height * SCALE, 0);
    if (window.window) {
        window.renderer = SDL_CreateRenderer(window.window, -1, 0);
    }
    if (!window.renderer) {
        if (!quiet) {
            std::fprintf(stderr, "%s: no window: %s\n", options->program, SDL_GetError());
        }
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
    return 1;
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

const Host host_window = {"window",    window_open,    window_next_step,
                          window_wait, window_present, window_close};
