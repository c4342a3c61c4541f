/*
 * Converts between hex texts, packed RRGGBBAA integers and gfx::Color, adjusts colours through
 * their HSB form, and serves the named colours and fixed palettes. Named colours and palettes are
 * function-local statics, so each is built once on first call and then handed out by reference.
 * Palette pickers index those statics: by a wrapped number, by a random draw, or by the sum of a
 * text's Unicode scalars. `randomizedBy` derives a colour from a text by seeding the process-wide
 * drand48 generator under a mutex that only its own calls share.
 */
#include "Zendle/Ext/Color+.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/foundation/Identifiers.h"
#include "platform/foundation/Text.h"
#include "Zendle/Utils/Report.h"
#include "platform/ui/Screen.h"

namespace zendle {

namespace {

int hexDigit(char16_t ch) {
    // Answers 0-15 for a digit of either case and -1 for anything else, which `scanHex` treats as
    // the end of the number.
    if (ch >= u'0' && ch <= u'9') return ch - u'0';
    if (ch >= u'a' && ch <= u'f') return ch - u'a' + 10;
    if (ch >= u'A' && ch <= u'F') return ch - u'A' + 10;
    return -1;
}

// Reads a hexadecimal number as the platform's scanner does: leading white space skipped,
// an optional "0x"/"0X", then the leading hex digits. 0 when there is no digit. Callers pass
// at most 8 characters, so the value cannot overflow.
std::uint64_t scanHex(std::u16string_view s) {
    std::size_t i = 0;
    while (i < s.size() && fnd::isWhitespaceOrNewline(s[i])) ++i;
    // A "0x" is skipped only when a character follows the "x"; a lone trailing "0x" is read as the
    // digit 0 and then stops at the "x".
    if (i + 1 < s.size() && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X')) i += 2;
    std::uint64_t v = 0;
    for (; i < s.size(); ++i) {
        const int d = hexDigit(s[i]);
        if (d < 0) break;
        // Each digit shifts the value one nibble left, so "FF00" gives 0xFF00.
        v = (v << 4) | static_cast<std::uint64_t>(d);
    }
    return v;
}

// Keeps only the lower 32 bits, the width `fromRGBA32` takes.
std::uint32_t low32(std::uint64_t v) { return static_cast<std::uint32_t>(v & 0xFFFFFFFFu); }

}  // namespace

// ---- Hex texts and packed values ----

std::uint64_t hexToUInt(std::u16string_view hex) {
    // Trimming comes before the prefix test, so " #abc123\n" still loses its "#".
    std::u16string s = fnd::uppercase(fnd::trimWhitespaceAndNewlines(hex));
    if (fnd::hasPrefix(s, u"#"))
        s.erase(0, 1);
    else if (fnd::hasPrefix(s, u"0X"))
        s.erase(0, 2);
    // The length is counted in graphemes after the prefix is gone. With "#abc123" that is 6, so
    // "ff" is appended and the value becomes 0xABC123FF. A lower-case "ff" is fine because
    // `scanHex` reads either case.
    std::size_t count = fnd::graphemeCount(s);
    if (count == 6) {
        s += u"ff";
        count = 8;
    }
    // Lengths other than 6 or 8 ("abc", "#12345") give 0 before any digit is read.
    if (count != 8) return 0;
    return scanHex(s);
}

std::uint64_t hexToUInt(std::string_view hex) { return hexToUInt(fnd::u16(hex)); }

gfx::Color colorWithHex(std::u16string_view hex) { return gfx::Color::fromRGBA32(low32(hexToUInt(hex))); }

gfx::Color colorWithHex(std::string_view hex) { return colorWithHex(fnd::u16(hex)); }

gfx::Color colorWithHexVal(std::uint64_t hexVal) {
    const std::uint32_t v = low32(hexVal);
    // Example: 0x00FF00 has a zero top byte, so it is shifted to 0x00FF0000 and given alpha 0xFF.
    // 0x80FF00FF keeps its own alpha 0xFF.
    if ((v & 0xFF000000u) != 0) return gfx::Color::fromRGBA32(v);
    return gfx::Color::fromRGBA32((v << 8) | 0xFFu);
}

// Example: 0xFF8000FF gives red 1.0, green 128/255 (about 0.502), blue 0 and alpha 1.0.
CGFloat redVal(std::uint64_t hexVal) { return static_cast<CGFloat>((hexVal >> 24) & 0xFF) / 255.0; }
CGFloat greenVal(std::uint64_t hexVal) { return static_cast<CGFloat>((hexVal >> 16) & 0xFF) / 255.0; }
CGFloat blueVal(std::uint64_t hexVal) { return static_cast<CGFloat>((hexVal >> 8) & 0xFF) / 255.0; }
CGFloat alphaVal(std::uint64_t hexVal) { return static_cast<CGFloat>(hexVal & 0xFF) / 255.0; }

std::optional<std::string> hexVal(const gfx::Color& color, bool includeAlpha) {
    // The components are read in the colour's own space, not converted. That is why a gray-space
    // colour with two components is refused.
    const std::vector<CGFloat> comps = color.components();
    if (comps.size() < 3) return std::nullopt;
    // With exactly three components there is no alpha, so alpha counts as 1 and prints "FF" when
    // asked for.
    const CGFloat alpha = comps.size() >= 4 ? comps[3] : 1;
    auto part = [](CGFloat v) {
        // Negative components print as their two's-complement value, as "%02lX" of a long does.
        const long rounded = std::lroundf(static_cast<float>(v) * 255.0f);
        char buf[24];
        std::snprintf(buf, sizeof buf, "%02lX", static_cast<unsigned long>(rounded));
        return std::string(buf);
    };
    std::string out = part(comps[0]) + part(comps[1]) + part(comps[2]);
    if (includeAlpha) out += part(alpha);
    return out;
}

ColorComponents components(const gfx::Color& color) {
    const auto v = color.rgba();
    // A colour without an RGB form yields all four fields 0, so callers such as `isDark` and
    // `interpolate` see transparent black.
    if (!v) return {};
    return {v->red, v->green, v->blue, v->alpha};
}

// ---- Construction and adjustment ----

gfx::Color colorFromHSB(int hue, int saturation, int brightness) {
    // The integers are scaled to 0-1: hue 204, saturation 76, brightness 86 become about 0.567,
    // 0.76 and 0.86.
    return gfx::Color::fromHSB(hue / 360.0, saturation / 100.0, brightness / 100.0, 1);
}

gfx::Color colorFrom255(int red, int green, int blue, int alpha) {
    // All four components are checked, so every out-of-range value gets its own report before the
    // colour is built anyway.
    const std::pair<const char*, int> checks[] = {{"red", red}, {"green", green}, {"blue", blue}, {"alpha", alpha}};
    for (const auto& [name, value] : checks) {
        if (value >= 256 || value < 0)
            assert_(false, std::string("Invalid ") + name + " component:" + std::to_string(value));
    }
    return gfx::Color::fromRGBA(red / 255.0, green / 255.0, blue / 255.0, alpha / 255.0);
}

bool isDark(const gfx::Color& color) {
    const ColorComponents c = components(color);
    // Weighted luminance. White gives 1.0 and is not dark; a mid gray of 0.5 is dark. A colour
    // with no RGB form reads as 0 and so counts as dark.
    return 0.299 * c.red + 0.587 * c.green + 0.114 * c.blue < 0.58;
}

namespace {

// The colour rebuilt from its hue, saturation, brightness and alpha after `adjust`; the
// colour itself when it has no such form.
template <typename Adjust>
gfx::Color adjustedHSB(const gfx::Color& color, Adjust adjust) {
    // Colours that cannot be expressed in HSB come back unchanged, whatever `adjust` would do.
    auto v = color.hsba();
    if (!v) return color;
    adjust(*v);
    return gfx::Color::fromHSB(v->hue, v->saturation, v->brightness, v->alpha);
}

}  // namespace

gfx::Color lighter(const gfx::Color& color) {
    // Example: brightness 0.8 becomes 1.04, which is capped to 1.0; 0.5 becomes 0.65.
    return adjustedHSB(color, [](gfx::HSBA& v) { v.brightness = std::min(v.brightness * 1.3, 1.0); });
}

gfx::Color darker(const gfx::Color& color) {
    // Example: brightness 0.8 becomes 0.6. Repeated calls keep shrinking the brightness towards 0
    // without reaching it.
    return adjustedHSB(color, [](gfx::HSBA& v) { v.brightness *= 0.75; });
}

gfx::Color flatted(const gfx::Color& color) {
    // Saturation 0.9 drops to 0.5; 0.3 stays 0.3. Only vivid colours change.
    return adjustedHSB(color, [](gfx::HSBA& v) { v.saturation = std::min(v.saturation, 0.5); });
}

gfx::Color withAlpha(const gfx::Color& color, CGFloat alpha) { return color.withAlpha(alpha); }

gfx::Color withSlightAlpha(const gfx::Color& color) { return color.withAlpha(0.9); }

gfx::Color interpolate(const gfx::Color& from, const gfx::Color& to, CGFloat t) {
    const ColorComponents a = components(from);
    const ColorComponents b = components(to);
    // `t` is not clamped: 0 gives `from`, 1 gives `to`, 0.5 of black and white gives 0.5 gray, and
    // values outside 0-1 extrapolate.
    auto mix = [t](CGFloat x, CGFloat y) { return (1 - t) * x + t * y; };
    return gfx::Color::fromRGBA(mix(a.red, b.red), mix(a.green, b.green), mix(a.blue, b.blue), mix(a.alpha, b.alpha));
}

gfx::Color randomColor() {
    er("implement");
    return gfx::Color::white();
}

gfx::ImagePtr image(const gfx::Color& color, CGFloat width, CGFloat height) {
    // The pixel size follows the main screen's scale at the time of the call, so the same point
    // size makes a larger bitmap on a denser screen.
    return gfx::Image::blank(gfx::Size{width, height}, ui::Screen::main()->scale(), color);
}

// ---- Named colours ----

#define ZENDLE_COLOR(name, value)            \
    const gfx::Color& name() {               \
        static const gfx::Color c = value;   \
        return c;                            \
    }

// Each macro use defines a function holding a static colour. It is initialised once, with
// concurrent first calls waiting as the language guarantees, so the returned reference lives for
// the rest of the program. Eight-digit hexes such as "b1caedaa" carry their own alpha; six-digit
// ones are opaque.
ZENDLE_COLOR(softBlackBg, gfx::Color::black().withAlpha(0.4))
ZENDLE_COLOR(fabLighterText, colorWithHex("555555"))
ZENDLE_COLOR(fabPink, colorWithHex("E5849D"))
ZENDLE_COLOR(fabDarkTitle, colorWithHex("111111"))
ZENDLE_COLOR(fabBlueLight, colorWithHex("90befb"))
ZENDLE_COLOR(fabBlueDark, colorWithHex("71c6d4"))
ZENDLE_COLOR(fabBlueDarker, colorWithHex("5ebece"))
ZENDLE_COLOR(fabBlueDarkest, colorWithHex("4ab6c8"))
ZENDLE_COLOR(fabWhite, colorWithHex("f9f6f6"))
ZENDLE_COLOR(veskLightGray, colorWithHex("eeeeee"))
ZENDLE_COLOR(veskDarkGray, colorWithHex("444444"))
ZENDLE_COLOR(veskChatBgBlue, colorWithHex("9de8fc"))
ZENDLE_COLOR(veskChatBgGreen, colorWithHex("45c159"))
ZENDLE_COLOR(veskChatBgWhite, colorWithHex("e6e6e6"))
ZENDLE_COLOR(veskBlueMark, colorWithHex("b1caedaa"))
ZENDLE_COLOR(veskGreenHighlight, colorWithHex("bbff73aa"))
ZENDLE_COLOR(veskDarkGreenHighlight, colorWithHex("95cc5caa"))
ZENDLE_COLOR(veskMilkWhite, gfx::Color::fromWhite(1.0, 0.9))
ZENDLE_COLOR(veskFlatBlack, colorFromHSB(0, 0, 17))
ZENDLE_COLOR(veskFlatWhite, colorFromHSB(192, 2, 95))
ZENDLE_COLOR(veskFlatWhiteDark, colorFromHSB(204, 5, 78))
ZENDLE_COLOR(veskTextBlack, colorFrom255(84, 77, 77, 255))
ZENDLE_COLOR(veskLightBlack, gfx::Color::fromWhite(0.1))
ZENDLE_COLOR(veskLighterBlack, gfx::Color::fromWhite(0.2))
ZENDLE_COLOR(veskDarkestGray, gfx::Color::fromWhite(0.5))
ZENDLE_COLOR(veskDarkerGray, gfx::Color::fromWhite(0.6))
ZENDLE_COLOR(veskGray, gfx::Color::fromWhite(0.8))
ZENDLE_COLOR(veskLighterGray, gfx::Color::fromWhite(0.9))
ZENDLE_COLOR(veskLightestGray, gfx::Color::fromWhite(0.95))
ZENDLE_COLOR(veskDividerGray, gfx::Color::lightGray().withAlpha(0.4))
ZENDLE_COLOR(veskLightDividerGray, gfx::Color::lightGray().withAlpha(0.1))
ZENDLE_COLOR(veskLightPowderBlue, colorFromHSB(222, 24, 95).withAlpha(0.5))
ZENDLE_COLOR(veskPowderBlue, colorFromHSB(222, 24, 95))
ZENDLE_COLOR(veskSandBlue, colorWithHex("c8f3ff"))
ZENDLE_COLOR(veskSoftBlue, colorWithHex("b0ecfd"))
ZENDLE_COLOR(veskSkyBlue, colorFromHSB(204, 76, 86))
ZENDLE_COLOR(veskLighterSand, colorWithHex("fffae7"))
ZENDLE_COLOR(veskLightSand, colorWithHex("fcf1e5"))
ZENDLE_COLOR(veskSand, colorWithHex("fae3cb"))
ZENDLE_COLOR(veskLighterOrange, colorWithHex("f6c897"))
ZENDLE_COLOR(veskLightOrange, colorWithHex("f0a453"))
ZENDLE_COLOR(veskDeepOrange, colorWithHex("d96d00"))
ZENDLE_COLOR(veskDeeperOrange, colorWithHex("cc5500"))
ZENDLE_COLOR(veskOrangeRed, colorWithHex("d94200"))
ZENDLE_COLOR(veskHighlighted, colorWithHex("f8a01977"))
ZENDLE_COLOR(veskDisabled, gfx::Color::darkGray().withAlpha(0.3))

#undef ZENDLE_COLOR

// ---- Palettes ----

namespace {

std::vector<gfx::Color> colorsOfHexes(const std::vector<std::string>& hexes) {
    std::vector<gfx::Color> out;
    out.reserve(hexes.size());
    // Order is kept, so entry k of the colours is the colour of hex k.
    for (const auto& h : hexes) out.push_back(colorWithHex(h));
    return out;
}

// |at| modulo n, without overflow for the most negative value.
std::size_t wrappedIndex(std::int64_t at, std::size_t n) {
    // Negation is done in unsigned arithmetic, so INT64_MIN maps to 2^63 instead of overflowing.
    // The sign is dropped rather than wrapped: -9 with n = 7 gives 2, the same as 9, and -1 gives
    // 1, not 6.
    const std::uint64_t magnitude = at < 0 ? 0 - static_cast<std::uint64_t>(at) : static_cast<std::uint64_t>(at);
    return static_cast<std::size_t>(magnitude % n);
}

// Hue in degrees, saturation and brightness in percent.
struct HSB {
    // Plain integers are passed unchanged to `colorFromHSB`, which does the scaling.
    int h, s, b;
};

std::vector<gfx::Color> colorsOfHSB(std::initializer_list<HSB> entries) {
    std::vector<gfx::Color> out;
    out.reserve(entries.size());
    // Each entry goes through `colorFromHSB`, so every palette colour has alpha 1.
    for (const HSB& e : entries) out.push_back(colorFromHSB(e.h, e.s, e.b));
    return out;
}

}  // namespace

const std::vector<std::string>& flatRedHexes() {
    static const std::vector<std::string> v{"af4154", "fe7968", "a37c82", "c44d56", "ff9478", "d24d57", "96281b"};
    return v;
}

const std::vector<gfx::Color>& flatReds() {
    // Calls `flatRedHexes` inside its own initialiser, so the hex list is always built before the
    // colours.
    static const std::vector<gfx::Color> v = colorsOfHexes(flatRedHexes());
    return v;
}

// Any index is accepted: 7 and -7 both give entry 0, and 9 gives entry 2.
const gfx::Color& flatRed(std::int64_t at) { return flatReds()[wrappedIndex(at, flatReds().size())]; }

const std::vector<std::string>& flatBgHexes() {
    static const std::vector<std::string> v{"1F1D36", "864879", "064663", "3F3351", "04293A", "A3423C", "041C32"};
    return v;
}

const std::vector<gfx::Color>& flatBgs() {
    static const std::vector<gfx::Color> v = colorsOfHexes(flatBgHexes());
    return v;
}

const gfx::Color& flatBg(std::int64_t at) { return flatBgs()[wrappedIndex(at, flatBgs().size())]; }

const gfx::Color& randomFlatBg() {
    // The draw is taken below the entry count, so the index is always in range.
    return flatBgs()[fnd::randomBelow(static_cast<std::uint32_t>(flatBgs().size()))];
}

namespace {

std::int64_t scalarSum(std::u16string_view text) {
    std::int64_t sum = 0;
    // Sums code points, not UTF-16 units: "ab" gives 97 + 98 = 195, and a surrogate pair counts as
    // one scalar.
    for (char32_t c : fnd::scalars(text)) sum += static_cast<std::int64_t>(c);
    return sum;
}

}  // namespace

const gfx::Color& randomFlatBgBy(std::u16string_view text) {
    // The divisor 7 is the length of the background list. Example: "ab" sums to 195, 195 modulo 7
    // is 6, and entry 5 is chosen.
    const std::size_t k = wrappedIndex(scalarSum(text), 7);
    return flatBgs()[k > 0 ? k - 1 : 0];
}

std::optional<std::string> hex(const gfx::Color& color) { return hexVal(color, false); }

const gfx::Color& accentColor() {
    // The named colour is looked up on the first call only; later changes to the colour table are
    // not seen.
    static const gfx::Color c = gfx::Color::named("accent").value_or(gfx::Color::clear());
    return c;
}

const std::vector<gfx::Color>& flatPalette() {
    static const std::vector<gfx::Color> v = [] {
        // The 24 entries follow the order of the `Flat` enumerators, so an enumerator's value is
        // its index.
        auto colors = colorsOfHSB({{0, 0, 17},    {224, 50, 63}, {24, 45, 37},  {25, 31, 64},  {138, 45, 37},
                                   {184, 10, 65}, {145, 77, 80}, {74, 70, 78},  {283, 51, 71}, {5, 65, 47},
                                   {168, 86, 74}, {210, 45, 37}, {28, 85, 90},  {324, 49, 96}, {300, 45, 37},
                                   {222, 24, 95}, {253, 52, 77}, {6, 74, 91},   {42, 25, 94},  {204, 76, 86},
                                   {195, 55, 51}, {356, 53, 94}, {0, 0, 0},     {48, 99, 100}});
        // Overwrites entry 22 (`Flat::white`), whose HSB triple above would otherwise be black.
        colors[static_cast<std::size_t>(Flat::white)] = colorWithHex("f9f9f9");
        return colors;
    }();
    return v;
}

const std::vector<gfx::Color>& flatDarkPalette() {
    static const std::vector<gfx::Color> v =
        colorsOfHSB({{0, 0, 15},    {224, 56, 51}, {25, 45, 31},  {25, 34, 56},  {135, 44, 31}, {184, 10, 55},
                     {145, 78, 68}, {74, 81, 69},  {282, 61, 68}, {4, 68, 40},   {168, 86, 63}, {210, 45, 31},
                     {24, 100, 83}, {327, 57, 83}, {300, 46, 31}, {222, 28, 84}, {253, 56, 64}, {6, 78, 75},
                     {42, 30, 84},  {204, 78, 73}, {196, 54, 45}, {358, 61, 85}, {204, 5, 78},  {40, 100, 100}});
    return v;
}

const gfx::Color& flatPalette(Flat entry) { return flatPalette()[static_cast<std::size_t>(entry)]; }

const gfx::Color& flatDarkPalette(Flat entry) { return flatDarkPalette()[static_cast<std::size_t>(entry)]; }

const gfx::Color& randomFlatColor(bool withoutDarkShades, bool withoutBaseShades) {
    // Pointers into the two static vectors stay valid, because those vectors are never changed or
    // destroyed before program exit.
    std::vector<const gfx::Color*> allowed;
    if (!withoutBaseShades)
        for (const auto& c : flatPalette()) allowed.push_back(&c);
    if (!withoutDarkShades)
        for (const auto& c : flatDarkPalette()) allowed.push_back(&c);
    // Both palettes left out gives an empty list, and the fixed fallback avoids drawing below
    // zero.
    if (allowed.empty()) return flatPalette(Flat::orange);
    return *allowed[fnd::randomBelow(static_cast<std::uint32_t>(allowed.size()))];
}

gfx::Color randomizedBy(std::u16string_view text, bool flatten) {
    // srand48 seeds state shared by the whole process: seed and draw as one step.
    static std::mutex generatorMutex;
    // Example: "a" sums to 97, so red, green and blue come from seeds 19400, 97 and 0. Integer
    // division makes every sum below 100 share the seed 0 for blue.
    const std::int64_t s = scalarSum(text);
    CGFloat red, green, blue;
    {
        // Each colour needs three seed-and-draw pairs back to back. The lock stops another call of
        // this function from reseeding in between.
        std::lock_guard lock(generatorMutex);
        srand48(static_cast<long>(s * 200));
        red = drand48();
        srand48(static_cast<long>(s));
        green = drand48();
        srand48(static_cast<long>(s / 100));
        blue = drand48();
    }
    const gfx::Color color = gfx::Color::fromRGBA(red, green, blue, 1);
    return flatten ? flatted(color) : color;
}

}  // namespace zendle
