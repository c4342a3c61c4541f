#include "platform/graphics/Font.h"

#include <cmath>
#include <utility>

namespace gfx {

namespace {

struct NamedWeight {
    FontWeight weight;
    const char* name;
};

constexpr NamedWeight kNamedWeights[] = {
    {FontWeight::ultraLight, "UltraLight"}, {FontWeight::thin, "Thin"},   {FontWeight::light, "Light"},
    {FontWeight::regular, "Regular"},       {FontWeight::medium, "Medium"}, {FontWeight::semibold, "Semibold"},
    {FontWeight::bold, "Bold"},             {FontWeight::heavy, "Heavy"}, {FontWeight::black, "Black"},
};

const NamedWeight& nearestNamedWeight(FontWeight w) {
    const NamedWeight* best = &kNamedWeights[0];
    for (const auto& nw : kNamedWeights) {
        if (std::abs(nw.weight.rawValue - w.rawValue) < std::abs(best->weight.rawValue - w.rawValue)) best = &nw;
    }
    return *best;
}

}  // namespace

Font::Font(std::string family, CGFloat pointSize, FontWeight weight, FontTraits traits)
    : family_(std::move(family)), pointSize_(pointSize), weight_(weight), traits_(traits) {}

Font Font::systemFont(CGFloat size, FontWeight weight) { return Font(kSystemFamily, size, weight); }

Font Font::boldSystemFont(CGFloat size) { return Font(kSystemFamily, size, FontWeight::bold, {.bold = true}); }

Font Font::italicSystemFont(CGFloat size) {
    return Font(kSystemFamily, size, FontWeight::regular, {.italic = true});
}

std::string Font::fontName() const {
    std::string base;
    for (char ch : family_) {
        if (ch != ' ') base += ch;
    }
    const NamedWeight& nw = nearestNamedWeight(weight_);
    std::string style = nw.name;
    if (traits_.bold && nw.weight < FontWeight::bold) style = "Bold";
    if (style == "Regular") style.clear();
    if (traits_.italic) style += "Italic";
    return style.empty() ? base : base + "-" + style;
}

Font Font::withSize(CGFloat size) const {
    Font f = *this;
    f.pointSize_ = size;
    return f;
}

Font Font::withWeight(FontWeight weight) const {
    Font f = *this;
    f.weight_ = weight;
    return f;
}

Font Font::withTraits(FontTraits traits) const {
    Font f = *this;
    f.traits_ = traits;
    return f;
}

}  // namespace gfx
