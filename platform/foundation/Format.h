// printf-style formatting that checks its arguments against the format.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace fnd {

// Arguments: integers (%d %i %u %x %X %o %c %ld %lld %lu %llu ...), doubles (%f %e %g %a
// with flags, width, precision), texts and objects (%@, and %s for UTF-8).
using FormatArg = std::variant<std::int64_t, double, std::u16string>;
struct FormatResult {
    std::u16string text;
    bool ok = true;             // false: the arguments did not fit the format
    std::string problem;        // what did not fit
};
// Substitutes the arguments in order (positional "%1$@" accepted). When an argument is
// missing or of the wrong kind for its conversion, the result is the unformatted text with
// ok false: never undefined behaviour. "%%" gives "%". Extra arguments are ignored.
// Kinds: integer conversions (d i u o x X c C, and '*' widths) take an integer, cut to the
// C width of the length modifier as printf would ("%d" keeps 32 bits, "%hhd" 8, "%ld",
// "%lld", "%qd", "%zd" 64); f F e E g G a A take a double (an integer there is a
// mismatch); %s and %S take a text; %@ takes anything: a text as is, an integer in decimal,
// a double in its shortest round-trip form without ".0" ("17", "2.5"). %c prints the low
// byte as a Latin-1 character, %C a UTF-16 unit, %lc a scalar. Width and precision count
// UTF-16 units for texts (precision cuts, never inside a surrogate pair); widths and
// precisions above 4096, "%n", unknown conversions and a trailing lone "%" are problems.
// Numbers print in the C locale.
FormatResult format(std::u16string_view fmt, const std::vector<FormatArg>& args);

}  // namespace fnd
