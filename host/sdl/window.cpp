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
    Size picture;   // the size of the picture in the texture
    uint32_t shown; // the window is sized and shown, which it is from the first frame on
    // The pointer as the program has it: its buttons are those whose press went to it.
    HostPointer pointer;
    uint32_t cursor_shown;
    int32_t title_scale; // the scale the title names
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
// asked for, centred. A scale too large for the display is said and that largest taken
// instead: a window larger than the screen cannot be seen whole nor moved into view.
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
    const int32_t largest =
        letterbox_largest_scale(&view, {usable.w - left - right, usable.h - top - bottom});
    const auto asked = static_cast<int32_t>(window.options->scale);
    if (asked > largest) {
        host_message("%s: --scale %d is larger than the display; the window opens at %dx, the "
                     "largest that fits",
                     window.options->program, static_cast<int>(asked), static_cast<int>(largest));
    }
    const Size size = letterbox_window_size(&view, asked == 0 || asked > largest ? largest : asked);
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

// The printable characters of a text input, a step each.
static void text_steps(const char* text, HostSteps* steps) {
    for (size_t at = 0; at < SDL_TEXTINPUTEVENT_TEXT_SIZE && text[at]; ++at) {
        const char c = text[at];
        if (c >= 32 && c < 127) {
            const HostStep step = host_char_step(static_cast<uint8_t>(c));
            host_steps_add(steps, &step);
        }
    }
}

// The picture pixel under the window point, or over a bar the nearest pixel of the
// picture's edge. 1 when the point is on the picture.
static int picture_pixel(int32_t x, int32_t y, int32_t* pixel_x, int32_t* pixel_y) {
    const WindowView view = current_view();
    const int on_picture = letterbox_pixel(&view, x, y, pixel_x, pixel_y);
    update_cursor(&view);
    return on_picture;
}

static void motion_event(const SDL_MouseMotionEvent* motion, HostSteps* steps) {
    int32_t x = 0;
    int32_t y = 0;
    picture_pixel(motion->x, motion->y, &x, &y);
    host_pointer_steps(&window.pointer, x, y, window.pointer.buttons, steps);
}

// A press on the picture goes to the program, a press on a bar does nothing; a release
// goes where its press went. Either takes the pointer where it happened first.
static void button_event(const SDL_MouseButtonEvent* button, HostSteps* steps) {
    const uint32_t bit = button->button == SDL_BUTTON_LEFT    ? POINTER_LEFT
                         : button->button == SDL_BUTTON_RIGHT ? POINTER_RIGHT
                                                              : 0;
    if (!window.shown || !bit) {
        return;
    }
    int32_t x = 0;
    int32_t y = 0;
    const int on_picture = picture_pixel(button->x, button->y, &x, &y);
    uint32_t buttons = window.pointer.buttons;
    if (button->type == SDL_MOUSEBUTTONUP) {
        buttons &= ~bit;
    } else if (on_picture) {
        buttons |= bit;
    }
    host_pointer_steps(&window.pointer, x, y, buttons, steps);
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

// The steps of one window event, if it makes any.
static void translate(SDL_Event* event, HostSteps* steps) {
    HostStep step = {};
    switch (event->type) {
    case SDL_QUIT:
        step.kind = StepKind::Quit;
        host_steps_add(steps, &step);
        break;
    case SDL_KEYDOWN:
        if (key_down(&event->key, &step)) {
            host_steps_add(steps, &step);
        }
        break;
    case SDL_TEXTINPUT:
        text_steps(event->text.text, steps);
        break;
    case SDL_MOUSEMOTION:
        skip_to_last_motion(event);
        if (window.shown) {
            motion_event(&event->motion, steps);
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        button_event(&event->button, steps);
        break;
    case SDL_WINDOWEVENT:
        if (window.shown && (event->window.event == SDL_WINDOWEVENT_EXPOSED ||
                             event->window.event == SDL_WINDOWEVENT_SIZE_CHANGED)) {
            draw();
        }
        break;
    default:
        break;
    }
}

static int window_next_input(HostSteps* steps) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        translate(&event, steps);
        if (steps->count > 0) {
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

// Why SDL found no display: the displays the environment names, as SDL's own words name
// only its driver; SDL's words when SDL_VIDEODRIVER chose.
static const char* unanswered_displays() {
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (asked && asked[0]) {
        return SDL_GetError();
    }
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    static char text[512];
    if (x11 && x11[0] && wayland && wayland[0]) {
        std::snprintf(text, sizeof text, "cannot open display \"%s\" nor \"%s\"", x11, wayland);
    } else {
        std::snprintf(text, sizeof text, "cannot open display \"%s\"",
                      x11 && x11[0] ? x11 : wayland);
    }
    return text;
}

static int refuse(const HostOptions* options, const char* why, const char* detail) {
    // The default host falls back to the terminal without a word.
    if (options->host) {
        host_message("%s: %s%s", options->program, why, detail);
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
        return refuse(options, "no display for a window: ", unanswered_displays());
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

const Host host_window = {"window",    window_open,    window_next_input,
                          window_wait, window_present, window_close};
