/*
 * Builds and reads colour values in three spaces: gray and rgb colours keep their components in a
 * four-slot array, while dynamic colours hold a shared provider that maps an interface style to
 * another colour. Every reader (components, rgba, hsba, whiteAlpha) first resolves the colour
 * against the calling thread's style, which an InterfaceStyleScope sets and later restores. Named
 * colours come either from a bundle's Colors.json, parsed once per table path into a cache guarded
 * by a mutex, or from built-in accessors that each make their colour once, so copies of a dynamic
 * one share its provider and compare equal.
 */
#include "platform/graphics/Color.h"

#include <cmath>
#include <map>
#include <mutex>
#include <sstream>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Text.h"

namespace gfx {

// ---- Interface style of the calling thread ----

namespace {
// Each thread has its own style, so a scope opened on one thread never changes how another thread
// resolves dynamic colours; the providers in this file answer their light variant for unspecified.
thread_local InterfaceStyle tCurrentStyle = InterfaceStyle::unspecified;
}

InterfaceStyle currentInterfaceStyle() { return tCurrentStyle; }

// Keeps the previous style so the destructor can put it back; nested scopes therefore unwind in
// reverse order, e.g. a dark scope inside a light one returns to light when it ends.
InterfaceStyleScope::InterfaceStyleScope(InterfaceStyle style) : saved_(tCurrentStyle) { tCurrentStyle = style; }

InterfaceStyleScope::~InterfaceStyleScope() { tCurrentStyle = saved_; }

// ---- Construction ----

Color Color::fromRGBA(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha) {
    Color c;
    c.space_ = Space::rgb;
    c.c_ = {red, green, blue, alpha};
    return c;
}

Color Color::fromWhite(CGFloat white, CGFloat alpha) {
    Color c;
    // No space is set, so the default gray space is kept; slots 2 and 3 stay 0, so equality of two
    // grays depends only on white and alpha.
    c.c_ = {white, alpha, 0, 0};
    return c;
}

Color Color::fromHSB(CGFloat hue, CGFloat saturation, CGFloat brightness, CGFloat alpha) {
    // Hue wraps into [0, 1): 1.25 gives 0.25, and -0.25 gives 0.75 after the negative step, so any
    // number of full turns maps to the same colour.
    CGFloat h = std::fmod(hue, 1.0);
    if (h < 0) h += 1;
    // Scaling by 6 splits the turn into six sectors; the integer part picks the sector and f is
    // the position inside it. Example: hue 0.25, saturation 1, brightness 1 gives h = 1.5, sector
    // 1, f = 0.5, so q = 0.5 and the result is rgb (0.5, 1, 0).
    h *= 6;
    // The extra % 6 keeps the sector in 0..5 even if the multiply rounds h up to exactly 6.
    const int sector = static_cast<int>(std::floor(h)) % 6;
    const CGFloat f = h - std::floor(h);
    const CGFloat v = brightness;
    const CGFloat p = v * (1 - saturation);
    const CGFloat q = v * (1 - saturation * f);
    const CGFloat t = v * (1 - saturation * (1 - f));
    switch (sector) {
        case 0: return fromRGBA(v, t, p, alpha);
        case 1: return fromRGBA(q, v, p, alpha);
        case 2: return fromRGBA(p, v, t, alpha);
        case 3: return fromRGBA(p, q, v, alpha);
        case 4: return fromRGBA(t, p, v, alpha);
        default: return fromRGBA(v, p, q, alpha);
    }
}

Color Color::fromRGBA32(std::uint32_t v) {
    // Takes the byte at each shift and divides it by 255, so 0xFF800000 gives red 1, green
    // 128/255, blue 0 and alpha 0.
    auto byte = [v](int shift) { return static_cast<CGFloat>((v >> shift) & 0xFFu) / 255.0; };
    return fromRGBA(byte(24), byte(16), byte(8), byte(0));
}

std::optional<Color> Color::fromHex(std::string_view text) {
    // Only one leading '#' is dropped; a second one fails the digit check below.
    if (!text.empty() && text.front() == '#') text.remove_prefix(1);
    if (text.size() != 6 && text.size() != 8) return std::nullopt;
    std::uint32_t v = 0;
    for (char ch : text) {
        int digit;
        if (ch >= '0' && ch <= '9')
            digit = ch - '0';
        else if (ch >= 'a' && ch <= 'f')
            digit = ch - 'a' + 10;
        else if (ch >= 'A' && ch <= 'F')
            digit = ch - 'A' + 10;
        else
            return std::nullopt;
        // Each digit adds four bits; eight digits fill the 32 bits exactly, so nothing is lost.
        v = (v << 4) | static_cast<std::uint32_t>(digit);
    }
    // Six digits carry no alpha, so the value moves up a byte and gets 0xFF: "#FF8000" becomes
    // 0xFF8000FF, fully opaque.
    if (text.size() == 6) v = (v << 8) | 0xFFu;
    return fromRGBA32(v);
}

Color Color::dynamic(Provider provider) {
    Color c;
    c.space_ = Space::dynamic;
    // The provider sits behind a shared_ptr to const, so copies of this colour share one provider,
    // which is what operator== compares for dynamic colours.
    c.provider_ = std::make_shared<const Provider>(std::move(provider));
    return c;
}

// ---- Named colours from a bundle's table ----

namespace {

using ColorTable = std::map<std::string, Color>;

std::optional<Color> colorFromTableEntry(const fnd::Json& entry) {
    // A plain string is one static colour for every style.
    if (entry.is_string()) return Color::fromHex(entry.get<std::string>());
    if (!entry.is_object()) return std::nullopt;
    auto variant = [&entry](const char* key) -> std::optional<Color> {
        auto it = entry.find(key);
        if (it == entry.end() || !it->is_string()) return std::nullopt;
        return Color::fromHex(it->get<std::string>());
    };
    // An object needs a string "light" or the entry is dropped; without a usable "dark" the light
    // colour is returned as a static colour, not a dynamic one.
    auto light = variant("light");
    if (!light) return std::nullopt;
    auto dark = variant("dark");
    if (!dark) return light;
    // Both variants are copied into the provider, which answers dark only for the dark style;
    // light and unspecified get the light variant.
    return Color::dynamic([light = *light, dark = *dark](InterfaceStyle style) {
        return style == InterfaceStyle::dark ? dark : light;
    });
}

// Never returns null: a missing file or a root that is not a JSON object gives an empty table,
// which the cache keeps so the file is not read again.
std::shared_ptr<const ColorTable> loadColorTable(const std::string& path) {
    auto table = std::make_shared<ColorTable>();
    auto bytes = fnd::Files::read(path);
    if (!bytes) return table;
    auto json = fnd::Json::parse(*bytes, nullptr, false);
    if (!json.is_object()) return table;
    for (auto it = json.begin(); it != json.end(); ++it) {
        // Entries that give no colour are skipped, so one bad entry does not hide the others.
        if (auto c = colorFromTableEntry(it.value())) table->emplace(it.key(), *c);
    }
    return table;
}

}  // namespace

std::optional<Color> Color::named(const std::string& name, const fnd::Bundle* bundle) {
    // Keeps the main bundle alive while its path is read, since `bundle` is only a raw pointer.
    std::shared_ptr<fnd::Bundle> mainBundle;
    if (!bundle) {
        mainBundle = fnd::Bundle::main();
        bundle = mainBundle.get();
    }
    // The cache key is the table file's path, so two Bundle objects for the same folder share one
    // table.
    const std::string path = bundle->bundlePath() + "/Colors.json";
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<const ColorTable>> tables;
    std::shared_ptr<const ColorTable> table;
    {
        // The lock covers only the map lookup and the first load; a shared table is const, so the
        // name lookup below runs unlocked.
        std::lock_guard lock(mutex);
        auto& slot = tables[path];
        // operator[] inserts an empty slot on first use; loadColorTable never returns null, so
        // each path is read at most once, even when its file is missing.
        if (!slot) slot = loadColorTable(path);
        table = slot;
    }
    auto it = table->find(name);
    if (it == table->end()) return std::nullopt;
    return it->second;
}

// ---- Reading ----

Color Color::resolved(InterfaceStyle style) const {
    // Resolution repeats because a provider may answer another dynamic colour; the loop stops at
    // the first gray or rgb result.
    Color c = *this;
    while (c.space_ == Space::dynamic) c = (*c.provider_)(style);
    return c;
}

std::vector<CGFloat> Color::components() const {
    const Color c = resolved(currentInterfaceStyle());
    // Gray gives two components and rgb four, so alpha() can always take the last one.
    if (c.space_ == Space::gray) return {c.c_[0], c.c_[1]};
    return {c.c_.begin(), c.c_.end()};
}

CGFloat Color::alpha() const { return components().back(); }

std::optional<RGBA> Color::rgba() const {
    const Color c = resolved(currentInterfaceStyle());
    // A white level w becomes the channels (w, w, w) with its alpha.
    if (c.space_ == Space::gray) return RGBA{c.c_[0], c.c_[0], c.c_[0], c.c_[1]};
    return RGBA{c.c_[0], c.c_[1], c.c_[2], c.c_[3]};
}

std::optional<HSBA> Color::hsba() const {
    const auto v = rgba();
    if (!v) return std::nullopt;
    // Brightness is the largest channel and saturation the spread over it; a zero maximum (black)
    // gets saturation 0 instead of a division by zero.
    const CGFloat mx = std::max({v->red, v->green, v->blue});
    const CGFloat mn = std::min({v->red, v->green, v->blue});
    const CGFloat delta = mx - mn;
    HSBA out{0, mx == 0 ? 0 : delta / mx, mx, v->alpha};
    // With no spread (any gray) the hue stays 0.
    if (delta > 0) {
        CGFloat h;
        // The largest channel picks a base of 0, 2 or 4 sixths. Example: rgb (1, 0.5, 0) gives
        // delta 1 and h = 0.5, so hue 0.5 / 6 ≈ 0.083, saturation 1, brightness 1.
        if (mx == v->red)
            h = (v->green - v->blue) / delta;
        else if (mx == v->green)
            h = 2 + (v->blue - v->red) / delta;
        else
            h = 4 + (v->red - v->green) / delta;
        h /= 6;
        // A red maximum with blue above green gives a negative h, wrapped into [0, 1).
        if (h < 0) h += 1;
        out.hue = h;
    }
    return out;
}

std::optional<WhiteAlpha> Color::whiteAlpha() const {
    const Color c = resolved(currentInterfaceStyle());
    // Checked after resolving, so a dynamic colour whose answer for the current style is gray also
    // succeeds.
    if (c.space_ != Space::gray) return std::nullopt;
    return WhiteAlpha{c.c_[0], c.c_[1]};
}

Color Color::withAlpha(CGFloat alpha) const {
    // A dynamic colour stays dynamic: the new provider resolves the old one's answer down to a
    // static colour for the style, then sets its alpha. It is a new provider, so the result never
    // compares equal to the original.
    if (space_ == Space::dynamic) {
        auto provider = provider_;
        return dynamic([provider, alpha](InterfaceStyle style) {
            return (*provider)(style).resolved(style).withAlpha(alpha);
        });
    }
    Color c = *this;
    // Alpha sits in slot 1 for gray and in slot 3 for rgb.
    c.c_[space_ == Space::gray ? 1 : 3] = alpha;
    return c;
}

bool Color::operator==(const Color& other) const {
    if (space_ != other.space_) return false;
    // Dynamic colours compare by provider identity, so two separately made dynamic colours with
    // the same variants are unequal.
    if (space_ == Space::dynamic) return provider_ == other.provider_;
    return c_ == other.c_;
}

std::string Color::description() const {
    // Dynamic colours are not resolved here, so the text does not depend on the thread's style.
    if (space_ == Space::dynamic) return "dynamic";
    auto f = [](CGFloat v) { return fnd::formatDouble(v); };
    if (space_ == Space::gray) return "gray(" + f(c_[0]) + ", " + f(c_[1]) + ")";
    return "rgb(" + f(c_[0]) + ", " + f(c_[1]) + ", " + f(c_[2]) + ", " + f(c_[3]) + ")";
}

std::ostream& operator<<(std::ostream& os, const Color& c) { return os << c.description(); }

// ---- Named colours ----

namespace {

// 8-bit components over 255.
Color rgb8(int r, int g, int b, CGFloat alpha = 1) { return Color::fromRGBA(r / 255.0, g / 255.0, b / 255.0, alpha); }

// Same rule as table entries: the dark variant for the dark style only, the light one otherwise.
Color adaptive(Color light, Color dark) {
    return Color::dynamic([light, dark](InterfaceStyle style) { return style == InterfaceStyle::dark ? dark : light; });
}

}  // namespace

// Each named colour is made once, so copies of a dynamic one compare equal.
#define GFX_NAMED_COLOR(name, value)        \
    Color Color::name() {                   \
        static const Color c = value;       \
        return c;                           \
    }

// A function-local static is initialised once, on the first call, with the language's thread-safe
// initialisation; every call then returns a copy of that one value.
GFX_NAMED_COLOR(black, fromWhite(0))
GFX_NAMED_COLOR(darkGray, fromWhite(1.0 / 3))
GFX_NAMED_COLOR(gray, fromWhite(0.5))
GFX_NAMED_COLOR(lightGray, fromWhite(2.0 / 3))
GFX_NAMED_COLOR(white, fromWhite(1))
GFX_NAMED_COLOR(clear, fromWhite(0, 0))
GFX_NAMED_COLOR(red, fromRGBA(1, 0, 0))
GFX_NAMED_COLOR(green, fromRGBA(0, 1, 0))
GFX_NAMED_COLOR(blue, fromRGBA(0, 0, 1))
GFX_NAMED_COLOR(cyan, fromRGBA(0, 1, 1))
GFX_NAMED_COLOR(yellow, fromRGBA(1, 1, 0))
GFX_NAMED_COLOR(magenta, fromRGBA(1, 0, 1))
GFX_NAMED_COLOR(orange, fromRGBA(1, 0.5, 0))
GFX_NAMED_COLOR(purple, fromRGBA(0.5, 0, 0.5))
GFX_NAMED_COLOR(brown, fromRGBA(0.6, 0.4, 0.2))
GFX_NAMED_COLOR(lightText, fromWhite(1, 0.6))
GFX_NAMED_COLOR(darkText, fromWhite(0, 1))
GFX_NAMED_COLOR(label, adaptive(rgb8(0, 0, 0), rgb8(255, 255, 255)))
GFX_NAMED_COLOR(secondaryLabel, adaptive(rgb8(60, 60, 67, 0.6), rgb8(235, 235, 245, 0.6)))
GFX_NAMED_COLOR(tertiaryLabel, adaptive(rgb8(60, 60, 67, 0.3), rgb8(235, 235, 245, 0.3)))
GFX_NAMED_COLOR(quaternaryLabel, adaptive(rgb8(60, 60, 67, 0.18), rgb8(235, 235, 245, 0.16)))
GFX_NAMED_COLOR(placeholderText, adaptive(rgb8(60, 60, 67, 0.3), rgb8(235, 235, 245, 0.3)))
GFX_NAMED_COLOR(link, adaptive(rgb8(0, 122, 255), rgb8(9, 132, 255)))
GFX_NAMED_COLOR(separator, adaptive(rgb8(60, 60, 67, 0.29), rgb8(84, 84, 88, 0.6)))
GFX_NAMED_COLOR(opaqueSeparator, adaptive(rgb8(198, 198, 200), rgb8(56, 56, 58)))
GFX_NAMED_COLOR(systemBackground, adaptive(rgb8(255, 255, 255), rgb8(0, 0, 0)))
GFX_NAMED_COLOR(secondarySystemBackground, adaptive(rgb8(242, 242, 247), rgb8(28, 28, 30)))
GFX_NAMED_COLOR(tertiarySystemBackground, adaptive(rgb8(255, 255, 255), rgb8(44, 44, 46)))
GFX_NAMED_COLOR(systemGroupedBackground, adaptive(rgb8(242, 242, 247), rgb8(0, 0, 0)))
GFX_NAMED_COLOR(secondarySystemGroupedBackground, adaptive(rgb8(255, 255, 255), rgb8(28, 28, 30)))
GFX_NAMED_COLOR(tertiarySystemGroupedBackground, adaptive(rgb8(242, 242, 247), rgb8(44, 44, 46)))
GFX_NAMED_COLOR(systemFill, adaptive(rgb8(120, 120, 128, 0.2), rgb8(120, 120, 128, 0.36)))
GFX_NAMED_COLOR(secondarySystemFill, adaptive(rgb8(120, 120, 128, 0.16), rgb8(120, 120, 128, 0.32)))
GFX_NAMED_COLOR(tertiarySystemFill, adaptive(rgb8(118, 118, 128, 0.12), rgb8(118, 118, 128, 0.24)))
GFX_NAMED_COLOR(quaternarySystemFill, adaptive(rgb8(116, 116, 128, 0.08), rgb8(118, 118, 128, 0.18)))
GFX_NAMED_COLOR(systemGray, adaptive(rgb8(142, 142, 147), rgb8(142, 142, 147)))
GFX_NAMED_COLOR(systemGray2, adaptive(rgb8(174, 174, 178), rgb8(99, 99, 102)))
GFX_NAMED_COLOR(systemGray3, adaptive(rgb8(199, 199, 204), rgb8(72, 72, 74)))
GFX_NAMED_COLOR(systemGray4, adaptive(rgb8(209, 209, 214), rgb8(58, 58, 60)))
GFX_NAMED_COLOR(systemGray5, adaptive(rgb8(229, 229, 234), rgb8(44, 44, 46)))
GFX_NAMED_COLOR(systemGray6, adaptive(rgb8(242, 242, 247), rgb8(28, 28, 30)))
GFX_NAMED_COLOR(systemBlue, adaptive(rgb8(0, 122, 255), rgb8(10, 132, 255)))
GFX_NAMED_COLOR(systemPurple, adaptive(rgb8(175, 82, 222), rgb8(191, 90, 242)))
GFX_NAMED_COLOR(systemGreen, adaptive(rgb8(52, 199, 89), rgb8(48, 209, 88)))
GFX_NAMED_COLOR(systemYellow, adaptive(rgb8(255, 204, 0), rgb8(255, 214, 10)))
GFX_NAMED_COLOR(systemOrange, adaptive(rgb8(255, 149, 0), rgb8(255, 159, 10)))
GFX_NAMED_COLOR(systemPink, adaptive(rgb8(255, 45, 85), rgb8(255, 55, 95)))
GFX_NAMED_COLOR(systemRed, adaptive(rgb8(255, 59, 48), rgb8(255, 69, 58)))
GFX_NAMED_COLOR(systemTeal, adaptive(rgb8(90, 200, 250), rgb8(100, 210, 255)))
GFX_NAMED_COLOR(systemIndigo, adaptive(rgb8(88, 86, 214), rgb8(94, 92, 230)))

#undef GFX_NAMED_COLOR

}  // namespace gfx
