// How the benchmarks report the bus beside the time: what one operation costs on it, which
// is what it would cost on the real adapter.
#pragma once

#include "pc/pc.h"

#include <benchmark/benchmark.h>

// bus: the counters of `operations` operations together.
inline void report_bus(benchmark::State& state, const BusCounters& bus, double operations) {
    state.counters["port_writes"] = static_cast<double>(bus.port_writes) / operations;
    state.counters["port_reads"] = static_cast<double>(bus.port_reads) / operations;
    state.counters["video_reads"] = static_cast<double>(bus.video_reads) / operations;
    state.counters["video_writes"] = static_cast<double>(bus.video_writes) / operations;
}
