// The picture views' part of the picture, dithered once into plane bytes for each way a
// view can lie on the screen, so that a view painted again, or moved, copies bytes instead
// of dithering every pixel again.
#include "windemo/windemo.h"

#include <cstring>

/*
 * Every view shows the same part of the picture, from (PICTURE_VIEW_X, PICTURE_VIEW_Y) on.
 * What a view's pixels look like on the screen depends on where the view stands only
 * through its left edge's column mod 8, which places the pixels in their bytes and, mod 4,
 * picks their thresholds, and its top edge's row mod 4, which picks the thresholds' row:
 * 32 phases. For each phase and row of the cached part, the planes hold that row as
 * dither_planes stores it from column x mod 8 on, byte 0 holding the view's first pixels;
 * a row is dithered the first time a fragment of a view in that phase needs it, whole.
 *
 * The cached part is the size of the demo's largest view, 300 x 200 pixels: 39 bytes a
 * plane row, 156 a row, 31,200 a phase, 998,400 for all 32, with 6,400 bytes of row flags.
 * A fragment reaching beyond it is blitted from the picture as it stands.
 */
constexpr int32_t CACHED_WIDTH = 300;
constexpr int32_t CACHED_HEIGHT = 200;
constexpr uint32_t PHASES = 32;
constexpr uint32_t PLANE_BYTES = (7 + CACHED_WIDTH - 1) / 8 + 1;
constexpr uint32_t ROW_BYTES = 4 * PLANE_BYTES;

struct ViewPhase {
    std::array<std::array<uint8_t, ROW_BYTES>, CACHED_HEIGHT> rows;
    std::array<uint8_t, CACHED_HEIGHT> ready; // 1: the row is dithered
};

static std::array<ViewPhase, PHASES> view_phases;

void view_planes_clear() {
    for (ViewPhase& phase : view_phases) {
        std::memset(phase.ready.data(), 0, phase.ready.size());
    }
}

int view_planes_paint(Screen* screen, const Rect* view, const Rect* fragment) {
    if (fragment->x2 - view->x1 >= CACHED_WIDTH || fragment->y2 - view->y1 >= CACHED_HEIGHT) {
        return 0;
    }
    // Cut to the screen as blit_image cuts its destination.
    const Rect whole_screen = {0, 0, screen->width - 1, screen->height - 1};
    Rect cut;
    if (!rect_intersect(fragment, &whole_screen, &cut)) {
        return 1;
    }
    const int32_t column = view->x1 & 7;
    const int32_t row = view->y1 & 3;
    ViewPhase& phase = view_phases[static_cast<uint32_t>(row * 8 + column)];
    for (int32_t r = cut.y1 - view->y1; r <= cut.y2 - view->y1; ++r) {
        if (phase.ready[r] == 0) {
            const uint8_t* pixels =
                pixel_address(picture.data() + (PICTURE_VIEW_Y + r) * PICTURE_ROW_BYTES,
                              PICTURE_DEPTH, PICTURE_VIEW_X);
            dither_planes(pixels, PICTURE_DEPTH, column, column + CACHED_WIDTH - 1, row + r,
                          phase.rows[r].data(), PLANE_BYTES);
            phase.ready[r] = 1;
        }
    }
    // Byte 0 of a row is the screen byte of the view's left edge.
    const uint32_t byte = static_cast<uint32_t>((cut.x1 >> 3) - (view->x1 >> 3));
    blit_planes(screen, cut.x1, cut.y1, cut.x2, cut.y2, phase.rows[cut.y1 - view->y1].data() + byte,
                PLANE_BYTES, ROW_BYTES);
    return 1;
}
