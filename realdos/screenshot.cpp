// Screenshots read back from the adapter: the planes through the graphics controller's
// read map, the colours through the attribute controller and the DAC, and in text mode the
// glyphs from plane 2; written as an 8-bit RGB PNG in stored deflate blocks.
#include "realdos/realdos.h"

#include <cstring>

constexpr uint16_t ATTRIBUTE_PORT = 0x3C0;
constexpr uint16_t ATTRIBUTE_READ_PORT = 0x3C1;
constexpr uint16_t SEQUENCER_PORT = 0x3C4;
constexpr uint16_t PEL_MASK_PORT = 0x3C6;
constexpr uint16_t DAC_READ_INDEX_PORT = 0x3C7;
constexpr uint16_t DAC_DATA_PORT = 0x3C9;
constexpr uint16_t GRAPHICS_PORT = 0x3CE;
constexpr uint16_t CRTC_PORT = 0x3D4;
constexpr uint16_t INPUT_STATUS_PORT = 0x3DA;
constexpr uint8_t PALETTE_ADDRESS_SOURCE = 0x20;

constexpr uint8_t AC_MODE_CONTROL = 0x10;
constexpr uint8_t AC_COLOUR_PLANE_ENABLE = 0x12;
constexpr uint8_t AC_COLOUR_SELECT = 0x14;
constexpr uint8_t SEQ_CLOCKING_MODE = 0x01;
constexpr uint8_t SEQ_CHARACTER_MAP = 0x03;
constexpr uint8_t SEQ_MEMORY_MODE = 0x04;
constexpr uint8_t GC_READ_MAP = 0x04;
constexpr uint8_t GC_MODE = 0x05;
constexpr uint8_t GC_MISCELLANEOUS = 0x06;
constexpr uint8_t CRTC_MAX_SCAN_LINE = 0x09;

constexpr int GRAPHICS_WIDTH = 640;
constexpr int GRAPHICS_HEIGHT = 480;
// The widest picture: text in 9-dot cells, whatever the cell height (the picture is cut at
// GRAPHICS_HEIGHT rows).
constexpr int MAX_WIDTH = TEXT_COLUMNS * 9;
constexpr uint32_t ROW_BYTES = 80;
constexpr uint32_t PLANE_BYTES = ROW_BYTES * GRAPHICS_HEIGHT;
constexpr uint32_t GLYPH_BYTES = 32;
constexpr uint32_t FONT_BYTES = 8 * 8192;

static uint8_t read_register(uint16_t port, uint8_t index) {
    dos::port_out8(port, index);
    return dos::port_in8(port + 1);
}

static void write_register(uint16_t port, uint8_t index, uint8_t value) {
    dos::port_out8(port, index);
    dos::port_out8(port + 1, value);
}

// Leaves the palette with the display, as the program keeps it between its own accesses.
static uint8_t read_attribute(uint8_t index) {
    static_cast<void>(dos::port_in8(INPUT_STATUS_PORT));
    dos::port_out8(ATTRIBUTE_PORT, index | PALETTE_ADDRESS_SOURCE);
    const uint8_t value = dos::port_in8(ATTRIBUTE_READ_PORT);
    static_cast<void>(dos::port_in8(INPUT_STATUS_PORT));
    return value;
}

struct Rgb {
    uint8_t red, green, blue;
};

// A 6-bit DAC component on an 8-bit scale: 0 -> 00h, 21 -> 55h, 42 -> AAh, 63 -> FFh.
static uint8_t scale(uint8_t component) {
    return static_cast<uint8_t>((component << 2) | (component >> 4));
}

