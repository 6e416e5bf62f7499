// Horizontal runs: their split into bytes of 8 pixels and the row buffer through which a
// run is written a whole plane row at a time.
#include "vga/driver.h"

#include <cassert>

// The run's pixels in its first byte are lead, those in its last byte trail, when those
// bytes hold pixels outside the run too; the keep masks are the bits of those pixels, whose
// colours must survive. A run within one byte is all lead, with both masks in keep_left.
void span_split(int32_t x1, int32_t x2, int32_t* lead, int32_t* middle, int32_t* trail,
                uint8_t* keep_left, uint8_t* keep_right) {
    *lead = -x1 & 7;
    *trail = ((x2 & 7) + 1) & 7;
    *middle = (x2 - x1 + 1) - *lead - *trail;
    *keep_left = *lead != 0 ? static_cast<uint8_t>(0xFF << *lead) : 0x00;
    *keep_right = *trail != 0 ? static_cast<uint8_t>(0xFF >> *trail) : 0x00;
    if ((x1 ^ x2) <= 7) {
        *keep_left |= *keep_right;
        *lead = x2 - x1 + 1;
        *middle = 0;
        *trail = 0;
    }
}

void row_buffer_open(RowBuffer* buffer, uint16_t selector, int32_t x1, int32_t x2) {
    assert(0 <= x1 && x1 <= x2 && x2 < SCREEN_WIDTH); // the plane rows hold one screen row
    graphics_write(GRAPHICS_MODE, WRITE_MODE_0);
    graphics_write(GRAPHICS_BIT_MASK, 0xFF);
    int32_t lead = 0;
    int32_t middle = 0;
    int32_t trail = 0;
    span_split(x1, x2, &lead, &middle, &trail, &buffer->keep_left, &buffer->keep_right);
    buffer->selector = selector;
    buffer->x1 = x1;
    buffer->lead_bytes = lead != 0 ? 1 : 0;
    buffer->middle_bytes = static_cast<uint32_t>(middle) / 8;
    buffer->trail_bytes = trail != 0 ? 1 : 0;
}

void row_buffer_begin(RowBuffer* buffer, int32_t y) {
    buffer->offset = video_offset(buffer->x1, y);
    const uint32_t last = buffer->lead_bytes + buffer->middle_bytes;
    for (uint32_t p = 0; p < PLANES; ++p) {
        graphics_write(GRAPHICS_READ_MAP_SELECT, static_cast<uint8_t>(p));
        if (buffer->lead_bytes) {
            buffer->kept_left[p] =
                dos::far_read8(buffer->selector, buffer->offset) & buffer->keep_left;
        }
        if (buffer->trail_bytes) {
            buffer->kept_right[p] =
                dos::far_read8(buffer->selector, buffer->offset + last) & buffer->keep_right;
        }
    }
    buffer->bit = static_cast<uint8_t>(0x80 >> (buffer->x1 & 7));
    buffer->byte = 0;
    buffer->gathered = 0;
}

// A run that ends inside a byte leaves that byte's pixels gathered but not yet stored.
void row_buffer_write(RowBuffer* buffer) {
    if (buffer->bit != 0x80) {
        row_buffer_store_byte(buffer);
    }
    const uint32_t last = buffer->lead_bytes + buffer->middle_bytes;
    const uint32_t count = last + buffer->trail_bytes;
    for (uint32_t p = 0; p < PLANES; ++p) {
        if (buffer->lead_bytes) {
            buffer->planes[p][0] |= buffer->kept_left[p];
        }
        if (buffer->trail_bytes) {
            buffer->planes[p][last] |= buffer->kept_right[p];
        }
        sequencer_write(SEQUENCER_MAP_MASK, static_cast<uint8_t>(1 << p));
        dos::far_write_string(buffer->selector, buffer->offset, buffer->planes[p].data(), count);
    }
}

void row_buffer_close() {
    sequencer_write(SEQUENCER_MAP_MASK, ALL_PLANES);
}

void draw_hline(Screen* screen, int32_t x, int32_t y, int32_t length, Colour colour) {
    if (x + length - 1 < 0 || x >= screen->width || y < 0 || y >= screen->height || length == 0) {
        return;
    }
    if (x < 0) {
        length += x;
        x = 0;
    }
    if (x + length > screen->width) {
        length = screen->width - x;
    }
    RunColour run{};
    run_colour_init(&run, colour);
    RowBuffer buffer;
    row_buffer_open(&buffer, screen->video_selector, x, x + length - 1);
    row_buffer_begin(&buffer, y);
    const RowLanes lanes = run_colour_row(&run, y);
    const int32_t end = x + length;
    int32_t px = x;
    for (; px < end && (px & 7) != 0; ++px) {
        row_buffer_put_lanes(&buffer, lanes[px & 3]);
    }
    const uint32_t whole_byte = row_lanes_byte(lanes);
    for (; px + 8 <= end; px += 8) {
        row_buffer_put_byte(&buffer, whole_byte);
    }
    for (; px < end; ++px) {
        row_buffer_put_lanes(&buffer, lanes[px & 3]);
    }
    row_buffer_write(&buffer);
    row_buffer_close();
}
