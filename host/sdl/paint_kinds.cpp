// The kinds of drawing told apart from the video writes of graphics mode 12h, with the
// adapter's registers and the bus counters at each write.
#include "host/sdl/sdl.h"

#include <algorithm>
#include <bit>

/*
 * The display driver writes video memory in two ways, and each leaves its marks on the bus.
 *
 * Through the row buffer: write mode 0, bit mask FFh, one plane in the map mask; a row's
 * bytes ascending in plane 0, then the same bytes in planes 1, 2 and 3, with one port output
 * (the map mask) between the planes. The next row of the same operation follows after five
 * port outputs (four read map selects for its edge reads, and the map mask); a new operation
 * sets the mode and the bit mask too, which makes at least seven. A rectangle fill writes one
 * row per operation, of whole bytes, and reads nothing first; text and pictures write row
 * after row and read back the edge bytes they share with pixels outside. Their colours tell
 * the rest, taken from the pixels between the edges and the edge pixels that changed (the
 * others may be ones the row kept): an operation of one row that read nothing and has one
 * palette index at each position mod 4 (one colour, solid or dithered) is a fill; one of at
 * most 16 rows (a line of glyphs) with at most two indices at each position mod 4 (glyphs
 * and background, each solid or dithered) is text; anything else is a picture.
 *
 * A byte at a time through the latches: write mode 2, one bit in the bit mask. A single
 * pixel sets the bit mask before its write; a vertical run sets it once for its column, so
 * its later pixels follow with no port output between, one row down. Fills draw their ragged
 * edge columns so: a vertical run is a fill, and so are single pixels that go on from the end
 * of a filled row, or leftwards (a fill's left columns are drawn right to left). The pointer
 * is drawn pixel by pixel, left to right along each of its rows: single pixels that follow
 * one another rightwards are the pointer. A lone pixel, or any other step, is a pixel or a
 * line. Any other write (other modes, several planes or bits at once) counts as a pixel.
 *
 * The marks cannot tell everything: a row of text without glyph pixels, or a flat piece of a
 * picture, has one colour like a fill; a short piece of a picture may have two indices at
 * each position like text; a vertical line looks like a fill's edge, and a one-pixel row of
 * the pointer like a lone pixel. The pixels themselves are always exact. A row operation's
 * kind is known only at its end, and a run's only at its second pixel: their pixels are
 * painted with a provisional kind and retagged then, which is always before a frame shows
 * them.
 */

static constexpr uint32_t ROW_BYTES = 80;
static constexpr uint32_t PICTURE_BYTES = CLASSIFIER_PLANE_BYTES;
static constexpr uint64_t NEXT_ROW_PORT_WRITES = 5;
static constexpr uint32_t PLANES = 4;
static constexpr uint32_t TEXT_LINE_ROWS = 16; // the driver draws one line of 8x16 glyphs

static int32_t row_of(uint32_t offset) {
    return static_cast<int32_t>(offset / ROW_BYTES);
}

static int32_t first_x_of(uint32_t offset) {
    return static_cast<int32_t>(offset % ROW_BYTES * 8);
}

static void paint_byte(Flash* flash, uint32_t offset, uint8_t pixels, uint32_t planes,
                       PaintKind kind) {
    if (planes == 0) {
        return;
    }
    for (int32_t i = 0; i < 8; ++i) {
        if (pixels & (0x80 >> i)) {
            flash_paint(flash, first_x_of(offset) + i, row_of(offset), planes, kind);
        }
    }
}

static uint32_t index_at(const std::array<uint8_t, PLANES>& bytes, int32_t bit) {
    uint32_t index = 0;
    for (uint32_t p = 0; p < PLANES; ++p) {
        index |= static_cast<uint32_t>(bytes[p] >> bit & 1) << p;
    }
    return index;
}

static std::array<uint8_t, PLANES> plane_bytes(uint32_t offset) {
    std::array<uint8_t, PLANES> bytes{};
    for (uint32_t p = 0; p < PLANES; ++p) {
        bytes[p] = pc_plane_byte(static_cast<int>(p), offset);
    }
    return bytes;
}

