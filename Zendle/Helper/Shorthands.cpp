/*
 * Implements the out-of-line shorthands: float text built from to_chars' shortest scientific form,
 * saturating double-to-integer conversion and range offsets, and URL literals that fall back to a
 * fixed address.
 */
#include "Zendle/Helper/Shorthands.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace zendle {
namespace {

// Formats the shortest round-trip digits of v: plain decimal with at least one fractional
// digit, or d.ddde±XX outside [1e-4, largeLimit].
template <std::floating_point T>
std::string floatText(T v, T largeLimit) {
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
    if (v == 0) return std::signbit(v) ? "-0.0" : "0.0";

    char buf[64];
    // to_chars with a format but no precision gives the shortest digits that read back as v.
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    std::string sci(buf, res.ptr);
    // sci: [-]d[.ddd]e±XX
    std::string sign;
    if (sci.front() == '-') {
        sign = "-";
        sci.erase(0, 1);
    }
    const auto ePos = sci.find('e');
    const int exponent = std::atoi(sci.c_str() + ePos + 1);
    std::string digits;
    for (std::size_t k = 0; k < ePos; ++k) {
        if (sci[k] != '.') digits += sci[k];
    }

    // Example: 1e-5 gives digits "1" and exponent -5, so "1e-05". 1e16 lies above 2^53 and gives
    // "1e+16". 2^53 itself is not above the limit and stays plain.
    if (exponent < -4 || std::fabs(v) > largeLimit) {
        std::string out = sign + digits.substr(0, 1);
        if (digits.size() > 1) out += "." + digits.substr(1);
        char exp[16];
        std::snprintf(exp, sizeof exp, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        return out + exp;
    }
    std::string intPart, fracPart;
    // Example: 0.001 reads "1e-03", so exponent -3 puts two zeros before "1", giving "0.001".
    if (exponent < 0) {
        intPart = "0";
        fracPart = std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    } else {
        const auto intLen = static_cast<std::size_t>(exponent) + 1;
        // Example: 17.0 reads "1.7e+01", giving digits "17" and intLen 2. The integer part is "17"
        // and the fraction "0", so the text is "17.0".
        if (digits.size() <= intLen) {
            intPart = digits + std::string(intLen - digits.size(), '0');
            fracPart = "0";
        } else {
            intPart = digits.substr(0, intLen);
            fracPart = digits.substr(intLen);
        }
    }
    return sign + intPart + "." + fracPart;
}

}  // namespace

fnd::URL urlLiteral(std::string_view literal) {
    if (auto url = fnd::URL::parse(literal)) return *url;
    std::printf("Invalid URL string literal: %.*s\n", static_cast<int>(literal.size()), literal.data());
    std::fflush(stdout);
    // Dereferenced without a check, so the fallback address must always parse.
    return *fnd::URL::parse(kFallbackWebAddress);
}

std::string s(double v) { return floatText(v, 0x1.0p53); }
std::string s(float v) { return floatText(v, 0x1.0p24f); }

std::int64_t i(double v) {
    if (std::isnan(v)) return 0;
    // 2^63 is exactly representable; anything at or above it does not fit.
    if (v >= 0x1.0p63) return std::numeric_limits<std::int64_t>::max();
    if (v <= -0x1.0p63) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(v);  // truncates towards zero
}

fnd::Value num(std::int64_t v) { return fnd::Value(static_cast<long long>(v)); }

std::int64_t stepDownTillZero(std::int64_t v) { return v > 0 ? v - 1 : 0; }

// The tolerance is absolute. When both values are 2 or more in magnitude, only exactly equal
// values pass.
bool roughlyEquals(double a, double b) { return std::fabs(a - b) <= 0x1.0p-52; }

const fnd::Range& zeroRange() {
    static const fnd::Range zero{0, 0};
    return zero;
}

bool isAtZero(const fnd::Range& r) { return r.location == 0 && r.length == 0; }

bool isAt(const fnd::Range& r, fnd::Index location) { return r.location == location && r.length == 0; }

fnd::Range offseted(const fnd::Range& r, fnd::Index by) {
    fnd::Index location = 0;
    // The builtin reports overflow instead of wrapping. Example: location max - 1 moved by 5 stops
    // at max, and the length is kept.
    if (__builtin_add_overflow(r.location, by, &location)) {
        location = by > 0 ? std::numeric_limits<fnd::Index>::max() : std::numeric_limits<fnd::Index>::min();
    }
    return {location, r.length};
}

}  // namespace zendle
