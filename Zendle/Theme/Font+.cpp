/*
 * Builds and adjusts gfx fonts: picks a family for each design, derives bold and italic variants,
 * compares fonts, and keeps a process-wide font per text style. The bold and italic helpers first
 * ask familyHasFace whether the font's family can supply the wanted face, and fall back to the
 * system font at the same point size when it cannot. sharedFont fills a mutex-guarded map with a
 * style's preferred font on first use, and setSharedFont overwrites an entry, so later sharedFont
 * calls return the font that was set.
 */
#include "Zendle/Theme/Font+.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

namespace zendle {

namespace {

bool endsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Whether the font's family has a face with the trait (the system family has every face).
// Oblique faces count as italic.
bool familyHasFace(const gfx::Font& font, bool wantBold, bool wantItalic) {
    if (font.isSystemFont()) return true;
    for (const std::string& face : gfx::Font::fontNames(font.familyName())) {
        const auto f = gfx::Font::named(face, font.pointSize());
        if (!f) continue;
        const bool bold = f->traits().bold || f->weight() >= gfx::FontWeight::bold;
        const bool slanted = f->traits().italic || face.find("Italic") != std::string::npos ||
                             face.find("Oblique") != std::string::npos;
        // A bold request also needs the slant to match, so a bold italic face does not satisfy a
        // plain bold request; an italic request accepts any slanted face, bold or not.
        if (wantBold && bold && slanted == wantItalic) return true;
        if (!wantBold && wantItalic && slanted) return true;
    }
    return false;
}

struct SharedFonts {
    std::mutex mutex;
    std::map<gfx::TextStyle, gfx::Font> fonts;
};

SharedFonts& sharedFonts() {
    static SharedFonts shared;
    return shared;
}

}  // namespace

std::optional<std::string> designFamily(FontDesign design) {
    const char* family = nullptr;
    switch (design) {
        case FontDesign::standard: return std::string(gfx::Font::kSystemFamily);
        case FontDesign::rounded: return std::nullopt;
        case FontDesign::serif: family = "DejaVu Serif"; break;
        case FontDesign::monospaced: family = "DejaVu Sans Mono"; break;
    }
    // Serif and monospaced are offered only when their family has installed faces; otherwise they
    // give none, like rounded.
    if (family && !gfx::Font::fontNames(family).empty()) return std::string(family);
    return std::nullopt;
}

bool isBold(const gfx::Font& font) {
    const std::string name = font.fontName();
    return font.traits().bold || endsWith(name, "Bold") || endsWith(name, "Medium");
}

bool isSimilar(const gfx::Font& font, const gfx::Font& other, double tolerance) {
    const double larger = std::max(font.pointSize(), other.pointSize());
    // Tolerance is relative to the larger size: 10 and 10.5 pt with 0.05 gives 0.5 ≤ 0.525, so
    // they match when the names agree too.
    return std::abs(font.pointSize() - other.pointSize()) <= larger * tolerance && font.fontName() == other.fontName();
}

gfx::Font cascaded(const gfx::Font& font) { return font; }

gfx::Font systemFont(gfx::CGFloat size, gfx::FontWeight weight, FontDesign design) {
    const auto family = designFamily(design);
    // No family, or the system family, means the system font of that weight.
    if (!family || *family == gfx::Font::kSystemFamily) return gfx::Font::systemFont(size, weight);
    return gfx::Font(*family, size, weight);
}

gfx::Font systemFont(gfx::TextStyle style, FontDesign design) {
    const gfx::Font preferred = gfx::Font::preferredFont(style);
    const auto family = designFamily(design);
    if (!family) return preferred;
    // The preferred style's size, weight and traits are kept and only the family changes.
    return gfx::Font(*family, preferred.pointSize(), preferred.weight(), preferred.traits());
}

gfx::Font weight(const gfx::Font& font, gfx::FontWeight weight) { return font.withWeight(weight); }

gfx::Font italic(const gfx::Font& font) {
    // A family without an italic face gives the italic system font at the same size.
    if (!familyHasFace(font, false, true)) return gfx::Font::italicSystemFont(font.pointSize());
    gfx::Font out = font.withTraits({.bold = false, .italic = true});
    // The bold trait goes with the other traits: a bold face turns into the plain italic.
    if (font.traits().bold || font.weight() >= gfx::FontWeight::bold) out = out.withWeight(gfx::FontWeight::regular);
    return out;
}

gfx::Font bold(const gfx::Font& font) {
    if (!familyHasFace(font, true, false)) return gfx::Font::systemFont(font.pointSize(), gfx::FontWeight::bold);
    gfx::Font out = font.withTraits({.bold = true, .italic = false});
    // A weight below bold is raised to bold; a heavier weight is kept.
    if (out.weight() < gfx::FontWeight::bold) out = out.withWeight(gfx::FontWeight::bold);
    return out;
}

gfx::Font leading(const gfx::Font& font, Leading) { return font; }

gfx::Font sharedFont(gfx::TextStyle style) {
    SharedFonts& shared = sharedFonts();
    std::lock_guard<std::mutex> lock(shared.mutex);
    auto it = shared.fonts.find(style);
    // The first request for a style caches its preferred font; a later change of the preferred
    // font is not seen until setSharedFont replaces the entry.
    if (it == shared.fonts.end()) it = shared.fonts.emplace(style, gfx::Font::preferredFont(style)).first;
    return it->second;
}

void setSharedFont(gfx::TextStyle style, const gfx::Font& font) {
    SharedFonts& shared = sharedFonts();
    std::lock_guard<std::mutex> lock(shared.mutex);
    shared.fonts.insert_or_assign(style, font);
}

}  // namespace zendle