static void note_planes(PaintClassifier* classifier, uint32_t offset) {
    const std::array<uint8_t, PLANES> bytes = plane_bytes(offset);
    for (uint32_t p = 0; p < PLANES; ++p) {
        classifier->planes[p][offset] = bytes[p];
    }
}

// The row's pixels into its operation's indices: all pixels of the bytes between its edges,
// and those of a read edge byte that changed (the rest it may have kept).
static void end_row(PaintClassifier* classifier) {
    RowWrite& row = classifier->row;
    if (!row.active) {
        return;
    }
    row.active = 0;
    RowOperation& operation = classifier->operation;
    operation.y2 = row.y;
    operation.byte2 = std::max(operation.byte2, row.byte2);
    operation.edge_reads |= row.edge_reads;
    ++operation.rows;
    const uint32_t last = std::max(row.byte2, row.last_byte);
    for (uint32_t byte = row.byte1; byte <= last; ++byte) {
        const uint32_t offset = static_cast<uint32_t>(row.y) * ROW_BYTES + byte;
        const std::array<uint8_t, PLANES> now = plane_bytes(offset);
        std::array<uint8_t, PLANES> before{};
        for (uint32_t p = 0; p < PLANES; ++p) {
            before[p] = classifier->planes[p][offset];
        }
        const int edge = row.edge_reads && (byte == row.byte1 || byte == last);
        for (int32_t i = 0; i < 8; ++i) {
            const uint32_t index = index_at(now, 7 - i);
            if (edge && index == index_at(before, 7 - i)) {
                continue;
            }
            const int32_t x = first_x_of(offset) + i;
            operation.phase_indices[static_cast<uint32_t>((row.y & 3) * 4 + (x & 3))] |=
                static_cast<uint16_t>(1u << index);
        }
        note_planes(classifier, offset);
    }
}

static PaintKind operation_kind(const RowOperation& operation) {
    int most = 0;
    for (uint16_t indices : operation.phase_indices) {
        most = std::max(most, std::popcount(indices));
    }
    if (operation.rows == 1 && !operation.edge_reads && most <= 1) {
        return PaintKind::Fill;
    }
    const int text = operation.rows <= TEXT_LINE_ROWS && most >= 1 && most <= 2;
    return text ? PaintKind::Text : PaintKind::Picture;
}

static void end_operation(PaintClassifier* classifier, Flash* flash) {
    end_row(classifier);
    RowOperation& operation = classifier->operation;
    if (!operation.active) {
        return;
    }
    const PaintKind kind = operation_kind(operation);
    const auto x1 = static_cast<int32_t>(operation.byte1 * 8);
    const auto x2 = static_cast<int32_t>(operation.byte2 * 8 + 7);
    flash_retag(flash, x1, operation.y1, x2, operation.y2, kind);
    classifier->fill_valid = kind == PaintKind::Fill && operation.rows == 1;
    classifier->fill_y = operation.y1;
    classifier->fill_x1 = x1;
    classifier->fill_x2 = x2;
    operation = {};
}

static void row_buffer_write(PaintClassifier* classifier, Flash* flash, uint32_t offset,
                             uint8_t map_mask, uint64_t port_writes, uint64_t video_reads) {
    const auto plane = static_cast<uint32_t>(std::countr_zero(map_mask));
    const int32_t y = row_of(offset);
    const uint32_t byte = offset % ROW_BYTES;
    RowWrite& row = classifier->row;
    const int same_row = row.active && y == row.y;
    if (same_row && port_writes == 0 && plane == row.plane && byte == row.last_byte + 1) {
        row.last_byte = byte;
        if (plane == 0) {
            row.byte2 = byte;
        }
    } else if (same_row && port_writes == 1 && plane == row.plane + 1 && byte == row.byte1) {
        row.plane = plane;
        row.last_byte = byte;
    } else {
        end_row(classifier);
        const RowOperation& operation = classifier->operation;
        const int goes_on = operation.active && plane == 0 && port_writes <= NEXT_ROW_PORT_WRITES &&
                            y == operation.y2 + 1 && byte == operation.byte1;
        if (!goes_on) {
            end_operation(classifier, flash);
            classifier->operation = {1, y, y, byte, byte, 0, 0, {}};
        }
        row = {1, y, byte, byte, plane, byte, video_reads != 0 ? 1u : 0u};
    }
    classifier->pixel_valid = 0;
    paint_byte(flash, offset, 0xFF, map_mask, PaintKind::Picture);
}

