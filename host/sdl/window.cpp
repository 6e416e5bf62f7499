// The window host: the adapter's picture in a resizable SDL window at a whole-number
// scale with black bars around it, and the window's keyboard and mouse as steps.
#include "host/host.h"
#include "host/sdl/sdl.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

struct Window {
    const HostOptions* options;
    SDL_Window* window;
    SDL_Renderer* renderer;
    SDL_Texture* texture;
    Size picture;    // the size of the picture in the texture
    uint32_t shown;  // the window is sized and shown, which it is from the first frame on
    int32_t mouse_x; // the picture pixel the pointer was last moved to
    int32_t mouse_y;
    uint32_t buttons; // SDL's masks of the buttons whose press went to the program
    uint32_t cursor_shown;
    int32_t title_scale; // the scale the title names
    // What one event holds beyond its first step: a button whose press or release came
    // with a move, the rest of a text input.
    SDL_MouseButtonEvent pending_button;
    uint32_t button_pending;
    char pending_text[SDL_TEXTINPUTEVENT_TEXT_SIZE];
    size_t text_at;
};

static Window window;

static WindowView current_view() {
    WindowView view = {};
    SDL_GetWindowSize(window.window, &view.window.width, &view.window.height);
    SDL_GetRendererOutputSize(window.renderer, &view.drawable.width, &view.drawable.height);
    view.picture = window.picture;
    return view;
}

// The programs draw their own pointer in graphics mode: there the host's cursor is hidden
// over the picture. It shows over the bars, and in text mode.
static void update_cursor(const WindowView* view) {
    int x = 0;
    int y = 0;
    SDL_GetMouseState(&x, &y);
    int32_t pixel_x = 0;
    int32_t pixel_y = 0;
    const uint32_t shown = pc_in_text_mode() || !letterbox_pixel(view, x, y, &pixel_x, &pixel_y);
    if (shown != window.cursor_shown) {
        SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
        window.cursor_shown = shown;
    }
}

static void name_scale(int32_t scale) {
    if (scale == window.title_scale) {
        return;
    }
    char title[256];
    std::snprintf(title, sizeof title, "%s - %dx", window.options->program,
                  static_cast<int>(scale));
    SDL_SetWindowTitle(window.window, title);
    window.title_scale = scale;
}

// Draws the last frame into the letterbox, the rest black.
static void draw() {
    const WindowView view = current_view();
    const Letterbox box = letterbox_place(&view);
    SDL_SetRenderDrawColor(window.renderer, 0, 0, 0, SDL_ALPHA_OPAQUE);
    SDL_RenderClear(window.renderer);
    const SDL_Rect place = {box.x, box.y, box.width, box.height};
    SDL_RenderCopy(window.renderer, window.texture, nullptr, &place);
    views_draw(window.renderer, &place, host_monotonic_us());
    SDL_RenderPresent(window.renderer);
    name_scale(box.scale);
    update_cursor(&view);
}