// The colours of pixel values 0..15: the palette register, widened by the colour select,
// through the PEL mask to the DAC.
static void read_colours(Rgb colours[16]) {
    const uint8_t mode = read_attribute(AC_MODE_CONTROL);
    const uint8_t plane_enable = read_attribute(AC_COLOUR_PLANE_ENABLE);
    const uint8_t select = read_attribute(AC_COLOUR_SELECT);
    const uint8_t mask = dos::port_in8(PEL_MASK_PORT);
    for (uint8_t pixel = 0; pixel < 16; ++pixel) {
        const uint8_t palette = read_attribute(pixel & plane_enable & 0x0F);
        uint8_t index = palette & 0x3F;
        if (mode & 0x80) {
            index = static_cast<uint8_t>((palette & 0x0F) | ((select & 0x03) << 4));
        }
        index = static_cast<uint8_t>((index | ((select & 0x0C) << 4)) & mask);
        dos::port_out8(DAC_READ_INDEX_PORT, index);
        const uint8_t red = dos::port_in8(DAC_DATA_PORT);
        const uint8_t green = dos::port_in8(DAC_DATA_PORT);
        const uint8_t blue = dos::port_in8(DAC_DATA_PORT);
        colours[pixel] = {scale(red), scale(green), scale(blue)};
    }
}

// The four planes, or in text mode the font's plane 2, read by the graphics controller's
// read map, with the registers that select it given back after.
static void read_planes(uint8_t* planes, uint32_t plane_bytes, uint32_t first, uint32_t count) {
    const uint8_t read_map = read_register(GRAPHICS_PORT, GC_READ_MAP);
    const uint8_t mode = read_register(GRAPHICS_PORT, GC_MODE);
    const uint8_t miscellaneous = read_register(GRAPHICS_PORT, GC_MISCELLANEOUS);
    const uint8_t memory_mode = read_register(SEQUENCER_PORT, SEQ_MEMORY_MODE);
    // Planes side by side at A0000h: odd/even off, read mode 0.
    write_register(SEQUENCER_PORT, SEQ_MEMORY_MODE, static_cast<uint8_t>(memory_mode | 0x04));
    write_register(GRAPHICS_PORT, GC_MODE, static_cast<uint8_t>(mode & ~0x18));
    write_register(GRAPHICS_PORT, GC_MISCELLANEOUS,
                   static_cast<uint8_t>((miscellaneous & 0x01) | 0x04));
    static const uint16_t video = realdos_selector(VIDEO_SEGMENT);
    for (uint32_t plane = first; plane < first + count; ++plane) {
        write_register(GRAPHICS_PORT, GC_READ_MAP, static_cast<uint8_t>(plane));
        realdos_far_read(video, 0, planes + (plane - first) * plane_bytes, plane_bytes);
    }
    write_register(GRAPHICS_PORT, GC_READ_MAP, read_map);
    write_register(GRAPHICS_PORT, GC_MODE, mode);
    write_register(GRAPHICS_PORT, GC_MISCELLANEOUS, miscellaneous);
    write_register(SEQUENCER_PORT, SEQ_MEMORY_MODE, memory_mode);
}

struct Picture {
    int width;
    int height;
    uint8_t rgb[MAX_WIDTH * GRAPHICS_HEIGHT * 3];
};

static void put(Picture* picture, int x, int y, const Rgb& rgb) {
    uint8_t* p = &picture->rgb[(y * picture->width + x) * 3];
    p[0] = rgb.red;
    p[1] = rgb.green;
    p[2] = rgb.blue;
}

// Pixel (x, y) is bit 7 - x mod 8 of byte y * 80 + x / 8, plane p giving bit p of its value.
static void read_graphics(Picture* picture, const Rgb colours[16]) {
    static uint8_t planes[4 * PLANE_BYTES];
    read_planes(planes, PLANE_BYTES, 0, 4);
    picture->width = GRAPHICS_WIDTH;
    picture->height = GRAPHICS_HEIGHT;
    for (int y = 0; y < GRAPHICS_HEIGHT; ++y) {
        for (int x = 0; x < GRAPHICS_WIDTH; ++x) {
            const uint32_t offset =
                static_cast<uint32_t>(y) * ROW_BYTES + static_cast<uint32_t>(x) / 8;
            const int bit = 7 - x % 8;
            uint8_t value = 0;
            for (uint32_t plane = 0; plane < 4; ++plane) {
                value = static_cast<uint8_t>(
                    value | ((planes[plane * PLANE_BYTES + offset] >> bit) & 1) << plane);
            }
            put(picture, x, y, colours[value]);
        }
    }
}

