// The paint flash's memory: which pixels each batch of video writes reached, how often and
// with what kind of drawing, and the fading tints that it paints over the frame.
#include "host/sdl/sdl.h"

#include <algorithm>
#include <cassert>
#include <cstring>

// Fill orange, picture sky blue, text pink, pixels and lines lime, the pointer red.
const std::array<uint32_t, PAINT_KINDS> paint_kind_colours = {0xFFA020, 0x40C8FF, 0xFF40C8,
                                                              0xA0FF40, 0xFF3030};

// The tint's opacity when fresh, by the writes that reached the pixel in its frame: a pixel
// written once shows the picture through, one written again and again covers it.
static constexpr std::array<uint32_t, 4> FRESH_ALPHA = {115, 166, 204, 230};

void flash_clear(Flash* flash) {
    std::memset(flash->pixels.data(), 0, sizeof flash->pixels);
    flash->batch = 1;
    flash->fresh_count = 0;
    flash->live_x1 = 1;
    flash->live_x2 = 0;
    flash->live_until_us = 0;
}

static uint32_t index_of(int32_t x, int32_t y) {
    return static_cast<uint32_t>(y) * MAX_PICTURE_WIDTH + static_cast<uint32_t>(x);
}

static int on_picture(int32_t x, int32_t y) {
    return x >= 0 && x < MAX_PICTURE_WIDTH && y >= 0 && y < MAX_PICTURE_HEIGHT;
}

void flash_paint(Flash* flash, int32_t x, int32_t y, uint32_t planes, PaintKind kind) {
    assert(planes != 0); // the strength of a tint counts writes that reached a plane
    if (!on_picture(x, y)) {
        return;
    }
    const uint32_t i = index_of(x, y);
    FlashPixel& pixel = flash->pixels[i];
    if (pixel.batch != flash->batch) {
        pixel.batch = flash->batch;
        pixel.plane_writes = {};
        flash->fresh[flash->fresh_count++] = i;
    }
    for (uint32_t p = 0; p < pixel.plane_writes.size(); ++p) {
        if ((planes >> p & 1) && pixel.plane_writes[p] < UINT8_MAX) {
            ++pixel.plane_writes[p];
        }
    }
    pixel.kind = kind;
}

void flash_retag(Flash* flash, int32_t x1, int32_t y1, int32_t x2, int32_t y2, PaintKind kind) {
    for (int32_t y = std::max(y1, 0); y <= y2 && y < MAX_PICTURE_HEIGHT; ++y) {
        for (int32_t x = std::max(x1, 0); x <= x2 && x < MAX_PICTURE_WIDTH; ++x) {
            FlashPixel& pixel = flash->pixels[index_of(x, y)];
            if (pixel.batch == flash->batch) {
                pixel.kind = kind;
            }
        }
    }
}

uint32_t flash_frame(Flash* flash, uint64_t now_us) {
    const uint32_t count = flash->fresh_count;
    if (count == 0) {
        return 0;
    }
    if (now_us >= flash->live_until_us) {
        flash->live_x1 = MAX_PICTURE_WIDTH;
        flash->live_y1 = MAX_PICTURE_HEIGHT;
        flash->live_x2 = -1;
        flash->live_y2 = -1;
    }
    for (uint32_t k = 0; k < count; ++k) {
        const uint32_t i = flash->fresh[k];
        flash->pixels[i].shown_us = now_us;
        const auto x = static_cast<int32_t>(i % MAX_PICTURE_WIDTH);
        const auto y = static_cast<int32_t>(i / MAX_PICTURE_WIDTH);
        flash->live_x1 = std::min(flash->live_x1, x);
        flash->live_y1 = std::min(flash->live_y1, y);
        flash->live_x2 = std::max(flash->live_x2, x);
        flash->live_y2 = std::max(flash->live_y2, y);
    }
    flash->fresh_count = 0;
    ++flash->batch;
    flash->live_until_us = now_us + FLASH_FADE_US;
    return count;
}

int flash_live(const Flash* flash, uint64_t now_us) {
    return flash->live_x1 <= flash->live_x2 && now_us < flash->live_until_us;
}

static uint32_t most_plane_writes(const FlashPixel& pixel) {
    return *std::max_element(pixel.plane_writes.begin(), pixel.plane_writes.end());
}

uint32_t flash_writes(const Flash* flash, int32_t x, int32_t y, PaintKind* kind) {
    if (!on_picture(x, y)) {
        return 0;
    }
    const FlashPixel& pixel = flash->pixels[index_of(x, y)];
    if (pixel.batch != flash->batch) {
        return 0;
    }
    *kind = pixel.kind;
    return most_plane_writes(pixel);
}

// Pixels of the batch still being written are left out: no frame has shown them yet.
void flash_draw(const Flash* flash, uint64_t now_us, uint32_t* argb, int32_t width, int32_t height,
                int32_t pitch) {
    if (!flash_live(flash, now_us)) {
        return;
    }
    const int32_t x2 = std::min(flash->live_x2, width - 1);
    const int32_t y2 = std::min(flash->live_y2, height - 1);
    for (int32_t y = flash->live_y1; y <= y2; ++y) {
        for (int32_t x = flash->live_x1; x <= x2; ++x) {
            const FlashPixel& pixel = flash->pixels[index_of(x, y)];
            if (pixel.batch == 0 || pixel.batch == flash->batch ||
                now_us - pixel.shown_us >= FLASH_FADE_US) {
                continue;
            }
            const uint32_t writes = std::min<uint32_t>(most_plane_writes(pixel), 4);
            const uint64_t left_us = FLASH_FADE_US - (now_us - pixel.shown_us);
            const auto alpha =
                static_cast<uint32_t>(FRESH_ALPHA[writes - 1] * left_us / FLASH_FADE_US);
            argb[y * pitch + x] =
                alpha << 24 | paint_kind_colours[static_cast<uint32_t>(pixel.kind)];
        }
    }
}
