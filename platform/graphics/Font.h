// Fonts as values: a family, a point size, a weight on the platform's scale and symbolic
// traits. Metrics (line height, ascender, ...) and the lookups by name come from the font
// database (Qt's, reached through gfx::ensureGui()); one point is one pixel at scale 1.
//
// Drawing a font uses its family when installed, else the system family, followed by the
// fallback chain (DejaVu Sans for Latin, Noto Sans CJK SC and TC for Chinese) for glyphs the
// family lacks.
#pragma once

#include <optional>
#include <string>
#include <vector>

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

// The platform's text styles, at the default content size.
enum class TextStyle { largeTitle, title1, title2, title3, headline, subheadline, body, callout, footnote, caption1, caption2 };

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

    // ---- The font database ----
    // The font of that face name ("DejaVuSans-Bold", "NotoSansCJKSC-Light": the family
    // without blanks, then "-" and the style unless it is the regular face) or family name
    // ("DejaVu Sans") at `size`; none when no installed face goes by that name.
    static std::optional<Font> named(const std::string& name, CGFloat size);
    // Installed family names, sorted.
    static std::vector<std::string> familyNames();
    // The face names of an installed family (empty for an unknown one).
    static std::vector<std::string> fontNames(const std::string& family);
    // Adds the fonts in a font file (TrueType, OpenType or a collection) for this process and
    // answers their family names (empty when the file cannot be read as fonts).
    static std::vector<std::string> registerFontFile(const std::string& path);
    // Registers every font file in the main bundle's "fonts" folder, once per process; the
    // lookups above call it themselves. Answers the families added by the first call.
    static std::vector<std::string> registerBundledFonts();
    // The installed family that stands for the system font: DejaVu Sans, else the desktop's
    // general font.
    static std::string systemFamilyName();
    // The families tried, in order, for glyphs the font's own family lacks (installed ones).
    static std::vector<std::string> fallbackFamilies();

    // A text style as a system font: its size and weight (headline is semibold).
    static Font preferredFont(TextStyle style);
    static CGFloat textStyleSize(TextStyle style);

    // The family actually drawn: the font's family when installed, else the system family.
    std::string resolvedFamilyName() const;
    // Metrics in points. The ascender is above the baseline (positive); the descender is
    // below it and, as on the platform, negative. lineHeight = ascender - descender + leading.
    CGFloat ascender() const;
    CGFloat descender() const;
    CGFloat leading() const;
    CGFloat lineHeight() const;
    CGFloat capHeight() const;
    CGFloat xHeight() const;

    bool operator==(const Font&) const = default;

private:
    std::string family_;
    CGFloat pointSize_ = 0;
    FontWeight weight_;
    FontTraits traits_;
};

}  // namespace gfx