// Character generator blocks 0-3 lie 16 KB apart in plane 2, and blocks 4-7 8 KB above them;
// a cell's block comes from map A (bits 5, 3-2) when its attribute has bit 3, else map B.
static uint32_t font_base(uint8_t character_map, uint8_t attribute) {
    const uint32_t block = attribute & 0x08
                               ? ((character_map >> 2) & 3) | ((character_map >> 3) & 4)
                               : (character_map & 3) | ((character_map >> 2) & 4);
    return ((block & 3) << 14) | ((block & 4) << 11);
}

// Each cell's glyph rows from plane 2; a ninth column is background except for characters
// C0h-DFh under line graphics, which repeat the eighth; blinking characters are shown
// visible.
static void read_text(Picture* picture, const Rgb colours[16]) {
    static uint8_t font[FONT_BYTES];
    read_planes(font, FONT_BYTES, 2, 1);
    uint8_t cells[TEXT_COLUMNS * TEXT_ROWS * 2];
    static const uint16_t text = realdos_selector(TEXT_SEGMENT);
    realdos_far_read(text, 0, cells, sizeof cells);
    const int cell_width = read_register(SEQUENCER_PORT, SEQ_CLOCKING_MODE) & 0x01 ? 8 : 9;
    const int cell_height = (read_register(CRTC_PORT, CRTC_MAX_SCAN_LINE) & 0x1F) + 1;
    const uint8_t character_map = read_register(SEQUENCER_PORT, SEQ_CHARACTER_MAP);
    const uint8_t mode = read_attribute(AC_MODE_CONTROL);
    picture->width = TEXT_COLUMNS * cell_width;
    picture->height =
        TEXT_ROWS * cell_height < GRAPHICS_HEIGHT ? TEXT_ROWS * cell_height : GRAPHICS_HEIGHT;
    for (int row = 0; row * cell_height < picture->height; ++row) {
        for (int column = 0; column < TEXT_COLUMNS; ++column) {
            const uint8_t character = cells[(row * TEXT_COLUMNS + column) * 2];
            const uint8_t attribute = cells[(row * TEXT_COLUMNS + column) * 2 + 1];
            const uint8_t foreground = attribute & 0x0F;
            const uint8_t background = (attribute >> 4) & (mode & 0x08 ? 0x07 : 0x0F);
            const uint32_t glyph = font_base(character_map, attribute) + character * GLYPH_BYTES;
            const uint32_t repeat = (mode & 0x04) && character >= 0xC0 && character <= 0xDF;
            for (int line = 0; line < cell_height && row * cell_height + line < picture->height;
                 ++line) {
                const uint8_t bits = font[(glyph + static_cast<uint32_t>(line)) % FONT_BYTES];
                for (int dot = 0; dot < cell_width; ++dot) {
                    const uint32_t on = dot < 8 ? (bits >> (7 - dot)) & 1 : repeat && (bits & 1);
                    put(picture, column * cell_width + dot, row * cell_height + line,
                        colours[on ? foreground : background]);
                }
            }
        }
    }
}

// The PNG: chunks with their CRC, the image data as a zlib stream of stored blocks with its
// Adler-32.
constexpr uint32_t STORED_BLOCK_BYTES = 65535;

struct PngWriter {
    DosOutput* output;
    uint32_t crc;
    uint32_t adler_a;
    uint32_t adler_b;
    uint32_t stream_bytes; // the image data, filter bytes included
    uint32_t streamed;
    uint32_t block_left;
};

static uint32_t crc_table[256];

static void make_crc_table() {
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) {
            c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        }
        crc_table[n] = c;
    }
}

