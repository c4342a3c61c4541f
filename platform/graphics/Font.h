// Fonts as values: a family, a point size, a weight on the platform's scale and symbolic
// traits. Metrics (line height, ascender, ...) and the installed-font lookups come with the
// font database later; nothing here reads the system's fonts.
#pragma once

#include <string>

#include "platform/graphics/Geometry.h"

namespace gfx {

// A weight on the platform's scale, -1 (thinnest) to 1 (heaviest), regular 0.
struct FontWeight {
    CGFloat rawValue = 0;

    static const FontWeight ultraLight;  // -0.8
    static const FontWeight thin;        // -0.6
    static const FontWeight light;       // -0.4
    static const FontWeight regular;     //  0
    static const FontWeight medium;      //  0.23
    static const FontWeight semibold;    //  0.3
    static const FontWeight bold;        //  0.4
    static const FontWeight heavy;       //  0.56
    static const FontWeight black;       //  0.62

    auto operator<=>(const FontWeight&) const = default;
};

inline constexpr FontWeight FontWeight::ultraLight{-0.8};
inline constexpr FontWeight FontWeight::thin{-0.6};
inline constexpr FontWeight FontWeight::light{-0.4};
inline constexpr FontWeight FontWeight::regular{0};
inline constexpr FontWeight FontWeight::medium{0.23};
inline constexpr FontWeight FontWeight::semibold{0.3};
inline constexpr FontWeight FontWeight::bold{0.4};
inline constexpr FontWeight FontWeight::heavy{0.56};
inline constexpr FontWeight FontWeight::black{0.62};

// Symbolic traits, a bit set.
struct FontTraits {
    bool bold = false;
    bool italic = false;
    bool operator==(const FontTraits&) const = default;
};

class Font {
public:
    // The family name the system font goes by.
    static constexpr const char* kSystemFamily = "System";

    Font(std::string family, CGFloat pointSize, FontWeight weight = FontWeight::regular, FontTraits traits = {});

    static Font systemFont(CGFloat size, FontWeight weight = FontWeight::regular);
    // The system font at bold weight with the bold trait.
    static Font boldSystemFont(CGFloat size);
    // The regular system font with the italic trait.
    static Font italicSystemFont(CGFloat size);

    const std::string& familyName() const { return family_; }
    CGFloat pointSize() const { return pointSize_; }
    FontWeight weight() const { return weight_; }
    FontTraits traits() const { return traits_; }
    bool isSystemFont() const { return family_ == kSystemFamily; }
    // The face name: the family without blanks, then "-" and the style when it is not the
    // plain regular face. The style is the weight's name (the nearest named weight;
    // "Regular" is left out), "Bold" when the bold trait is set on a lighter weight, and
    // "Italic" after it for the italic trait: "HelveticaNeue", "HelveticaNeue-Light",
    // "System-Semibold", "System-BoldItalic", "System-Italic".
    std::string fontName() const;

    Font withSize(CGFloat size) const;
    Font withWeight(FontWeight weight) const;
    // The traits replace the font's own.
    Font withTraits(FontTraits traits) const;

    bool operator==(const Font&) const = default;

private:
    std::string family_;
    CGFloat pointSize_ = 0;
    FontWeight weight_;
    FontTraits traits_;
};

}  // namespace gfx