static void pixel_write(PaintClassifier* classifier, Flash* flash, uint32_t offset,
                        const WriteRegisters& registers, uint64_t port_writes) {
    end_operation(classifier, flash);
    const int32_t y = row_of(offset);
    const int32_t x = first_x_of(offset) + std::countl_zero(registers.bit_mask);
    PaintClassifier& c = *classifier;
    const int after_pixel = c.pixel_valid && y == c.pixel_y;
    PaintKind kind = PaintKind::Pixel;
    if (c.pixel_valid && port_writes == 0 && registers.bit_mask == c.last_bit_mask &&
        offset == c.last_offset + ROW_BYTES) {
        kind = PaintKind::Fill;
    } else if (after_pixel && x == c.pixel_x - 1) {
        kind = PaintKind::Fill;
    } else if (after_pixel && x == c.pixel_x + 1) {
        kind = c.pixel_kind == PaintKind::Fill ? PaintKind::Fill : PaintKind::Pointer;
    } else if (c.fill_valid && y == c.fill_y && (x == c.fill_x1 - 1 || x == c.fill_x2 + 1)) {
        kind = PaintKind::Fill;
    }
    if (kind != PaintKind::Pixel && c.pixel_valid) {
        flash_retag(flash, c.pixel_x, c.pixel_y, c.pixel_x, c.pixel_y, kind);
    }
    if (kind == PaintKind::Fill && c.fill_valid && y == c.fill_y) {
        c.fill_x1 = std::min(c.fill_x1, x);
        c.fill_x2 = std::max(c.fill_x2, x);
    } else {
        c.fill_valid = 0;
    }
    c.pixel_valid = 1;
    c.pixel_x = x;
    c.pixel_y = y;
    c.pixel_kind = kind;
    if (registers.map_mask != 0) {
        flash_paint(flash, x, y, registers.map_mask, kind);
    }
    note_planes(classifier, offset);
}

void classifier_start(PaintClassifier* classifier) {
    classifier->counters = pc_counters();
    classifier->pixel_valid = 0;
    classifier->fill_valid = 0;
    classifier->operation = {};
    classifier->row = {};
    for (uint32_t offset = 0; offset < PICTURE_BYTES; ++offset) {
        note_planes(classifier, offset);
    }
}

void classifier_write(PaintClassifier* classifier, Flash* flash, uint32_t offset) {
    const BusCounters now = pc_counters();
    const WriteRegisters registers = pc_write_registers();
    const uint64_t port_writes = now.port_writes - classifier->counters.port_writes;
    const uint64_t video_reads = now.video_reads - classifier->counters.video_reads;
    classifier->counters = now;
    if (offset >= PICTURE_BYTES) {
        classifier_frame(classifier, flash);
    } else if (registers.write_mode == 0 && registers.bit_mask == 0xFF &&
               std::has_single_bit(registers.map_mask)) {
        row_buffer_write(classifier, flash, offset, registers.map_mask, port_writes, video_reads);
    } else if (registers.write_mode == 2 && std::has_single_bit(registers.bit_mask)) {
        pixel_write(classifier, flash, offset, registers, port_writes);
    } else {
        classifier_frame(classifier, flash);
        paint_byte(flash, offset, registers.write_mode == 1 ? 0xFF : registers.bit_mask,
                   registers.map_mask, PaintKind::Pixel);
        note_planes(classifier, offset);
    }
    classifier->last_offset = offset;
    classifier->last_bit_mask = registers.bit_mask;
}

void classifier_frame(PaintClassifier* classifier, Flash* flash) {
    end_operation(classifier, flash);
    classifier->pixel_valid = 0;
    classifier->fill_valid = 0;
}