// The window appears with the program's first frame, at the largest whole multiple of its
// picture that fits the display's usable area less the window's borders, or at the scale
// asked for, centred.
static void show_window() {
    const int found = SDL_GetWindowDisplayIndex(window.window);
    const int display = found > 0 ? found : 0;
    SDL_Rect usable = {0, 0, WINDOW_MINIMUM.width, WINDOW_MINIMUM.height};
    SDL_GetDisplayUsableBounds(display, &usable);
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
    if (SDL_GetWindowBordersSize(window.window, &top, &left, &bottom, &right) != 0) {
        top = left = bottom = right = 0;
    }
    const WindowView view = current_view();
    const Size size = letterbox_window_size(&view, static_cast<int32_t>(window.options->scale),
                                            {usable.w - left - right, usable.h - top - bottom});
    SDL_SetWindowSize(window.window, size.width, size.height);
    const int centred = static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(display));
    SDL_SetWindowPosition(window.window, centred, centred);
    if (window.options->fullscreen) {
        SDL_SetWindowFullscreen(window.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    SDL_ShowWindow(window.window);
    window.shown = 1;
}

static void window_present(const Picture* frame) {
    if (frame->width <= 0 || frame->height <= 0) {
        return;
    }
    if (!window.texture || frame->width != window.picture.width ||
        frame->height != window.picture.height) {
        if (window.texture) {
            SDL_DestroyTexture(window.texture);
        }
        window.texture =
            SDL_CreateTexture(window.renderer, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING,
                              frame->width, frame->height);
        window.picture = {frame->width, frame->height};
    }
    if (!window.texture) {
        return;
    }
    SDL_UpdateTexture(window.texture, nullptr, frame->rgb, frame->width * 3);
    views_frame(frame, host_monotonic_us());
    if (!window.shown) {
        show_window();
    }
    draw();
}

// Desktop fullscreen: the window covers the display, and the picture keeps its whole
// scale and bars. The redraw follows the window's change of size.
static void toggle_fullscreen() {
    const uint32_t full = SDL_GetWindowFlags(window.window) & SDL_WINDOW_FULLSCREEN;
    SDL_SetWindowFullscreen(window.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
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
};

// The host's own keys act here and never reach the program: F9 and F10 switch the views,
// Alt+Enter and F11 fullscreen, F12 is a screenshot, which the session writes. Held down,
// they act once.
static int key_down(const SDL_KeyboardEvent* key, HostStep* step) {
    const SDL_Keycode sym = key->keysym.sym;
    const int enter = sym == SDLK_RETURN || sym == SDLK_KP_ENTER;
    if (sym == SDLK_F11 || (enter && (key->keysym.mod & KMOD_ALT))) {
        if (!key->repeat) {
            toggle_fullscreen();
        }
        return 0;
    }
    if (sym == SDLK_F12) {
        *step = {};
        step->kind = StepKind::Screenshot;
        return !key->repeat;
    }
    if (views_key(sym, key->repeat)) {
        if (window.shown) {
            draw();
        }
        return 0;
    }
    for (const NamedSdlKey& named : named_sdl_keys) {
        if (sym == named.sdl_key) {
            return host_key_step(named.name, step);
        }
    }
    if ((key->keysym.mod & KMOD_CTRL) && sym >= SDLK_a && sym <= SDLK_z) {
        *step = host_char_step(static_cast<uint8_t>(sym - SDLK_a + 1));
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

// Moves the emulated pointer to the picture pixel under the window point, or over a bar to
// the nearest pixel of the picture's edge; 0 when it is there already. *on_picture: the
// point is on the picture.
static int mouse_to(int32_t x, int32_t y, int* on_picture, HostStep* step) {
    const WindowView view = current_view();
    int32_t pixel_x = 0;
    int32_t pixel_y = 0;
    *on_picture = letterbox_pixel(&view, x, y, &pixel_x, &pixel_y);
    update_cursor(&view);
    if (pixel_x == window.mouse_x && pixel_y == window.mouse_y) {
        return 0;
    }
    window.mouse_x = pixel_x;
    window.mouse_y = pixel_y;
    *step = {};
    step->kind = StepKind::Move;
    step->x = pixel_x;
    step->y = pixel_y;
    return 1;
}

static int button_step(const SDL_MouseButtonEvent* button, HostStep* step) {
    const int down = button->type == SDL_MOUSEBUTTONDOWN;
    *step = {};
    step->kind = button->button == SDL_BUTTON_LEFT
                     ? (down ? StepKind::Down : StepKind::Up)
                     : (down ? StepKind::RightDown : StepKind::RightUp);
    return 1;
}

// A press on the picture goes to the program, a press on a bar does nothing; a release
// goes where its press went. A press or release away from where the pointer is moves it
// there first, and the button follows as a step of its own.
static int button_event(const SDL_MouseButtonEvent* button, HostStep* step) {
    if (!window.shown ||
        (button->button != SDL_BUTTON_LEFT && button->button != SDL_BUTTON_RIGHT)) {
        return 0;
    }
    const uint32_t mask = SDL_BUTTON(button->button);
    const int down = button->type == SDL_MOUSEBUTTONDOWN;
    int on_picture = 0;
    const int moved = mouse_to(button->x, button->y, &on_picture, step);
    const int passed_on = down ? on_picture : (window.buttons & mask) != 0;
    if (!passed_on) {
        return moved;
    }
    window.buttons = down ? window.buttons | mask : window.buttons & ~mask;
    if (!moved) {
        return button_step(button, step);
    }
    window.pending_button = *button;
    window.button_pending = 1;
    return 1;
}

// Of a run of motions waiting in the queue only the last counts, so that the program gets
// the pointer where it is now in one move however fast the mouse reports; any other event
// ends the run.
static void skip_to_last_motion(SDL_Event* event) {
    SDL_Event next;
    while (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 &&
           next.type == SDL_MOUSEMOTION) {
        SDL_PeepEvents(event, 1, SDL_GETEVENT, SDL_MOUSEMOTION, SDL_MOUSEMOTION);
    }
}

// One window event as a step; 0 for an event that makes none. A text input gives a step a
// character.
static int translate(SDL_Event* event, HostStep* step) {
    int on_picture = 0;
    switch (event->type) {
    case SDL_QUIT:
        *step = {};
        step->kind = StepKind::Quit;
        return 1;
    case SDL_KEYDOWN:
        return key_down(&event->key, step);
    case SDL_TEXTINPUT:
        std::memcpy(window.pending_text, event->text.text, sizeof window.pending_text);
        window.pending_text[sizeof window.pending_text - 1] = '\0';
        window.text_at = 0;
        return next_text(step);
    case SDL_MOUSEMOTION:
        skip_to_last_motion(event);
        return window.shown && mouse_to(event->motion.x, event->motion.y, &on_picture, step);
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        return button_event(&event->button, step);
    case SDL_WINDOWEVENT:
        if (window.shown && (event->window.event == SDL_WINDOWEVENT_EXPOSED ||
                             event->window.event == SDL_WINDOWEVENT_SIZE_CHANGED)) {
            draw();
        }
        return 0;
    default:
        return 0;
    }
}

static int window_next_step(HostStep* step) {
    if (window.button_pending) {
        window.button_pending = 0;
        return button_step(&window.pending_button, step);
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
    timeout_us = views_wait_us(timeout_us, host_monotonic_us());
    SDL_WaitEventTimeout(nullptr, static_cast<int>((timeout_us + 999) / 1000));
    if (window.shown && views_redraw_due(host_monotonic_us())) {
        draw();
    }
}

// The drivers to try: those of the displays the environment names, unless SDL_VIDEODRIVER
// chooses. Null when no display is named. SDL left to itself would fall back to drivers
// that show nothing and "open" a window no one sees; it gets those only when they are
// asked for, as tests do.
static const char* video_drivers() {
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (asked && asked[0]) {
        return asked;
    }
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const int x11_named = x11 && x11[0];
    const int wayland_named = wayland && wayland[0];
    if (x11_named && wayland_named) {
        return "x11,wayland";
    }
    return x11_named ? "x11" : wayland_named ? "wayland" : nullptr;
}

static int refuse(const HostOptions* options, const char* why, const char* detail) {
    // The default host falls back to the terminal without a word.
    if (options->host) {
        std::fprintf(stderr, "%s: %s%s\n", options->program, why, detail);
    }
    if (window.window) {
        SDL_DestroyWindow(window.window);
    }
    SDL_Quit();
    window = {};
    return 0;
}

static int window_open(const HostOptions* options, int* exit_code) {
    window = {};
    window.options = options;
    *exit_code = EXIT_NO_DISPLAY;
    // The picture is small and scaled by whole numbers: drawn in software into the window's
    // own memory it is exact, and the window opens in milliseconds where a GL context takes
    // a tenth of a second. SDL_RENDER_DRIVER and SDL_FRAMEBUFFER_ACCELERATION choose otherwise.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    const char* drivers = video_drivers();
    if (!drivers) {
        return refuse(options,
                      "no display for a window: ", "DISPLAY and WAYLAND_DISPLAY are not set");
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        return refuse(options, "no display for a window: ", SDL_GetError());
    }
    window.window = SDL_CreateWindow(
        options->program, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, WINDOW_MINIMUM.width,
        WINDOW_MINIMUM.height, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window.window) {
        window.renderer = SDL_CreateRenderer(window.window, -1, 0);
    }
    if (!window.renderer) {
        return refuse(options, "no window: ", SDL_GetError());
    }
    SDL_SetWindowMinimumSize(window.window, WINDOW_MINIMUM.width, WINDOW_MINIMUM.height);
    SDL_StartTextInput();
    views_open(options);
    window.mouse_x = -1;
    window.mouse_y = -1;
    window.cursor_shown = 1;
    return 1;
}

static int window_close() {
    views_close();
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