static void write_bytes(PngWriter* png, const uint8_t* bytes, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        png->crc = crc_table[(png->crc ^ bytes[i]) & 0xFF] ^ (png->crc >> 8);
    }
    output_write(png->output, bytes, count);
}

static void write_word(PngWriter* png, uint32_t value) {
    const uint8_t bytes[4] = {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                              static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    write_bytes(png, bytes, 4);
}

static void chunk_begin(PngWriter* png, uint32_t length, const char type[4]) {
    write_word(png, length);
    png->crc = 0xFFFFFFFF;
    write_bytes(png, reinterpret_cast<const uint8_t*>(type), 4);
}

static void chunk_end(PngWriter* png) {
    write_word(png, png->crc ^ 0xFFFFFFFF);
}

// Image data: into the Adler-32 and the stream, a stored block's header before each 65535
// bytes.
static void write_stream(PngWriter* png, const uint8_t* bytes, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        png->adler_a = (png->adler_a + bytes[i]) % 65521;
        png->adler_b = (png->adler_b + png->adler_a) % 65521;
    }
    while (count > 0) {
        if (png->block_left == 0) {
            const uint32_t rest = png->stream_bytes - png->streamed;
            const uint32_t size = rest < STORED_BLOCK_BYTES ? rest : STORED_BLOCK_BYTES;
            const uint8_t header[5] = {static_cast<uint8_t>(size == rest),
                                       static_cast<uint8_t>(size), static_cast<uint8_t>(size >> 8),
                                       static_cast<uint8_t>(~size),
                                       static_cast<uint8_t>(~size >> 8)};
            write_bytes(png, header, sizeof header);
            png->block_left = size;
        }
        const uint32_t piece = count < png->block_left ? count : png->block_left;
        write_bytes(png, bytes, piece);
        bytes += piece;
        count -= piece;
        png->block_left -= piece;
        png->streamed += piece;
    }
}

static void write_png(DosOutput* output, const Picture* picture) {
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (!crc_table[1]) {
        make_crc_table();
    }
    output_write(output, signature, sizeof signature);
    const uint32_t row_bytes = static_cast<uint32_t>(picture->width) * 3;
    PngWriter png = {};
    png.output = output;
    png.adler_a = 1;
    png.stream_bytes = static_cast<uint32_t>(picture->height) * (row_bytes + 1);
    chunk_begin(&png, 13, "IHDR");
    write_word(&png, static_cast<uint32_t>(picture->width));
    write_word(&png, static_cast<uint32_t>(picture->height));
    const uint8_t format[5] = {8, 2, 0, 0, 0}; // 8-bit RGB, deflate, no filter, no interlace
    write_bytes(&png, format, sizeof format);
    chunk_end(&png);

    const uint32_t blocks = (png.stream_bytes + STORED_BLOCK_BYTES - 1) / STORED_BLOCK_BYTES;
    chunk_begin(&png, 2 + png.stream_bytes + 5 * blocks + 4, "IDAT");
    const uint8_t zlib_header[2] = {0x78, 0x01};
    write_bytes(&png, zlib_header, sizeof zlib_header);
    for (int y = 0; y < picture->height; ++y) {
        const uint8_t filter = 0;
        write_stream(&png, &filter, 1);
        write_stream(&png, &picture->rgb[static_cast<uint32_t>(y) * row_bytes], row_bytes);
    }
    write_word(&png, png.adler_b << 16 | png.adler_a);
    chunk_end(&png);
    chunk_begin(&png, 0, "IEND");
    chunk_end(&png);
}

int screenshot_write(const char* path) {
    static Picture picture;
    Rgb colours[16];
    read_colours(colours);
    if (read_attribute(AC_MODE_CONTROL) & 0x01) {
        read_graphics(&picture, colours);
    } else {
        read_text(&picture, colours);
    }
    DosOutput output;
    if (!output_open(&output, path)) {
        return 0;
    }
    write_png(&output, &picture);
    return output_commit(&output);
}
