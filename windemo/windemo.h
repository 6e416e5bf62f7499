// The desktop demo: its picture and the loader that reads it, the widgets it builds its
// scene from (colour box, text label, picture view), the scene itself and the main loop.
// Coordinates are screen pixels, origin top-left, rectangles inclusive on both corners.
#pragma once

#include <array>
#include <cstdint>

// --- Picture ---

constexpr uint32_t PICTURE_WIDTH = 1024;
constexpr uint32_t PICTURE_HEIGHT = 768;
constexpr uint32_t PICTURE_DEPTH = 24;
constexpr uint32_t PICTURE_ROW_BYTES = PICTURE_WIDTH * 3;
constexpr uint32_t PICTURE_BYTES = PICTURE_ROW_BYTES * PICTURE_HEIGHT; // 2,359,296
constexpr uint32_t BMP_HEADER_BYTES = 54; // file header 14, info header 40

// Top-down rows of 1024 pixels, blue, green, red bytes each (0x00RRGGBB read as a
// little-endian word). All zero, a black picture, until load_bmp fills it.
extern std::array<uint8_t, PICTURE_BYTES> picture;

// Reads a 1024x768 uncompressed 24-bit bottom-up bitmap into picture, turning its rows
// top-down. A file that cannot be opened leaves picture as it was; one that opens is
// trusted, its header skipped unread, and a short one fills as many rows as it holds.
void load_bmp(const char* file_name);
