// What the fuzz targets share: reading a fuzzer's bytes as the arguments of the calls under
// test, where each read takes what is left and yields 0 once the input runs out, so every
// input is a valid run; and the check that ends a run whose property fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

// The entry every fuzz target defines: one run over one input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// A property of the run: when it fails, the run stops where the fuzzer sees it as a crash.
inline void fuzz_check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

struct FuzzInput {
    const uint8_t* data;
    size_t size;
};

inline uint32_t fuzz_u32(FuzzInput* input) {
    uint32_t value = 0;
    const size_t n = input->size < sizeof value ? input->size : sizeof value;
    if (n == 0) {
        return 0; // an empty input may come without any storage
    }
    std::memcpy(&value, input->data, n);
    input->data += n;
    input->size -= n;
    return value;
}

inline uint8_t fuzz_u8(FuzzInput* input) {
    if (input->size == 0) {
        return 0;
    }
    input->size -= 1;
    return *input->data++;
}

// A signed value in -limit..limit.
inline int32_t fuzz_within(FuzzInput* input, int32_t limit) {
    const uint32_t span = 2 * static_cast<uint32_t>(limit) + 1;
    return static_cast<int32_t>(fuzz_u32(input) % span) - limit;
}
