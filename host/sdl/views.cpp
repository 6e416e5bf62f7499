// The views over the window's frame: which of them are on, the observer of the bus that
// feeds them, and the texture they are drawn in, blended over the frame at the window's scale.
#include "host/sdl/sdl.h"

#include <algorithm>
#include <cstring>

// The fading flash is redrawn this often while the machine shows no new frame.
constexpr uint64_t REDRAW_US = 16667;
// Text mode 3 holds its cells at B8000h, a character byte and an attribute byte each.
constexpr uint32_t TEXT_WINDOW_OFFSET = 0x18000;

struct Views {
    uint32_t flash_on;
    uint32_t panel_on;
    uint32_t watching;  // the bus observer is installed
    uint32_t text_mode; // the mode the flash's pixels were written in
    int32_t width;      // the last frame's size
    int32_t height;
    int32_t cell_width; // a text cell's pixels, from the last picture of text mode
    int32_t cell_height;
    Panel panel;
    SDL_Texture* texture;
    int32_t texture_width;
    int32_t texture_height;
    uint64_t drawn_us;
    uint32_t drawn_tints; // the last draw showed tints
};

static Views views;
// Records of their own, too large to be reset by assignment.
static Flash flash;
static PaintClassifier classifier;

static void note_text_cells(const Picture* picture) {
    views.cell_width = picture->width / TEXT_COLUMNS;
    views.cell_height = picture->height / TEXT_ROWS;
}

// Also when the mode has changed, before the first frame of the new one: a text mode's
// cells are then measured on its picture.
static void restart_flash() {
    flash_clear(&flash);
    classifier_start(&classifier);
    views.text_mode = pc_in_text_mode() != 0 ? 1 : 0;
    if (views.text_mode) {
        note_text_cells(host_frame_render());
    }
}

// A write to a text cell reaches all of the cell's pixels.
static void text_write(uint32_t offset) {
    if (offset < TEXT_WINDOW_OFFSET) {
        return;
    }
    const uint32_t cell = (offset - TEXT_WINDOW_OFFSET) / 2;
    if (cell >= TEXT_COLUMNS * TEXT_ROWS) {
        return;
    }
    const auto x1 = static_cast<int32_t>(cell % TEXT_COLUMNS) * views.cell_width;
    const auto y1 = static_cast<int32_t>(cell / TEXT_COLUMNS) * views.cell_height;
    const uint32_t plane = (offset & 1) ? 2 : 1; // attribute bytes in plane 1, characters in 0
    for (int32_t y = y1; y < y1 + views.cell_height; ++y) {
        for (int32_t x = x1; x < x1 + views.cell_width; ++x) {
            flash_paint(&flash, x, y, plane, PaintKind::Text);
        }
    }
}

static void observe(void*, uint32_t offset, uint8_t) {
    if ((pc_in_text_mode() != 0 ? 1u : 0u) != views.text_mode) {
        restart_flash();
    }
    if (views.text_mode) {
        text_write(offset);
    } else {
        classifier_write(&classifier, &flash, offset);
    }
}

// The bus is watched while a view is on; the flash starts afresh whenever watching starts.
static void watch() {
    const uint32_t watching = views.flash_on || views.panel_on;
    if (watching && !views.watching) {
        restart_flash();
    }
    views.watching = watching;
    pc_observe_video_writes(watching ? observe : nullptr, nullptr);
}

void views_open(const HostOptions* options) {
    views = {};
    views.flash_on = options->flash != 0;
    views.panel_on = options->bus_panel != 0;
    panel_start(&views.panel, host_monotonic_us());
    watch();
}

int views_key(SDL_Keycode key, uint32_t repeat) {
    if (key != SDLK_F9 && key != SDLK_F10) {
        return 0;
    }
    if (!repeat) {
        uint32_t& on = key == SDLK_F9 ? views.flash_on : views.panel_on;
        on ^= 1;
        watch();
    }
    return 1;
}

void views_frame(const Picture* frame, uint64_t now_us) {
    views.width = frame->width;
    views.height = frame->height;
    if (pc_in_text_mode()) {
        note_text_cells(frame);
    }
    classifier_frame(&classifier, &flash);
    panel_frame(&views.panel, flash_frame(&flash, now_us), now_us);
}

// The texture holds the views at the frame's size, so that the renderer scales them as it
// scales the frame; it is transparent wherever they show nothing.
static int texture_fits(SDL_Renderer* renderer) {
    if (views.texture && views.texture_width == views.width &&
        views.texture_height == views.height) {
        return 1;
    }
    if (views.texture) {
        SDL_DestroyTexture(views.texture);
    }
    views.texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                      SDL_TEXTUREACCESS_STREAMING, views.width, views.height);
    views.texture_width = views.width;
    views.texture_height = views.height;
    return views.texture && SDL_SetTextureBlendMode(views.texture, SDL_BLENDMODE_BLEND) == 0;
}

void views_draw(SDL_Renderer* renderer, const SDL_Rect* destination, uint64_t now_us) {
    const uint32_t tints = views.flash_on && flash_live(&flash, now_us);
    views.drawn_us = now_us;
    views.drawn_tints = tints;
    if ((!tints && !views.panel_on) || views.width <= 0 || !texture_fits(renderer)) {
        return;
    }
    void* pixels = nullptr;
    int pitch_bytes = 0;
    if (SDL_LockTexture(views.texture, nullptr, &pixels, &pitch_bytes) != 0) {
        return;
    }
    auto* argb = static_cast<uint32_t*>(pixels);
    const int32_t pitch = pitch_bytes / 4;
    for (int32_t y = 0; y < views.height; ++y) {
        std::memset(argb + y * pitch, 0, static_cast<size_t>(views.width) * 4);
    }
    if (tints) {
        flash_draw(&flash, now_us, argb, views.width, views.height, pitch);
    }
    if (views.panel_on) {
        panel_draw(&views.panel, argb, views.width, views.height, pitch);
    }
    SDL_UnlockTexture(views.texture);
    SDL_RenderCopy(renderer, views.texture, nullptr, destination);
}

uint64_t views_wait_us(uint64_t timeout_us, uint64_t now_us) {
    if (!views.drawn_tints) {
        return timeout_us;
    }
    const uint64_t due_us = views.drawn_us + REDRAW_US;
    return std::min(timeout_us, due_us > now_us ? due_us - now_us : 0);
}

int views_redraw_due(uint64_t now_us) {
    return views.drawn_tints && now_us - views.drawn_us >= REDRAW_US;
}

PanelFigures views_figures() {
    return views.panel.figures;
}

void views_close() {
    if (views.texture) {
        SDL_DestroyTexture(views.texture);
    }
    pc_observe_video_writes(nullptr, nullptr);
    views = {};
}
