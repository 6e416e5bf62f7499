// The bus: the one way to every port and every byte of memory, where each operation is
// counted and traced before it reaches the unit that decodes it. Also the port doors of
// dos/, and the machine's conventional memory.
#include "pc/machine.h"

#include <array>

static constexpr uint16_t VGA_PORT_FIRST = 0x3B0;
static constexpr uint16_t VGA_PORT_LAST = 0x3DF;
static constexpr uint32_t VIDEO_FIRST = 0xA0000; // the adapter's window, up to BFFFFh
static constexpr uint32_t VIDEO_END = 0xC0000;
static constexpr uint32_t CONVENTIONAL_BYTES = 0xA0000; // RAM below the video window
static constexpr uint8_t UNDRIVEN = 0xFF;               // what a read nobody answers finds

static FILE* trace_file;
static BusCounters counters;
static VideoWriteObserver video_observer;
static void* video_observer_context;
// Non-zero while the trace or the observer is on: the one test a video write makes for both.
static uint32_t video_writes_watched;
static std::array<uint8_t, CONVENTIONAL_BYTES> conventional;

static constexpr uint32_t VIDEO_BYTES = VIDEO_END - VIDEO_FIRST;

static uint32_t is_vga_port(uint16_t port) {
    return port >= VGA_PORT_FIRST && port <= VGA_PORT_LAST;
}

static void port_write(uint16_t port, uint8_t value) {
    if (is_vga_port(port)) {
        vga_port_write(port, value);
    }
}

void bus_port_out8(uint16_t port, uint8_t value) {
    counters.port_writes++;
    if (trace_file) [[unlikely]] {
        fprintf(trace_file, "out8 %03X %02X\n", port, value);
    }
    port_write(port, value);
}

// Two ports outside the adapter's, or one on each side of its edge, take their bytes one
// at a time, the low byte first.
[[gnu::noinline]] static void port_write_bytes(uint16_t port, uint16_t value) {
    port_write(port, uint8_t(value));
    port_write(uint16_t(port + 1), uint8_t(value >> 8));
}

static void port_write16(uint16_t port, uint16_t value) {
    if (is_vga_port(port) && is_vga_port(uint16_t(port + 1))) [[likely]] {
        vga_port_write16(port, value);
        return;
    }
    port_write_bytes(port, value);
}

[[gnu::noinline]] static void traced_port_out16(uint16_t port, uint16_t value) {
    fprintf(trace_file, "out16 %03X %04X\n", port, value);
    port_write16(port, value);
}

// Every way on ends in a call the function returns from at once, so that the untraced
// output to the adapter saves nothing on its way.
void bus_port_out16(uint16_t port, uint16_t value) {
    counters.port_writes++;
    if (trace_file) [[unlikely]] {
        traced_port_out16(port, value);
        return;
    }
    port_write16(port, value);
}

uint8_t bus_port_in8(uint16_t port) {
    counters.port_reads++;
    uint8_t value = is_vga_port(port) ? vga_port_read(port) : UNDRIVEN;
    if (trace_file) [[unlikely]] {
        fprintf(trace_file, "in8 %03X %02X\n", port, value);
    }
    return value;
}

// Out of line, like the other watched paths, so that the plain access saves nothing on
// its way.
[[gnu::noinline]] static uint8_t traced_video_read(uint32_t linear_address) {
    const uint8_t value = vga_memory_read(linear_address);
    fprintf(trace_file, "rd %04X %02X\n", linear_address - VIDEO_FIRST, value);
    return value;
}

// The video window is tested first: it is where nearly all of a drawing program's accesses go.
uint8_t bus_memory_read(uint32_t linear_address) {
    if (linear_address - VIDEO_FIRST < VIDEO_BYTES) [[likely]] {
        counters.video_reads++;
        if (trace_file) [[unlikely]] {
            return traced_video_read(linear_address);
        }
        return vga_memory_read(linear_address);
    }
    return linear_address < CONVENTIONAL_BYTES ? conventional[linear_address] : UNDRIVEN;
}

// A video write while a trace or an observer watches: traced, stored, then shown.
[[gnu::noinline]] static void watched_video_write(uint32_t linear_address, uint8_t value) {
    if (trace_file) {
        fprintf(trace_file, "wr %04X %02X\n", linear_address - VIDEO_FIRST, value);
    }
    vga_memory_write(linear_address, value);
    if (video_observer) {
        video_observer(video_observer_context, linear_address - VIDEO_FIRST, value);
    }
}

void bus_memory_write(uint32_t linear_address, uint8_t value) {
    if (linear_address - VIDEO_FIRST < VIDEO_BYTES) [[likely]] {
        counters.video_writes++;
        if (video_writes_watched) [[unlikely]] {
            watched_video_write(linear_address, value);
            return;
        }
        vga_memory_write(linear_address, value);
        return;
    }
    if (linear_address < CONVENTIONAL_BYTES) {
        conventional[linear_address] = value;
    }
}

// A string that lies in the video window while nothing watches is counted at once and
// stored by the adapter in one go; any other goes byte by byte.
void bus_memory_write_string(uint32_t linear_address, const uint8_t* bytes, uint32_t count) {
    const uint32_t offset = linear_address - VIDEO_FIRST;
    if (uint64_t{offset} + count <= VIDEO_BYTES && !video_writes_watched) [[likely]] {
        counters.video_writes += count;
        vga_memory_write_string(linear_address, bytes, count);
        return;
    }
    for (uint32_t i = 0; i < count; i++) {
        bus_memory_write(linear_address + i, bytes[i]);
    }
}

void bus_trace_int10(uint16_t ax) {
    if (trace_file) {
        fprintf(trace_file, "int10 %04X\n", ax);
    }
}

static void watch_video_writes() {
    video_writes_watched = trace_file != nullptr || video_observer != nullptr;
}

void bus_reset() {
    trace_file = nullptr;
    video_observer = nullptr;
    video_observer_context = nullptr;
    watch_video_writes();
    counters = {};
    conventional = {};
}

BusCounters pc_counters() {
    return counters;
}

void pc_counters_clear() {
    counters = {};
}

void pc_trace(FILE* file) {
    if (trace_file) {
        fflush(trace_file);
    }
    trace_file = file;
    watch_video_writes();
}

void pc_observe_video_writes(VideoWriteObserver observer, void* context) {
    video_observer = observer;
    video_observer_context = context;
    watch_video_writes();
}

namespace dos {

void port_out8(uint16_t port, uint8_t value) {
    bus_port_out8(port, value);
}

void port_out16(uint16_t port, uint16_t value) {
    bus_port_out16(port, value);
}

uint8_t port_in8(uint16_t port) {
    return bus_port_in8(port);
}

} // namespace dos
