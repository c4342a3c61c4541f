/*
 * Tests the TextView+.h helpers, in this order: caret rectangles by character index, then
 * scrolling a range into view, then moving the caret by whole characters, then resetting typing
 * attributes to the MarkStyles values, and last setAstr. setAstr replaces the attributed text and
 * can move the kept selection by an offset. The fixture builds a 300 x 200 text view with a
 * 17-point system font on a manual clock, so MainLoop::runFor lets scrolls settle. setAstr is also
 * called from a worker thread, where its work waits on the main queue. It is called through the
 * AstrSetting interface too, where a subclass's override takes the call.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

#include "Zendle/Ext/TextView+.h"
#include "Zendle/Helper/MarkStyles.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/graphics/ParagraphStyle.h"
#include "tests/support/TestSupport.h"

namespace {

using zendle_test::LogCapture;

class TextViewExtTest : public zendle_test::ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        view = ui::make<ui::TextView>(gfx::Rect(0, 0, 300, 200));
        view->setFont(gfx::Font::systemFont(17));
    }
    std::shared_ptr<ui::TextView> view;
};

// Builds count numbered lines and then a last line with no newline; lines(60) is tall enough to
// scroll a 200-point-high view.
std::u16string lines(int count) {
    std::u16string text;
    for (int i = 0; i < count; ++i) text += u"line " + fnd::u16(std::to_string(i)) + u"\n";
    return text + u"the end";
}

TEST_F(TextViewExtTest, CaretPosIsAfterTheCharacterAndZeroAtTheEnd) {
    view->setText(u"abc");
    // caretPos(view, i) is expected to match caretRect at i + 1. A negative i is treated as 0, and
    // an i at or past the text length gives the zero rect.
    const gfx::Rect afterFirst = view->caretRect({1});
    EXPECT_FALSE(afterFirst == gfx::Rect::zero());
    EXPECT_EQ(zendle::caretPos(*view, -5), afterFirst);
    EXPECT_EQ(zendle::caretPos(*view, 0), afterFirst);
    EXPECT_EQ(zendle::caretPos(*view, 2), view->caretRect({3}));
    for (long long atOrPastEnd : {3LL, 100LL}) EXPECT_EQ(zendle::caretPos(*view, atOrPastEnd), gfx::Rect::zero());
}

TEST_F(TextViewExtTest, ScrollToRangeOnAShortTextOnlySelects) {
    view->setText(u"short text");
    // The text fits in the view, so the selection changes but the offset stays at zero.
    zendle::scrollToRange(*view, {6, 4}, true);
    EXPECT_EQ(view->selectedRange(), (fnd::Range{6, 4}));
    dispatch::MainLoop::runFor(1);
    EXPECT_EQ(view->contentOffset(), (gfx::Point{0, 0}));
}

TEST_F(TextViewExtTest, ScrollToRangeOnTheLastLineStopsWithinTheMargin) {
    // Top inset 10 and bottom inset 20 both go into the offsets checked below.
    view->setContentInset({10, 0, 20, 0});
    const std::u16string text = lines(60);
    view->setText(text);
    // The range covers the last seven units, the final line "the end".
    const fnd::Range last{static_cast<fnd::Index>(text.size()) - 7, 7};
    zendle::scrollToRange(*view, last, false);
    EXPECT_EQ(view->selectedRange(), last);
    dispatch::MainLoop::runFor(1);
    const gfx::CGFloat contentHeight = view->contentSize().height;
    const gfx::CGFloat y = view->contentOffset().y;
    EXPECT_GT(y, contentHeight / 2);
    // The upper bound is content height − view height 200 + 50 + bottom inset 20.
    EXPECT_LE(y, contentHeight - 200 + 50 + 20);
    // The range's top, less the top inset, unless that passes the limit.
    const gfx::CGFloat rangeTop = view->layoutManager().boundingRectForGlyphRange(last).origin.y;
    EXPECT_DOUBLE_EQ(y, std::min(rangeTop, contentHeight - 200 + 50 + 10 + 20) - 10);

    // A range near the top scrolls back up to it.
    zendle::scrollToRange(*view, {0, 4}, false);
    dispatch::MainLoop::runFor(1);
    EXPECT_DOUBLE_EQ(view->contentOffset().y, view->layoutManager().boundingRectForGlyphRange({0, 4}).origin.y - 10);
}

TEST_F(TextViewExtTest, FocusRightNeverStopsInsideAPair) {
    LogCapture log;
    // "a😀bcdef": the emoji is units 1 and 2.
    view->setText(u"a\U0001F600bcdef");
    // Offsets count whole characters: one step right from 1 jumps over both units of the emoji and
    // lands on 3.
    view->setSelectedRange({1, 0});
    zendle::focusRight(*view, 1);
    EXPECT_EQ(view->selectedRange(), (fnd::Range{3, 0}));
    zendle::focusRight(*view, -1);
    EXPECT_EQ(view->selectedRange(), (fnd::Range{1, 0}));
    // A given start position replaces the selection as the origin of the move: 3 + 2 = 5.
    zendle::focusRight(*view, 2, ui::TextPosition{3});
    EXPECT_EQ(view->selectedRange(), (fnd::Range{5, 0}));
    zendle::focusRight(*view, 0);
    EXPECT_EQ(view->selectedRange(), (fnd::Range{5, 0}));
    // Nothing was logged so far, because every move landed on a valid position.
    EXPECT_EQ(log.count("Expect offsetStr"), 0u);

    // Starting inside the pair every try cuts it: the caret stays, nothing is reported.
    zendle::focusRight(*view, 1, ui::TextPosition{2});
    EXPECT_EQ(view->selectedRange(), (fnd::Range{5, 0}));
    EXPECT_EQ(log.count("Expect offsetStr"), 0u);

    // Past either end there is no position.
    for (long long offset : {4LL, -9LL}) {
        zendle::focusRight(*view, offset);
        EXPECT_EQ(view->selectedRange(), (fnd::Range{5, 0}));
    }
    // Each of the two offsets past the ends logged exactly once.
    EXPECT_EQ(log.count("Expect offsetStr"), 2u);
}

TEST_F(TextViewExtTest, ResetTypingAttrsRestoresTheMarkStyles) {
    fnd::Attributes attrs;
    // Typing attributes with font, both colours, underline, paragraph style and kern. The reset is
    // expected to put the MarkStyles font and text colour in place and drop background colour,
    // underline and paragraph style, while kern stays.
    attrs.insert_or_assign(fnd::AttrKey::font, fnd::AttrValue::boxed(gfx::Font::boldSystemFont(30)));
    attrs.insert_or_assign(fnd::AttrKey::foregroundColor, fnd::AttrValue::boxed(gfx::Color::red()));
    attrs.insert_or_assign(fnd::AttrKey::backgroundColor, fnd::AttrValue::boxed(gfx::Color::yellow()));
    attrs.insert_or_assign(fnd::AttrKey::underlineStyle, fnd::AttrValue(1));
    attrs.insert_or_assign(fnd::AttrKey::paragraphStyle, gfx::paragraphStyleValue(gfx::ParagraphStyle()));
    attrs.insert_or_assign(fnd::AttrKey::kern, fnd::AttrValue(1.5));
    view->setTypingAttributes(attrs);
    zendle::resetTypingAttrs(*view);

    fnd::Attributes expected;
    expected.insert_or_assign(fnd::AttrKey::font, zendle::MarkStyles::baseFontValue());
    expected.insert_or_assign(fnd::AttrKey::foregroundColor, zendle::MarkStyles::textColorValue());
    expected.insert_or_assign(fnd::AttrKey::kern, fnd::AttrValue(1.5));  // untouched
    EXPECT_EQ(view->typingAttributes(), expected);
}

TEST_F(TextViewExtTest, SetAstrMovesTheKeptCursorByTheOffset) {
    view->setText(u"0123456789abcdef");
    view->setSelectedRange({10, 0});
    // Three units are added at the front, so an offset of 3 carries the caret from 10 to 13; the
    // last argument is a source string, and scrolling ends up enabled.
    zendle::setAstr(view, fnd::AttributedString(u"XYZ0123456789abcdef"), true, 3, "test");
    EXPECT_EQ(view->text(), u"XYZ0123456789abcdef");
    EXPECT_EQ(view->selectedRange(), (fnd::Range{13, 0}));
    EXPECT_TRUE(view->isScrollEnabled());

    // A selection moves as a whole.
    view->setSelectedRange({2, 3});
    zendle::setAstr(view, fnd::AttributedString(u"__XYZ0123456789abcdef"), true, 2);
    EXPECT_EQ(view->selectedRange(), (fnd::Range{4, 3}));

    // Past the end of the new text: the selection the text view left (its end).
    view->setSelectedRange({10, 0});
    // 10 + 3 = 13 lies past the 5-unit text, so the selection stays where the text view put it, at
    // the end.
    zendle::setAstr(view, fnd::AttributedString(u"short"), true, 3);
    EXPECT_EQ(view->selectedRange(), (fnd::Range{5, 0}));

    // Without keepCursor the offset plays no part.
    view->setSelectedRange({1, 0});
    zendle::setAstr(view, fnd::AttributedString(u"another"), false, 3);
    // Without keepCursor the caret ends at the end of the new text, 7.
    EXPECT_EQ(view->selectedRange(), (fnd::Range{7, 0}));
}

TEST_F(TextViewExtTest, SetAstrWithAnEmptyTextLeavesTheDefaultTypingAttributes) {
    fnd::Attributes odd;
    odd.insert_or_assign(fnd::AttrKey::font, fnd::AttrValue::boxed(gfx::Font::boldSystemFont(30)));
    odd.insert_or_assign(fnd::AttrKey::underlineStyle, fnd::AttrValue(1));
    view->setAttributedText(fnd::AttributedString(u"styled", odd));
    // An empty replacement resets typing to the MarkStyles font and colour instead of keeping the
    // old text's bold font and underline.
    zendle::setAstr(view, fnd::AttributedString(), false, 0);
    EXPECT_EQ(view->text(), u"");
    const auto& typing = view->typingAttributes();
    EXPECT_EQ(typing.at(fnd::AttrKey::font), zendle::MarkStyles::baseFontValue());
    EXPECT_EQ(typing.at(fnd::AttrKey::foregroundColor), zendle::MarkStyles::textColorValue());
    EXPECT_EQ(typing.count(fnd::AttrKey::underlineStyle), 0u);
    EXPECT_EQ(typing.count(fnd::AttrKey::paragraphStyle), 0u);
}

TEST_F(TextViewExtTest, SetAstrFromAnotherThreadRunsOnTheMainQueue) {
    view->setText(u"0123456789");
    view->setSelectedRange({4, 0});
    // The worker captures its own copy of the shared pointer, so the view stays alive while the
    // queued work waits.
    std::thread worker([v = view] { zendle::setAstr(v, fnd::AttributedString(u"ab0123456789"), true, 2); });
    worker.join();
    EXPECT_EQ(view->text(), u"0123456789");  // not yet: queued on main
    // drain runs the queued work: the text is replaced and the caret moves from 4 by 2 to 6.
    dispatch::MainLoop::drain();
    EXPECT_EQ(view->text(), u"ab0123456789");
    EXPECT_EQ(view->selectedRange(), (fnd::Range{6, 0}));
}

// A text view with its own setAstr, as the editor's is.
class OwnTextView : public ui::TextView, public zendle::AstrSetting {
public:
    int calls = 0;
    std::string lastSrc;
    // Counts the call and records its source string, then hands the actual replacement to
    // setAstrBase.
    void setAstr(const fnd::AttributedString& astr, bool keepCursor, long long cursorOffset,
                 const std::string& src) override {
        ++calls;
        lastSrc = src;
        // Turns this object back into a shared pointer of the TextView type that setAstrBase
        // takes.
        auto self = std::static_pointer_cast<ui::TextView>(std::dynamic_pointer_cast<OwnTextView>(weak_from_this().lock()));
        zendle::setAstrBase(self, astr, keepCursor, cursorOffset, src);
    }
};

TEST_F(TextViewExtTest, SetAstrReachesASubclassOverride) {
    auto own = ui::make<OwnTextView>();
    std::shared_ptr<ui::TextView> asView = own;
    // Through a plain TextView pointer, setAstr still reaches OwnTextView's override exactly once,
    // with the caller's source string.
    zendle::setAstr(asView, fnd::AttributedString(u"hello"), false, 0, "caller");
    EXPECT_EQ(own->calls, 1);
    EXPECT_EQ(own->lastSrc, "caller");
    EXPECT_EQ(own->text(), u"hello");
}

}  // namespace
