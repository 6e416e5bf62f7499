// Seeds for the tests that search with random cases. Each walks a fixed run of seeds, so that
// a failure can be run again; TEST_SEED=N in the environment runs seed N alone instead.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <numeric>
#include <string>
#include <vector>

// The seeds 1..count, or the one seed that TEST_SEED names. A TEST_SEED that is not a whole
// number of 32 bits fails the test, which then has no seed to run.
inline std::vector<uint32_t> test_seeds(uint32_t count) {
    const char* chosen = std::getenv("TEST_SEED");
    if (chosen == nullptr) {
        std::vector<uint32_t> seeds(count);
        std::iota(seeds.begin(), seeds.end(), 1u);
        return seeds;
    }
    char* end = nullptr;
    errno = 0;
    const unsigned long long seed = std::strtoull(chosen, &end, 10);
    if (std::isdigit(static_cast<unsigned char>(chosen[0])) == 0 || *end != '\0' || errno != 0 ||
        seed > UINT32_MAX) {
        ADD_FAILURE() << "TEST_SEED=" << chosen
                      << ": not a seed, which is a whole number from 0 to " << UINT32_MAX;
        return {};
    }
    return {static_cast<uint32_t>(seed)};
}

// What a failure under the seed shows: the seed, and how to run it alone.
inline std::string seed_note(uint32_t seed) {
    return "seed " + std::to_string(seed) + " (TEST_SEED=" + std::to_string(seed) +
           " runs it alone)";
}
