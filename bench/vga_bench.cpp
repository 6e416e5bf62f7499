// The display driver's heavy primitives on the emulated adapter: time per call, and beside
// it the bus traffic per call, which is what the operation costs on the real adapter.
#include "bench/bus_report.h"
#include "pc/pc.h"
#include "vga/vga.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

Screen screen;

void open_screen() {
    static const int32_t geometry[3] = {640, 480, 4};
    pc_reset();
    std::memset(&screen, 0, sizeof screen);
    screen_open(&screen, geometry);
    pc_counters_clear();
}

void report_calls(benchmark::State& state) {
    report_bus(state, pc_counters(), static_cast<double>(state.iterations()));
}

// What writing every byte of an area's rows once in each plane costs, with no read: the
// least the driver's way of writing rows can do.
void report_minimum(benchmark::State& state, uint32_t rows, uint32_t row_bytes) {
    state.counters["minimum_video_writes"] = static_cast<double>(rows * row_bytes * 4);
}

// Solid: an exact palette colour, one index; dithered: an index per pixel.
void fill_full_screen(benchmark::State& state, Colour colour) {
    open_screen();
    for (auto _ : state) {
        fill_rect(&screen, 0, 0, 639, 479, 1, colour);
    }
    report_calls(state);
    report_minimum(state, 480, 80);
}
BENCHMARK_CAPTURE(fill_full_screen, solid, 0x0000FF);
BENCHMARK_CAPTURE(fill_full_screen, dithered, 0xC08040);

// A rectangle whose edges fall inside bytes: runs for the middle, columns for the edges.
void fill_unaligned(benchmark::State& state) {
    open_screen();
    for (auto _ : state) {
        fill_rect(&screen, 3, 5, 636, 474, 1, 0xC08040);
    }
    report_calls(state);
}
BENCHMARK(fill_unaligned);

// One full screen row of text: 80 characters over a clip 640 by 16.
void text_row(benchmark::State& state, Colour background) {
    open_screen();
    char text[80];
    for (int i = 0; i < 80; ++i) {
        text[i] = static_cast<char>(0x20 + i);
    }
    for (auto _ : state) {
        draw_text(&screen, 0, 100, 639, 115, 0, 100, 639, 115, text, 80, background, 0xFFFFFF,
                  font8x16);
    }
    report_calls(state);
    report_minimum(state, 16, 80);
}
BENCHMARK_CAPTURE(text_row, solid, 0x000080);
BENCHMARK_CAPTURE(text_row, dithered, 0x404040);

// A 24-bit picture of noise, so that every pixel dithers on its own.
std::vector<uint8_t> noise_picture(uint32_t width, uint32_t height) {
    std::vector<uint8_t> picture(width * height * 3);
    for (size_t i = 0; i < picture.size(); ++i) {
        picture[i] = static_cast<uint8_t>(i * 2654435761u >> 24);
    }
    return picture;
}

// A 300 by 200 area of a 24-bit picture, at a byte boundary (x = 8) and off one (13).
void blit_300x200(benchmark::State& state) {
    open_screen();
    const std::vector<uint8_t> picture = noise_picture(300, 200);
    const auto x = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        blit_image(&screen, x, 100, picture.data(), 24, 300, 200, 0, 0, 299, 199);
    }
    report_calls(state);
}
BENCHMARK(blit_300x200)->Arg(8)->Arg(13);

void blit_full_screen(benchmark::State& state) {
    open_screen();
    const std::vector<uint8_t> picture = noise_picture(640, 480);
    for (auto _ : state) {
        blit_image(&screen, 0, 0, picture.data(), 24, 640, 480, 0, 0, 639, 479);
    }
    report_calls(state);
    report_minimum(state, 480, 80);
}
BENCHMARK(blit_full_screen);

// The single-pixel path, as the pointer rows use it.
void put_pixel_row(benchmark::State& state) {
    open_screen();
    for (auto _ : state) {
        for (int32_t x = 0; x < 640; ++x) {
            put_pixel(&screen, x, 240, 0xC08040);
        }
    }
    report_calls(state);
}
BENCHMARK(put_pixel_row);

} // namespace
