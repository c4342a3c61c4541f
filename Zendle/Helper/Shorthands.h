// One- and two-letter conversions of numbers, flags and ranges, and URLs written as literals.
//
// The receiver comes first: d(x) is x as a double, i(x) as a signed integer, s(x) its text,
// b(x) whether it is not zero, t(x) a time interval.
#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/foundation/Date.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"

namespace zendle {

// ---- URLs written as literals ----

// The address a malformed literal falls back to.
inline constexpr std::string_view kFallbackWebAddress = "https://zendle.example/";

// Never fails: a literal that does not parse as a URL prints "Invalid URL string literal: "
// and the literal to standard output and gives the fallback web address.
fnd::URL urlLiteral(std::string_view literal);
inline fnd::URL operator""_url(const char* text, std::size_t size) { return urlLiteral({text, size}); }

// ---- Numbers and flags ----

template <typename T>
concept IntegerValue = std::integral<T> && !std::same_as<T, bool>;

inline double d(bool v) { return v ? 1.0 : 0.0; }
inline std::int64_t i(bool v) { return v ? 1 : 0; }
inline std::string s(bool v) { return v ? "true" : "false"; }

template <IntegerValue T>
double d(T v) { return static_cast<double>(v); }
template <std::floating_point T>
double d(T v) { return static_cast<double>(v); }

template <IntegerValue T>
std::string s(T v) { return std::to_string(v); }
// The shortest text that reads back as the same value: "17.0", "0.1", "1e-05", "1e+16",
// "inf", "nan"; exponent form below 1e-4 and above 2^53 (2^24 for a float).
std::string s(double v);
std::string s(float v);

template <IntegerValue T>
bool b(T v) { return v != 0; }
template <std::floating_point T>
bool b(T v) { return v != 0; }

// Unsigned values above the largest signed one give the largest signed one.
template <std::unsigned_integral T>
    requires(!std::same_as<T, bool>)
std::int64_t i(T v) {
    constexpr auto kMax = static_cast<std::uint64_t>(INT64_MAX);
    return static_cast<std::uint64_t>(v) > kMax ? INT64_MAX : static_cast<std::int64_t>(v);
}
// Truncated towards zero; not-a-number gives 0, values beyond the integer range its nearest end.
std::int64_t i(double v);
inline std::int64_t i(float v) { return i(static_cast<double>(v)); }

// The value as a platform number object.
fnd::Value num(std::int64_t v);
// v - 1 when v > 0, else 0.
std::int64_t stepDownTillZero(std::int64_t v);

// The value itself as a time interval.
inline double t(double v) { return v; }
// The date v seconds after 1 January 1970 00:00 UTC.
inline fnd::Date date(double v) { return fnd::Date{v}; }
// |a - b| <= 2^-52.
bool roughlyEquals(double a, double b);

// ---- Ranges ----

// {0, 0}, made once.
const fnd::Range& zeroRange();
bool isAtZero(const fnd::Range& r);
// Whether the range starts at `location` and is empty.
bool isAt(const fnd::Range& r, fnd::Index location);
// The range moved by `by`; a location beyond the integer range stops at its nearest end.
fnd::Range offseted(const fnd::Range& r, fnd::Index by);

}  // namespace zendle
