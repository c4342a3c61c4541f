// UUIDs and uniform random numbers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace fnd {

struct UUID {
    std::uint8_t bytes[16] = {};
    static UUID random();                 // version 4
    static UUID zero();
    static std::optional<UUID> parse(std::string_view text);
    std::string uuidString() const;       // upper-case, hyphenated
    bool operator==(const UUID&) const = default;
};
// Uniform, unbiased: a value in [0, bound) (0 for a bound of 0 or 1). One generator, seeded
// from std::random_device, shared by all threads.
std::uint32_t randomBelow(std::uint32_t bound);
std::uint32_t random32();
double randomUnit();  // [0, 1)

}  // namespace fnd
