// printf-style formatting with checked arguments. Each conversion is parsed and checked
// here; numbers are rendered by snprintf with a rebuilt single-conversion spec whose
// argument has exactly the C type the spec names.
#include "platform/foundation/Format.h"

#include <cstdio>
#include <locale.h>

#include "platform/foundation/Text.h"

namespace fnd {

namespace {

// Caps widths and precisions, both literal and taken from '*' arguments, which bounds the snprintf
// buffer and the pad fill; readNumber stops as soon as the running value passes the cap, so
// "%5000d" fails without overflow.
constexpr std::size_t kMaxWidth = 4096;  // width or precision beyond this is refused

// Length modifiers as parsed; size stands for z, t and j and, like the default case in the
// truncate helpers, keeps all 64 bits.
enum class Length { none, hh, h, l, ll, L, size };

// Names the argument's kind for problem messages; any argument that is neither an integer nor a
// double is the text alternative.
const char* kindName(const FormatArg& a) {
    if (std::holds_alternative<std::int64_t>(a)) return "an integer";
    if (std::holds_alternative<double>(a)) return "a double";
    return "a text";
}

locale_t cLocale() {
    // Built once on the first call and reused; if newlocale fails, it stays null and cformat
    // formats in whatever locale the thread already has.
    static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

// snprintf in the C locale with one validated conversion and its matching argument.
template <typename T>
std::u16string cformat(const std::string& spec, T value) {
    locale_t loc = cLocale();
    // uselocale switches only the calling thread, so the C locale's "." decimal point applies
    // without affecting other threads; the previous locale is restored before returning.
    locale_t old = loc ? uselocale(loc) : static_cast<locale_t>(nullptr);
    // The first call, with a null buffer, only measures the output; the second writes len
    // characters plus a terminator. A negative len, from an encoding error, leaves an empty
    // result.
    const int len = std::snprintf(nullptr, 0, spec.c_str(), value);
    std::string buf(len > 0 ? static_cast<std::size_t>(len) + 1 : 1, '\0');
    if (len > 0) std::snprintf(buf.data(), buf.size(), spec.c_str(), value);
    if (loc) uselocale(old);
    // Drops the terminator that snprintf wrote, so the returned text has no trailing NUL.
    buf.resize(len > 0 ? static_cast<std::size_t>(len) : 0);
    return u16(buf);
}

// Pads with spaces only; the '0' flag reaches snprintf for numbers and never applies to texts or
// characters. Example: pad(u"ab", 4, false) gives u"  ab".
std::u16string pad(std::u16string s, std::size_t width, bool left) {
    if (s.size() >= width) return s;
    const std::u16string fill(width - s.size(), u' ');
    return left ? s + fill : fill + s;
}

// At most `n` code units, without cutting a surrogate pair.
std::u16string truncateUnits(std::u16string s, std::size_t n) {
    if (s.size() <= n) return s;
    // When the unit just before the cut is a high surrogate, the cut moves back one so the pair is
    // dropped whole; n = 3 on u"ab" followed by a pair keeps u"ab".
    if (n > 0 && s[n - 1] >= 0xD800 && s[n - 1] <= 0xDBFF) --n;
    s.resize(n);
    return s;
}

// The text an object argument prints as: texts as they are, integers in decimal, doubles
// in their shortest round-trip form without a ".0" for whole numbers (a number object's
// description).
std::u16string objectText(const FormatArg& a) {
    if (const auto* t = std::get_if<std::u16string>(&a)) return *t;
    if (const auto* i = std::get_if<std::int64_t>(&a)) return u16(std::to_string(*i));
    std::string d = formatDouble(std::get<double>(a));
    // formatDouble writes whole numbers as "17.0"; dropping ".0" gives "17", while "2.5" stays as
    // it is. The size check leaves a text that is only ".0" untouched.
    if (d.size() > 2 && d.ends_with(".0")) d.resize(d.size() - 2);
    return u16(d);
}

// Follows printf's conversion of the promoted argument: with no modifier the value is cut to 32
// bits, so 4294967297 with "%d" prints 1; hh cuts to 8 bits, h to 16, and the rest keep 64.
std::int64_t truncateSigned(std::int64_t v, Length len) {
    switch (len) {
        case Length::hh: return static_cast<std::int8_t>(v);
        case Length::h: return static_cast<std::int16_t>(v);
        case Length::none: return static_cast<std::int32_t>(v);
        default: return v;
    }
}

// Reinterprets the 64-bit value as unsigned, then keeps the modifier's width: -1 with "%x" gives
// ffffffff, and with "%hhx" gives ff.
std::uint64_t truncateUnsigned(std::int64_t v, Length len) {
    const auto u = static_cast<std::uint64_t>(v);
    switch (len) {
        case Length::hh: return static_cast<std::uint8_t>(u);
        case Length::h: return static_cast<std::uint16_t>(u);
        case Length::none: return static_cast<std::uint32_t>(u);
        default: return u;
    }
}

}  // namespace

// Walks fmt once, copying plain units and replacing each conversion. Every problem returns through
// fail, which gives back the whole unformatted format with ok false, so partly built output is
// never returned.
FormatResult format(std::u16string_view fmt, const std::vector<FormatArg>& args) {
    auto fail = [&](std::string problem) { return FormatResult{std::u16string(fmt), false, std::move(problem)}; };

    std::u16string out;
    out.reserve(fmt.size() + 16);
    // Sequential argument counter shared by non-positional conversions and by '*' widths and
    // precisions; positional conversions leave it unchanged.
    std::size_t nextArg = 0;
    const std::size_t n = fmt.size();

    auto isDigit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
    // Reads a decimal number at fmt[i]; false when it grows past kMaxWidth.
    auto readNumber = [&](std::size_t& i, std::size_t& value) {
        value = 0;
        while (i < n && isDigit(fmt[i])) {
            value = value * 10 + static_cast<std::size_t>(fmt[i] - u'0');
            if (value > kMaxWidth) return false;
            ++i;
        }
        return true;
    };

    for (std::size_t i = 0; i < n; ++i) {
        if (fmt[i] != u'%') {
            out.push_back(fmt[i]);
            continue;
        }
        const std::size_t specStart = i;
        ++i;
        // A '%' as the last unit has no conversion to read.
        if (i >= n) return fail("a lone % at the end of the format");
        if (fmt[i] == u'%') {
            out.push_back(u'%');
            continue;
        }

        // Positional argument "n$".
        std::optional<std::size_t> position;
        {
            std::size_t j = i, value = 0;
            // Only digits followed directly by '$' form a position, and "%2$d" takes args[1].
            // Otherwise i is left as it was and the digits are reread as a width, so "%5d" reaches
            // the width step with i still on '5'.
            if (readNumber(j, value) && j > i && j < n && fmt[j] == u'$') {
                if (value == 0) return fail("argument position 0 in the format");
                position = value - 1;
                i = j + 1;
            }
        }

        auto takeArg = [&](const FormatArg*& arg, std::size_t& index) -> bool {
            // Uses the position when there is one, else the next sequential index; the counter
            // advances even when that index turns out to be out of range.
            index = position ? *position : nextArg++;
            if (index >= args.size()) return false;
            arg = &args[index];
            return true;
        };
        // The conversion text from '%' through the current i, for messages; it is called only once
        // i rests on the conversion character.
        auto specText = [&]() { return u8(fmt.substr(specStart, i + 1 - specStart)); };

        // Flags.
        std::string flags;
        bool leftAlign = false;
        while (i < n) {
            const char16_t c = fmt[i];
            if (c == u'-' || c == u'+' || c == u' ' || c == u'#' || c == u'0') {
                if (c == u'-') leftAlign = true;
                // Each flag is kept once, in first-seen order, to rebuild the spec for snprintf.
                if (flags.find(static_cast<char>(c)) == std::string::npos) flags.push_back(static_cast<char>(c));
                ++i;
            } else if (c == u'\'') {  // grouping: no grouping in the C locale
                ++i;
            } else {
                break;
            }
        }

        // Width.
        std::optional<std::size_t> width;
        if (i < n && fmt[i] == u'*') {
            ++i;
            // A '*' always takes the next sequential argument, even inside a positional
            // conversion.
            const std::size_t index = nextArg++;
            if (index >= args.size()) return fail("missing width argument " + std::to_string(index + 1));
            const auto* w = std::get_if<std::int64_t>(&args[index]);
            if (!w) return fail("width argument " + std::to_string(index + 1) + " is " + kindName(args[index]));
            std::int64_t wv = *w;
            // A negative '*' width means left alignment with its magnitude, as in printf: -6
            // becomes a "-" flag and width 6.
            if (wv < 0) {
                leftAlign = true;
                if (flags.find('-') == std::string::npos) flags.push_back('-');
                wv = -wv;
            }
            if (wv > static_cast<std::int64_t>(kMaxWidth)) return fail("width too large");
            width = static_cast<std::size_t>(wv);
        } else if (i < n && isDigit(fmt[i])) {
            std::size_t value = 0;
            if (!readNumber(i, value)) return fail("width too large");
            width = value;
        }

        // Precision.
        std::optional<std::size_t> precision;
        if (i < n && fmt[i] == u'.') {
            ++i;
            if (i < n && fmt[i] == u'*') {
                ++i;
                const std::size_t index = nextArg++;
                if (index >= args.size()) return fail("missing precision argument " + std::to_string(index + 1));
                const auto* p = std::get_if<std::int64_t>(&args[index]);
                if (!p) return fail("precision argument " + std::to_string(index + 1) + " is " + kindName(args[index]));
                if (*p > static_cast<std::int64_t>(kMaxWidth)) return fail("precision too large");
                // A negative '*' precision counts as none, so the spec gets no ".n" part.
                if (*p >= 0) precision = static_cast<std::size_t>(*p);
            } else {
                std::size_t value = 0;
                // A lone "." reads no digits and leaves precision 0, as printf treats ".".
                if (!readNumber(i, value)) return fail("precision too large");
                precision = value;
            }
        }

        // Length modifier.
        Length length = Length::none;
        // The modifier only chooses integer truncation and %lc. It is never copied into numSpec,
        // because each case appends its own length and letter so that the spec names exactly the C
        // type passed.
        if (i < n) {
            switch (fmt[i]) {
                case u'h':
                    length = (i + 1 < n && fmt[i + 1] == u'h') ? Length::hh : Length::h;
                    i += length == Length::hh ? 2 : 1;
                    break;
                case u'l':
                    length = (i + 1 < n && fmt[i + 1] == u'l') ? Length::ll : Length::l;
                    i += length == Length::ll ? 2 : 1;
                    break;
                // q is treated as ll. L is accepted, but doubles are always passed as double.
                case u'q': length = Length::ll; ++i; break;
                case u'L': length = Length::L; ++i; break;
                case u'z': case u't': case u'j': length = Length::size; ++i; break;
                default: break;
            }
        }
        // A format that ends after flags, width, precision or a modifier, such as "%5", is
        // refused.
        if (i >= n) return fail("an incomplete conversion at the end of the format");

        std::string numSpec = "%" + flags;
        if (width) numSpec += std::to_string(*width);
        if (precision) numSpec += "." + std::to_string(*precision);

        const char16_t conv = fmt[i];
        const FormatArg* arg = nullptr;
        std::size_t index = 0;
        auto missing = [&]() { return fail("missing argument " + std::to_string(index + 1) + " for " + specText()); };
        auto mismatch = [&](const char* needs) {
            return fail("argument " + std::to_string(index + 1) + " is " + kindName(*arg) + ", " + specText() + " needs " + needs);
        };

        switch (conv) {
            // D is taken as ld, so it keeps all 64 bits whatever modifier came before.
            case u'd': case u'i': case u'D': {
                if (!takeArg(arg, index)) return missing();
                const auto* v = std::get_if<std::int64_t>(arg);
                if (!v) return mismatch("an integer");
                const Length len = conv == u'D' ? Length::l : length;
                out += cformat(numSpec + "lld", static_cast<long long>(truncateSigned(*v, len)));
                break;
            }
            case u'u': case u'o': case u'x': case u'X': case u'U': case u'O': {
                if (!takeArg(arg, index)) return missing();
                const auto* v = std::get_if<std::int64_t>(arg);
                if (!v) return mismatch("an integer");
                const Length len = (conv == u'U' || conv == u'O') ? Length::l : length;
                // U and O are taken as lu and lo; u, o, x and X pass straight through as the
                // snprintf letter.
                const char c = conv == u'U' ? 'u' : conv == u'O' ? 'o' : static_cast<char>(conv);
                out += cformat(numSpec + "ll" + c, static_cast<unsigned long long>(truncateUnsigned(*v, len)));
                break;
            }
            case u'f': case u'F': case u'e': case u'E': case u'g': case u'G': case u'a': case u'A': {
                if (!takeArg(arg, index)) return missing();
                const auto* v = std::get_if<double>(arg);
                if (!v) return mismatch("a double");
                out += cformat(numSpec + static_cast<char>(conv), *v);
                break;
            }
            case u'c': case u'C': {
                if (!takeArg(arg, index)) return missing();
                const auto* v = std::get_if<std::int64_t>(arg);
                if (!v) return mismatch("a character code");
                std::u16string ch;
                // %C keeps the low 16 bits as one UTF-16 unit. %lc passes the low 32 bits to
                // fromScalar. Plain %c takes the low byte as a Latin-1 code, so 0x141 prints 'A'.
                if (conv == u'C') {
                    ch.push_back(static_cast<char16_t>(static_cast<std::uint16_t>(*v)));
                } else if (length == Length::l) {
                    ch = fromScalar(static_cast<char32_t>(static_cast<std::uint32_t>(*v)));
                } else {
                    ch.push_back(static_cast<char16_t>(static_cast<unsigned char>(*v)));
                }
                // Width applies to characters, but precision is ignored.
                out += pad(std::move(ch), width.value_or(0), leftAlign);
                break;
            }
            case u's': case u'S': case u'@': {
                if (!takeArg(arg, index)) return missing();
                std::u16string text;
                // %@ accepts any kind of argument, while %s and %S require a text.
                if (conv == u'@') {
                    text = objectText(*arg);
                } else {
                    const auto* t = std::get_if<std::u16string>(arg);
                    if (!t) return mismatch("a text");
                    text = *t;
                }
                if (precision) text = truncateUnits(std::move(text), *precision);
                out += pad(std::move(text), width.value_or(0), leftAlign);
                break;
            }
            // Reached by specs such as "%-5%", where flags or a width come before the second '%';
            // these are ignored and one '%' is printed.
            case u'%':
                out.push_back(u'%');
                break;
            case u'n':
                // %n stores a count instead of printing anything, and is refused.
                return fail("%n is not supported");
            default:
                return fail("unknown conversion " + specText());
        }
    }
    return FormatResult{std::move(out), true, {}};
}

}  // namespace fnd
