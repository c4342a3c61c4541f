// The benchmarks' random source: splitmix64, small, fast, and the same sequence everywhere
// (unlike the standard distributions), so generated inputs are the same on every machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class BenchRng {
public:
    explicit BenchRng(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    std::size_t below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(next() % n); }
    std::size_t between(std::size_t lo, std::size_t hi) { return lo + below(hi - lo + 1); }
    // True with the given chance in 100 / in 1,000.
    bool percent(unsigned chance) { return below(100) < chance; }
    bool perMille(unsigned chance) { return below(1000) < chance; }
    template <typename T>
    const T& pick(const std::vector<T>& items) { return items[below(items.size())]; }

private:
    std::uint64_t state_;
};
