// Colours as values.
//
// A colour lives in one of three spaces, as on the platform:
//   gray    - white level and alpha (the platform's named greys, `fromWhite`);
//   rgb     - red, green, blue and alpha in extended sRGB (components are not clamped);
//   dynamic - a provider that answers a static colour for an interface style; it is asked
//             anew on every resolution, so the colour follows the style by itself.
// Readers of components resolve a dynamic colour against the calling thread's current
// interface style (see InterfaceStyleScope); `resolved(style)` picks a style explicitly.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/Geometry.h"

namespace fnd {
class Bundle;
}

namespace gfx {

enum class InterfaceStyle { unspecified, light, dark };

// The style dynamic colours resolve against on this thread when no style is given:
// unspecified unless an InterfaceStyleScope is alive (the view tree opens one while it
// draws or resolves colours for a trait collection).
InterfaceStyle currentInterfaceStyle();

class InterfaceStyleScope {
public:
    explicit InterfaceStyleScope(InterfaceStyle style);
    ~InterfaceStyleScope();
    InterfaceStyleScope(const InterfaceStyleScope&) = delete;
    InterfaceStyleScope& operator=(const InterfaceStyleScope&) = delete;

private:
    InterfaceStyle saved_;
};

struct RGBA {
    CGFloat red = 0, green = 0, blue = 0, alpha = 0;
    bool operator==(const RGBA&) const = default;
};
// Hue, saturation and brightness all 0 to 1 (hue as a fraction of the full turn).
struct HSBA {
    CGFloat hue = 0, saturation = 0, brightness = 0, alpha = 0;
    bool operator==(const HSBA&) const = default;
};
struct WhiteAlpha {
    CGFloat white = 0, alpha = 0;
    bool operator==(const WhiteAlpha&) const = default;
};

class Color {
public:
    enum class Space { gray, rgb, dynamic };
    using Provider = std::function<Color(InterfaceStyle)>;

    // Transparent black in the gray space (the same value as clear()).
    Color() = default;

    static Color fromRGBA(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha = 1);
    static Color fromWhite(CGFloat white, CGFloat alpha = 1);
    // An rgb colour; hue is a fraction of the full turn (0 and 1 are both red).
    static Color fromHSB(CGFloat hue, CGFloat saturation, CGFloat brightness, CGFloat alpha = 1);
    // An rgb colour of a packed RRGGBBAA value, each byte over 255.
    static Color fromRGBA32(std::uint32_t rrggbbaa);
    // Strict hex text: an optional "#", then exactly 6 ("RRGGBB", opaque) or 8 ("RRGGBBAA")
    // hex digits of either case. Anything else gives none.
    static std::optional<Color> fromHex(std::string_view text);
    // A colour resolved by interface style through `provider`. The provider may run on any
    // thread at any later time; a provider answering a dynamic colour is resolved again.
    static Color dynamic(Provider provider);
    // The colour of that name in the bundle's colour table "Colors.json" (main bundle when
    // none is given): an object of name -> "RRGGBB[AA]" or name -> {"light": hex, "dark": hex}
    // ("light" also serves unspecified). Tables are read once per bundle folder. None when the
    // table, the name or a hex is missing or malformed.
    static std::optional<Color> named(const std::string& name, const fnd::Bundle* bundle = nullptr);

    Space space() const { return space_; }
    bool isDynamic() const { return space_ == Space::dynamic; }
    // This colour when static; else the provider's answer for `style` (resolved down to a
    // static colour).
    Color resolved(InterfaceStyle style) const;
    // The components in the colour's own space: {white, alpha} or {red, green, blue, alpha}
    // (dynamic colours resolve first).
    std::vector<CGFloat> components() const;
    std::size_t numberOfComponents() const { return components().size(); }
    CGFloat alpha() const;
    // The colour as red, green, blue and alpha (a gray converts to equal channels). Always
    // present for the current spaces; none is the answer for colours with no RGB form.
    std::optional<RGBA> rgba() const;
    std::optional<HSBA> hsba() const;
    // Gray colours only; none for rgb.
    std::optional<WhiteAlpha> whiteAlpha() const;
    // The same colour with another alpha, in the same space; a dynamic colour stays dynamic.
    Color withAlpha(CGFloat alpha) const;

    // Same space and components; dynamic colours are equal when they share one provider
    // (copies of one dynamic colour).
    bool operator==(const Color& other) const;

    // "gray(w, a)", "rgb(r, g, b, a)", "dynamic".
    std::string description() const;

    // ---- The platform's named colours ----
    // Grays: white levels 0, 1/3, 0.5, 2/3, 1; clear is white 0 at alpha 0.
    static Color black();
    static Color darkGray();
    static Color gray();
    static Color lightGray();
    static Color white();
    static Color clear();
    // RGB: red (1,0,0), green (0,1,0), blue (0,0,1), cyan (0,1,1), yellow (1,1,0),
    // magenta (1,0,1), orange (1,0.5,0), purple (0.5,0,0.5), brown (0.6,0.4,0.2).
    static Color red();
    static Color green();
    static Color blue();
    static Color cyan();
    static Color yellow();
    static Color magenta();
    static Color orange();
    static Color purple();
    static Color brown();
    // Fixed text colours: white at alpha 0.6, black.
    static Color lightText();
    static Color darkText();
    // Adaptive system colours (dynamic: light and dark variants).
    static Color label();
    static Color secondaryLabel();
    static Color tertiaryLabel();
    static Color quaternaryLabel();
    static Color placeholderText();
    static Color link();
    static Color separator();
    static Color opaqueSeparator();
    static Color systemBackground();
    static Color secondarySystemBackground();
    static Color tertiarySystemBackground();
    static Color systemGroupedBackground();
    static Color secondarySystemGroupedBackground();
    static Color tertiarySystemGroupedBackground();
    static Color systemFill();
    static Color secondarySystemFill();
    static Color tertiarySystemFill();
    static Color quaternarySystemFill();
    static Color systemGray();
    static Color systemGray2();
    static Color systemGray3();
    static Color systemGray4();
    static Color systemGray5();
    static Color systemGray6();
    static Color systemBlue();
    static Color systemPurple();
    static Color systemGreen();
    static Color systemYellow();
    static Color systemOrange();
    static Color systemPink();
    static Color systemRed();
    static Color systemTeal();
    static Color systemIndigo();

private:
    Space space_ = Space::gray;
    // gray: {white, alpha, -, -}; rgb: {red, green, blue, alpha}.
    std::array<CGFloat, 4> c_{0, 0, 0, 0};
    std::shared_ptr<const Provider> provider_;
};

std::ostream& operator<<(std::ostream& os, const Color& c);

}  // namespace gfx
