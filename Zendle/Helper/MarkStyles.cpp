/*
 * Holds the note text's base font and text color as process-wide settings that any thread can read
 * or change; a single mutex guards every access. Getters hand back copies, update replaces only
 * the values it is given, reset restores the defaults, and astrWithAttachment stamps the current
 * values onto a new attachment string.
 */
#include "Zendle/Helper/MarkStyles.h"

#include <mutex>
#include <utility>

namespace zendle {

namespace {

struct Styles {
    gfx::Font baseFont = gfx::Font::systemFont(MarkStyles::defaultFontSize);
    gfx::Color textColor = *gfx::Color::fromHex(MarkStyles::defaultTextColorHex);
};

std::mutex& stylesMutex() {
    static std::mutex mutex;
    return mutex;
}

Styles& styles() {
    static Styles shared;
    return shared;
}

}  // namespace

gfx::Font MarkStyles::baseFont() {
    std::lock_guard lock(stylesMutex());
    return styles().baseFont;
}

gfx::Color MarkStyles::textColor() {
    std::lock_guard lock(stylesMutex());
    return styles().textColor;
}

void MarkStyles::update(const std::optional<gfx::Font>& baseFont, const std::optional<gfx::Color>& textColor) {
    std::lock_guard lock(stylesMutex());
    if (baseFont) styles().baseFont = *baseFont;
    if (textColor) styles().textColor = *textColor;
}

void MarkStyles::reset() {
    std::lock_guard lock(stylesMutex());
    // A freshly built Styles re-reads the default size and color constants, so both fields return
    // to their defaults together under the lock.
    styles() = Styles{};
}

fnd::AttrValue MarkStyles::baseFontValue() { return fnd::AttrValue::boxed(baseFont()); }

fnd::AttrValue MarkStyles::textColorValue() { return fnd::AttrValue::boxed(textColor()); }

// The attributes cover the range 0 to length, so the font and color apply to the whole string the
// attachment makes.
fnd::AttributedString astrWithAttachment(std::shared_ptr<fnd::TextAttachment> attachment) {
    fnd::AttributedString text = fnd::AttributedString::withAttachment(std::move(attachment));
    text.addAttributes({{fnd::AttrKey::font, MarkStyles::baseFontValue()},
                        {fnd::AttrKey::foregroundColor, MarkStyles::textColorValue()}},
                       fnd::Range{0, text.length()});
    return text;
}

}  // namespace zendle
