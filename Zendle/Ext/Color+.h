// Colour helpers: hex texts and packed RRGGBBAA integers, component adjustments, the named
// colour constants and the fixed palettes with their random and indexed picks.
//
// The application writes colours as hex texts ("RRGGBB" or "RRGGBBAA", either case, an
// optional "#" or "0x"). A packed colour holds red in bits 24-31, green 16-23, blue 8-15 and
// alpha 0-7, each byte over 255 giving the component.
//
// Declarative colours are gfx::Color values as well: the palette of dark backgrounds and
// `hex` below serve them, and the system colours they wrap are gfx::Color's named colours.
//
// Everything is a pure function or a constant made once on first use (safe against
// concurrent first use), except the random picks and `randomizedBy`, which reseeds the C
// library's process-wide drand48 generator under a lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"

namespace zendle {

using gfx::CGFloat;

struct ColorComponents {
    CGFloat red = 0, green = 0, blue = 0, alpha = 0;
    bool operator==(const ColorComponents&) const = default;
};

// A tally by key. Nothing in the application counts with it yet.
struct Counter {
    std::unordered_map<std::string, std::int64_t> keyToCounts;
};

// ---- Hex texts and packed values ----

// The packed RRGGBBAA value of a hex text, 0 when the text is not a colour. The text is
// trimmed of white space and line breaks and upper-cased; one leading "#" or a leading "0X"
// is dropped; six remaining characters get the alpha "ff"; any length but 6 or 8 then gives
// 0. The rest is read as leading hex digits (no digit: 0).
std::uint64_t hexToUInt(std::u16string_view hex);
std::uint64_t hexToUInt(std::string_view hex);
// The rgb colour of hexToUInt(hex); a text that is not a colour gives transparent black.
gfx::Color colorWithHex(std::u16string_view hex);
gfx::Color colorWithHex(std::string_view hex);
// A packed value whose top byte (bits 24-31) is zero is read as RRGGBB with alpha 255,
// otherwise as RRGGBBAA (so 0xFF0000 and 0xFF0000FF are both opaque red).
gfx::Color colorWithHexVal(std::uint64_t hexVal);
// Bytes 3, 2, 1, 0 of the value over 255.
CGFloat redVal(std::uint64_t hexVal);
CGFloat greenVal(std::uint64_t hexVal);
CGFloat blueVal(std::uint64_t hexVal);
CGFloat alphaVal(std::uint64_t hexVal);
// "RRGGBB" (and "AA" with includeAlpha) from the components in the colour's own space, each
// times 255 in single precision, rounded half away from zero, at least two upper-case hex
// digits. None for a colour of the gray space (fewer than three components).
std::optional<std::string> hexVal(const gfx::Color& color, bool includeAlpha);
// Red, green, blue and alpha; all 0 when the colour has no RGB form.
ColorComponents components(const gfx::Color& color);

// ---- Construction and adjustment ----

// Hue in degrees, saturation and brightness in percent; alpha 1.
gfx::Color colorFromHSB(int hue, int saturation, int brightness);
// Components 0-255, each over 255. A component below 0 or above 255 is reported ("Invalid
// red component:300") and used as it is, not clamped.
gfx::Color colorFrom255(int red, int green, int blue, int alpha);
// 0.299 red + 0.587 green + 0.114 blue < 0.58.
bool isDark(const gfx::Color& color);
// Same hue, saturation and alpha; brightness x 1.3 (at most 1) / x 0.75.
gfx::Color lighter(const gfx::Color& color);
gfx::Color darker(const gfx::Color& color);
// Same hue, brightness and alpha; saturation at most 0.5.
gfx::Color flatted(const gfx::Color& color);
gfx::Color withAlpha(const gfx::Color& color, CGFloat alpha);
gfx::Color withSlightAlpha(const gfx::Color& color);  // alpha 0.9
// Red, green, blue and alpha each (1 - t) x from + t x to.
gfx::Color interpolate(const gfx::Color& from, const gfx::Color& to, CGFloat t);
// Not made yet: reports "implement" and answers white.
gfx::Color randomColor();
// An image of width x height points at the screen scale filled with the colour; null for a
// side of 0 or less.
gfx::ImagePtr image(const gfx::Color& color, CGFloat width, CGFloat height);

// ---- Named colours ----

const gfx::Color& softBlackBg();             // black, alpha 0.4
const gfx::Color& fabLighterText();          // "555555"
const gfx::Color& fabPink();                 // "E5849D"
const gfx::Color& fabDarkTitle();            // "111111"
const gfx::Color& fabBlueLight();            // "90befb"
const gfx::Color& fabBlueDark();             // "71c6d4"
const gfx::Color& fabBlueDarker();           // "5ebece"
const gfx::Color& fabBlueDarkest();          // "4ab6c8"
const gfx::Color& fabWhite();                // "f9f6f6"
const gfx::Color& veskLightGray();           // "eeeeee"
const gfx::Color& veskDarkGray();            // "444444"
const gfx::Color& veskChatBgBlue();          // "9de8fc"
const gfx::Color& veskChatBgGreen();         // "45c159"
const gfx::Color& veskChatBgWhite();         // "e6e6e6"
const gfx::Color& veskBlueMark();            // "b1caedaa"
const gfx::Color& veskGreenHighlight();      // "bbff73aa"
const gfx::Color& veskDarkGreenHighlight();  // "95cc5caa"
const gfx::Color& veskMilkWhite();           // white 1.0, alpha 0.9
const gfx::Color& veskFlatBlack();           // HSB 0, 0, 17
const gfx::Color& veskFlatWhite();           // HSB 192, 2, 95
const gfx::Color& veskFlatWhiteDark();       // HSB 204, 5, 78
const gfx::Color& veskTextBlack();           // 84, 77, 77, 255
const gfx::Color& veskLightBlack();          // white 0.1
const gfx::Color& veskLighterBlack();        // white 0.2
const gfx::Color& veskDarkestGray();         // white 0.5
const gfx::Color& veskDarkerGray();          // white 0.6
const gfx::Color& veskGray();                // white 0.8
const gfx::Color& veskLighterGray();         // white 0.9
const gfx::Color& veskLightestGray();        // white 0.95
const gfx::Color& veskDividerGray();         // light gray, alpha 0.4
const gfx::Color& veskLightDividerGray();    // light gray, alpha 0.1
const gfx::Color& veskLightPowderBlue();     // HSB 222, 24, 95, alpha 0.5
const gfx::Color& veskPowderBlue();          // HSB 222, 24, 95
const gfx::Color& veskSandBlue();            // "c8f3ff"
const gfx::Color& veskSoftBlue();            // "b0ecfd"
const gfx::Color& veskSkyBlue();             // HSB 204, 76, 86
const gfx::Color& veskLighterSand();         // "fffae7"
const gfx::Color& veskLightSand();           // "fcf1e5"
const gfx::Color& veskSand();                // "fae3cb"
const gfx::Color& veskLighterOrange();       // "f6c897"
const gfx::Color& veskLightOrange();         // "f0a453"
const gfx::Color& veskDeepOrange();          // "d96d00"
const gfx::Color& veskDeeperOrange();        // "cc5500"
const gfx::Color& veskOrangeRed();           // "d94200"
const gfx::Color& veskHighlighted();         // "f8a01977"
const gfx::Color& veskDisabled();            // dark gray, alpha 0.3

// ---- Palettes ----

// Seven reds.
const std::vector<std::string>& flatRedHexes();
const std::vector<gfx::Color>& flatReds();
// Entry |at| modulo 7 of flatReds().
const gfx::Color& flatRed(std::int64_t at);

// Seven dark backgrounds (declarative colours, sRGB).
const std::vector<std::string>& flatBgHexes();
const std::vector<gfx::Color>& flatBgs();
// Entry |at| modulo 7.
const gfx::Color& flatBg(std::int64_t at);
// A uniformly random entry.
const gfx::Color& randomFlatBg();
// Chosen by the text: k = |sum of its Unicode scalars| modulo 7; entry k - 1, or the first
// for k = 0 (so the last entry is never chosen).
const gfx::Color& randomFlatBgBy(std::u16string_view text);
// A declarative colour's hex: hexVal without alpha.
std::optional<std::string> hex(const gfx::Color& color);
// The named colour "accent" of the main bundle's colour table (clear when it has none).
const gfx::Color& accentColor();

// The flat palettes: 24 colours each, in this order; entry k of the dark palette is the
// darker shade of entry k of the base palette.
enum class Flat : std::size_t {
    black, blue, brown, coffee, forestGreen, gray, green, lime, magenta, maroon, mint, navyBlue,
    orange, pink, plum, powderBlue, purple, red, sand, skyBlue, teal, watermelon, white, yellow
};
const std::vector<gfx::Color>& flatPalette();
const std::vector<gfx::Color>& flatDarkPalette();
const gfx::Color& flatPalette(Flat entry);
const gfx::Color& flatDarkPalette(Flat entry);
// A uniformly random entry of the allowed palettes (the base palette unless base shades are
// left out, then the dark one unless dark shades are left out); the base orange when both
// are left out.
const gfx::Color& randomFlatColor(bool withoutDarkShades, bool withoutBaseShades);
// The same text always gives the same colour: with s the sum of the text's Unicode scalars,
// drand48 seeded with s x 200 gives red, seeded with s green, seeded with s / 100 blue;
// alpha 1; the flatted form when `flatten` is set.
gfx::Color randomizedBy(std::u16string_view text, bool flatten);

}  // namespace zendle
