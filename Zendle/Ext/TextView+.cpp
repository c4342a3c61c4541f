/*
 * Text-view helpers that work through the view's positions and ranges. The caret lookup clamps the
 * index, scrolling caps the offset near the content's end, and focusRight probes offsets until the
 * span avoids partialEmoji. setAstr routes to an override or runs the replacement on the main
 * thread.
 */
#include "Zendle/Ext/TextView+.h"

#include <algorithm>

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Text.h"
#include "Zendle/Helper/MarkStyles.h"
#include "Zendle/Utils/Report.h"
#include "Zendle/Utils/TextConst.h"

namespace zendle {

namespace {
// Room left below the content's end when a range near it is scrolled into view.
constexpr gfx::CGFloat kScrollMargin = 50;
// Tries of focusRight: the offset, then one, two and three units further.
constexpr int kFocusTries = 4;
}  // namespace

gfx::Rect caretPos(const ui::TextView& tv, long long index) {
    // The limit is the larger of the attributed and plain lengths. Index 12 in 10 units clamps to
    // 10, and position 11 lies past the end, so the zero rectangle comes back.
    const auto limit = std::max<long long>(tv.attributedText().length(), static_cast<long long>(tv.text().size()));
    const long long i = std::clamp<long long>(index, 0, limit);
    const auto pos = tv.position(tv.beginningOfDocument(), i + 1);
    if (!pos) return gfx::Rect::zero();
    return tv.caretRect(*pos);
}

void scrollToRange(ui::TextView& tv, fnd::Range range, bool select) {
    if (select) tv.select(tv.weak_from_this().lock());
    tv.setSelectedRange(range);
    const gfx::EdgeInsets inset = tv.contentInset();
    const gfx::CGFloat boundsHeight = tv.bounds().height();
    const gfx::CGFloat contentHeight = tv.contentSize().height;
    // Content that already fits within the inset bounds needs no scrolling, so only the selection
    // is set.
    if (boundsHeight - inset.top - inset.bottom >= contentHeight) return;
    const gfx::Rect r = tv.layoutManager().boundingRectForGlyphRange(range);
    // Content 1000, bounds 400 and insets 10 + 10 give a limit of 1000 - 400 + 50 + 20 = 670, so
    // the offset is at most 660.
    const gfx::CGFloat limit = contentHeight - boundsHeight + kScrollMargin + inset.top + inset.bottom;
    const gfx::CGFloat y = std::min(r.origin.y, limit);
    tv.setContentOffset({0, y - inset.top}, true);
}

void focusRight(ui::TextView& tv, long long offset, std::optional<ui::TextPosition> startPos) {
    if (offset == 0) return;
    std::optional<ui::TextPosition> start = startPos;
    if (!start) {
        if (auto sel = tv.selectedTextRange()) start = sel->start;
    }
    if (!start) return;
    const long long step = offset > 0 ? 1 : -1;
    long long o = offset;
    // o moves outward in the offset's direction: offset -2 tries -2, -3, -4 and -5.
    for (int attempt = 0; attempt < kFocusTries; ++attempt, o += step) {
        const auto target = tv.position(*start, o);
        const auto range = target ? tv.textRange(*start, *target) : std::nullopt;
        const auto str = range ? tv.text(*range) : std::nullopt;
        // A missing position, range or text ends the search at once and leaves the selection
        // unchanged.
        if (!str) {
            er("Expect offsetStr");
            return;
        }
        // The first target whose span neither begins nor ends with partialEmoji is taken. If all
        // four tries fail, the caret stays put.
        if (!fnd::hasPrefix(*str, partialEmoji) && !fnd::hasSuffix(*str, partialEmoji)) {
            tv.setSelectedTextRange(tv.textRange(*target, *target));
            return;
        }
    }
}

void resetTypingAttrs(ui::TextView& tv) {
    // One entry at a time, each written back before the next is read.
    auto change = [&tv](const auto& edit) {
        fnd::Attributes attrs = tv.typingAttributes();
        edit(attrs);
        tv.setTypingAttributes(std::move(attrs));
    };
    change([](fnd::Attributes& a) { a.insert_or_assign(fnd::AttrKey::font, MarkStyles::baseFontValue()); });
    change([](fnd::Attributes& a) { a.insert_or_assign(fnd::AttrKey::foregroundColor, MarkStyles::textColorValue()); });
    change([](fnd::Attributes& a) { a.erase(fnd::AttrKey::backgroundColor); });
    change([](fnd::Attributes& a) { a.erase(fnd::AttrKey::underlineStyle); });
    change([](fnd::Attributes& a) { a.erase(fnd::AttrKey::paragraphStyle); });
}

void setAstr(const std::shared_ptr<ui::TextView>& tv, const fnd::AttributedString& astr, bool keepCursor,
             long long cursorOffset, const std::string& src) {
    // Only a view that also derives from AstrSetting takes the override path. A plain view or a
    // null pointer falls through.
    if (auto own = std::dynamic_pointer_cast<AstrSetting>(tv)) {
        own->setAstr(astr, keepCursor, cursorOffset, src);
        return;
    }
    setAstrBase(tv, astr, keepCursor, cursorOffset, src);
}

void setAstrBase(const std::shared_ptr<ui::TextView>& tv, const fnd::AttributedString& astr, bool keepCursor,
                 long long cursorOffset, const std::string& src) {
    (void)src;
    if (!tv) return;
    // tv and astr are captured by value, so a queued block keeps the view alive and holds its own
    // text.
    auto body = [tv, astr, keepCursor, cursorOffset] {
        // The selection is read before the text is replaced, so its old ends can be shifted by
        // cursorOffset afterwards.
        const auto remembered = tv->selectedTextRange();
        tv->setScrollEnabled(false);
        tv->setAttributedText(astr);
        if (astr.length() == 0) resetTypingAttrs(*tv);
        tv->setScrollEnabled(true);
        if (!keepCursor || !remembered) return;
        const auto start = tv->position(remembered->start, cursorOffset);
        const auto end = tv->position(remembered->end, cursorOffset);
        if (start && end) tv->setSelectedTextRange(tv->textRange(*start, *end));
    };
    // On the main thread the text is in place when the call returns. From other threads the call
    // returns before it is applied.
    if (dispatch::MainLoop::isMainThread()) {
        body();
    } else {
        dispatch::Queue::main()->async(std::move(body), dispatch::QoS::userInitiated);
    }
}

}  // namespace zendle
