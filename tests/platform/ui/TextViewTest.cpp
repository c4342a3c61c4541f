#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"

namespace {

using Calls = std::vector<std::string>;

// Records every delegate call in order, with the text and selection at the time.
class Recorder : public ui::TextViewDelegate {
public:
    Calls calls;
    bool allowBegin = true;
    bool allowChange = true;

    bool textViewShouldBeginEditing(ui::TextView&) override {
        calls.push_back("shouldBegin");
        return allowBegin;
    }
    void textViewDidBeginEditing(ui::TextView&) override { calls.push_back("didBegin"); }
    bool textViewShouldEndEditing(ui::TextView&) override {
        calls.push_back("shouldEnd");
        return true;
    }
    void textViewDidEndEditing(ui::TextView&) override { calls.push_back("didEnd"); }
    bool shouldChangeTextIn(ui::TextView& v, fnd::Range r, std::u16string_view s) override {
        calls.push_back("shouldChange " + fnd::toString(r) + " '" + fnd::u8(s) + "' in '" + fnd::u8(v.text()) + "'");
        return allowChange;
    }
    void textViewDidChange(ui::TextView& v) override {
        calls.push_back("didChange '" + fnd::u8(v.text()) + "' sel " + fnd::toString(v.selectedRange()));
    }
    void textViewDidChangeSelection(ui::TextView& v) override {
        calls.push_back("selection " + fnd::toString(v.selectedRange()));
    }
};

class TextViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = ui::make<ui::Window>(gfx::Rect(0, 0, 600, 400));
        view = ui::make<ui::TextView>(gfx::Rect(0, 0, 300, 200));
        window->addSubview(view);
        recorder = std::make_shared<Recorder>();
        view->setDelegate(recorder);
        view->setFont(gfx::Font::systemFont(17));
    }
    // The number of text-did-change notifications this view posted while `body` ran.
    int notificationsDuring(const std::function<void()>& body) {
        int count = 0;
        auto obs = fnd::NotificationCenter::defaultCenter().addObserver(
            ui::TextViewTextDidChangeNotification, view.get(), [&](const fnd::Notification& n) {
                EXPECT_EQ(n.object.get(), static_cast<void*>(view.get()));
                ++count;
            });
        body();
        fnd::NotificationCenter::defaultCenter().removeObserver(obs);
        return count;
    }
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::TextView> view;
    std::shared_ptr<Recorder> recorder;
};

TEST_F(TextViewTest, ReplacementPutsTheCaretAfterTheInsertionInUtf16Units) {
    // "a😀中b": the emoji takes two code units.
    view->setText(u"a\U0001F600\u4E2Db");
    ASSERT_EQ(view->text().size(), 5u);
    EXPECT_EQ(view->selectedRange(), (fnd::Range{5, 0}));

    struct Case {
        fnd::Range range;
        std::u16string with;
        std::u16string expected;
        fnd::Range caret;
    };
    const std::vector<Case> cases = {
        {{1, 2}, u"X", u"aX\u4E2Db", {2, 0}},                         // the whole emoji
        {{3, 1}, u"\u6587\u5B57", u"a\U0001F600\u6587\u5B57b", {5, 0}},  // Chinese for Chinese
        {{0, 0}, u"\U0001F44D", u"\U0001F44Da\U0001F600\u4E2Db", {2, 0}},  // insertion at the start
        {{4, 1}, u"", u"a\U0001F600\u4E2D", {4, 0}},                    // deletion at the end
    };
    for (const auto& c : cases) {
        view->setText(u"a\U0001F600\u4E2Db");
        ASSERT_TRUE(view->replace(ui::TextRange::from(c.range), c.with)) << fnd::toString(c.range);
        EXPECT_EQ(view->text(), c.expected) << fnd::toString(c.range);
        EXPECT_EQ(view->selectedRange(), c.caret) << fnd::toString(c.range);
    }

    // Selection ranges are clamped to the text.
    view->setText(u"\u4E2D\u6587");
    view->setSelectedRange({1, 10});
    EXPECT_EQ(view->selectedRange(), (fnd::Range{1, 1}));
    EXPECT_EQ(view->selectedTextRange(), (ui::TextRange{{1}, {2}}));
}

TEST_F(TextViewTest, PositionsAndTextOfRanges) {
    view->setText(u"a\U0001F600b");
    const auto begin = view->beginningOfDocument();
    EXPECT_EQ(view->endOfDocument().offset, 4);
    EXPECT_EQ(view->position(begin, 4), ui::TextPosition{4});
    EXPECT_FALSE(view->position(begin, 5));
    EXPECT_FALSE(view->position(begin, -1));
    EXPECT_EQ(view->offset(view->endOfDocument(), begin), -4);
    // Ranges come in document order.
    EXPECT_EQ(view->textRange({3}, {1}), (ui::TextRange{{1}, {3}}));
    EXPECT_EQ(view->text(ui::TextRange{{1}, {3}}), u"\U0001F600");
    // Half of the pair reads as the replacement character.
    EXPECT_EQ(view->text(ui::TextRange{{0}, {2}}), u"a\uFFFD");
    EXPECT_FALSE(view->text(ui::TextRange{{2}, {9}}));
}

TEST_F(TextViewTest, TypingAttributesStyleInsertedTextAndFollowTheCaret) {
    view->setText(u"plain");
    fnd::Attributes typing = view->typingAttributes();
    typing.insert_or_assign(fnd::AttrKey::kern, fnd::AttrValue(2.0));
    view->setTypingAttributes(typing);
    ASSERT_TRUE(view->insertText(u"XY"));
    EXPECT_EQ(view->text(), u"plainXY");
    const auto kern = [&](fnd::Index i) { return view->attributedText().attribute(fnd::AttrKey::kern, i); };
    EXPECT_FALSE(kern(4));
    EXPECT_EQ(kern(5), fnd::AttrValue(2.0));
    EXPECT_EQ(kern(6), fnd::AttrValue(2.0));
    // Moving the caret takes the attributes of the character before it.
    view->setSelectedRange({2, 0});
    EXPECT_EQ(view->typingAttributes().count(fnd::AttrKey::kern), 0u);
    view->setSelectedRange({6, 0});
    EXPECT_EQ(view->typingAttributes().count(fnd::AttrKey::kern), 1u);
    EXPECT_EQ(view->textStyling({5}, ui::TextStorageDirection::backward).count(fnd::AttrKey::kern), 0u);
    EXPECT_EQ(view->textStyling({5}, ui::TextStorageDirection::forward).count(fnd::AttrKey::kern), 1u);
    // Plain text drops every attribute.
    view->setText(view->text());
    EXPECT_FALSE(kern(5));
}

TEST_F(TextViewTest, DelegateHearsAUserEditInThePlatformsOrder) {
    view->setText(u"ab");
    recorder->calls.clear();
    ASSERT_TRUE(view->becomeFirstResponder());
    EXPECT_TRUE(view->isEditing());
    EXPECT_EQ(recorder->calls, (Calls{"shouldBegin", "didBegin"}));

    recorder->calls.clear();
    const int posted = notificationsDuring([&] { ASSERT_TRUE(view->insertText(u"c")); });
    EXPECT_EQ(recorder->calls, (Calls{"shouldChange {2, 0} 'c' in 'ab'", "selection {3, 0}", "didChange 'abc' sel {3, 0}"}));
    EXPECT_EQ(posted, 1);

    // A refused edit changes nothing and tells nothing more.
    recorder->calls.clear();
    recorder->allowChange = false;
    const int refusedPosts = notificationsDuring([&] { EXPECT_FALSE(view->deleteBackward()); });
    EXPECT_EQ(recorder->calls, (Calls{"shouldChange {2, 1} '' in 'abc'"}));
    EXPECT_EQ(view->text(), u"abc");
    EXPECT_EQ(view->selectedRange(), (fnd::Range{3, 0}));
    EXPECT_EQ(refusedPosts, 0);

    recorder->calls.clear();
    ASSERT_TRUE(view->resignFirstResponder());
    EXPECT_EQ(recorder->calls, (Calls{"shouldEnd", "didEnd"}));
    EXPECT_FALSE(view->isEditing());
}

TEST_F(TextViewTest, DeleteBackwardRemovesWholeCharacters) {
    view->setText(u"a\U0001F44D\U0001F3FD");  // thumbs up with a skin tone: one cluster, four units
    ASSERT_TRUE(view->deleteBackward());
    EXPECT_EQ(view->text(), u"a");
    EXPECT_EQ(view->selectedRange(), (fnd::Range{1, 0}));
}

TEST_F(TextViewTest, BeginEditingCanBeRefusedAndNeedsEditableOrSelectable) {
    recorder->allowBegin = false;
    EXPECT_FALSE(view->becomeFirstResponder());
    EXPECT_FALSE(view->isFirstResponder());
    // Not editable: selectable views become first responder without editing or asking.
    view->setEditable(false);
    recorder->calls.clear();
    EXPECT_TRUE(view->becomeFirstResponder());
    EXPECT_FALSE(view->isEditing());
    EXPECT_TRUE(recorder->calls.empty());
    EXPECT_FALSE(view->insertText(u"x"));
    view->resignFirstResponder();
    view->setSelectable(false);
    EXPECT_FALSE(view->becomeFirstResponder());
}

TEST_F(TextViewTest, ProgrammaticTextChangesSelectionWithoutAskingOrPosting) {
    view->setText(u"one");
    recorder->calls.clear();
    const int posted = notificationsDuring([&] { view->setText(u"longer"); });
    EXPECT_EQ(recorder->calls, (Calls{"selection {6, 0}"}));
    EXPECT_EQ(posted, 0);
    recorder->calls.clear();
    view->setSelectedRange({1, 2});
    EXPECT_EQ(recorder->calls, (Calls{"selection {1, 2}"}));
    // The same selection again tells nothing.
    recorder->calls.clear();
    view->setSelectedRange({1, 2});
    EXPECT_TRUE(recorder->calls.empty());
}

TEST_F(TextViewTest, MarkedTextComposesThenCommits) {
    view->setText(u"I ");
    view->setMarkedText(u"n", {1, 0});
    view->setMarkedText(u"ni", {2, 0});
    EXPECT_EQ(view->text(), u"I ni");
    EXPECT_EQ(view->markedTextRange(), (ui::TextRange{{2}, {4}}));
    EXPECT_EQ(view->selectedRange(), (fnd::Range{4, 0}));
    // The input method picks a candidate: the marked text is replaced and committed.
    ASSERT_TRUE(view->insertText(u"\u4F60"));
    EXPECT_EQ(view->text(), u"I \u4F60");
    EXPECT_FALSE(view->markedTextRange());
    EXPECT_EQ(view->selectedRange(), (fnd::Range{3, 0}));
    // The whole composition is one undo step.
    view->undoManager().undo();
    EXPECT_EQ(view->text(), u"I ");
    EXPECT_FALSE(view->undoManager().canUndo());

    // unmarkText keeps the marked text as it stands.
    view->setMarkedText(u"hao", {1, 1});
    EXPECT_EQ(view->selectedRange(), (fnd::Range{3, 1}));
    view->unmarkText();
    EXPECT_EQ(view->text(), u"I hao");
    EXPECT_FALSE(view->markedTextRange());
}

TEST_F(TextViewTest, CaretMovesAlongALineAndToTheNextAfterAWrap) {
    view->setTextContainerInset({10, 20, 10, 20});
    view->setText(u"aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk");
    const gfx::Rect first = view->caretRect({0});
    // The caret starts inside the insets and the line-fragment padding.
    EXPECT_DOUBLE_EQ(first.minX(), 20 + view->textContainer().lineFragmentPadding);
    EXPECT_DOUBLE_EQ(first.minY(), 10);
    EXPECT_GT(first.height(), 0);
    gfx::Rect previous = first;
    bool wrapped = false;
    for (fnd::Index i = 1; i <= view->endOfDocument().offset; ++i) {
        const gfx::Rect r = view->caretRect({i});
        if (r.minY() > previous.minY()) {
            // The next line begins back at the left edge.
            EXPECT_DOUBLE_EQ(r.minX(), first.minX()) << i;
            wrapped = true;
        } else {
            EXPECT_DOUBLE_EQ(r.minY(), previous.minY()) << i;
            EXPECT_GT(r.minX(), previous.minX()) << i;
        }
        previous = r;
    }
    EXPECT_TRUE(wrapped);
    // The text wraps within the width: the content grows past one line.
    EXPECT_GT(view->contentSize().height, 2 * first.height() + 20);
    EXPECT_EQ(view->contentSize().width, 300);
    // firstRect covers the range's part on its first line only.
    const gfx::Rect whole = view->firstRect({{0}, {view->endOfDocument()}});
    EXPECT_DOUBLE_EQ(whole.minY(), first.minY());
    EXPECT_DOUBLE_EQ(whole.height(), first.height());
}

TEST_F(TextViewTest, ClosestPositionFindsEveryCaretAgain) {
    view->setText(u"ab \u4E2D\u6587 \U0001F600 cd\nsecond line");
    const auto bounds = fnd::graphemeBoundaries(view->text());
    for (std::size_t b : bounds) {
        const gfx::Rect caret = view->caretRect({static_cast<fnd::Index>(b)});
        EXPECT_EQ(view->closestPosition({caret.minX(), caret.midY()}).offset, static_cast<fnd::Index>(b));
    }
    // The character under a point is a whole cluster.
    const gfx::Rect emoji = view->firstRect({{6}, {8}});
    EXPECT_EQ(view->characterRange({emoji.midX(), emoji.midY()}), (ui::TextRange{{6}, {8}}));
    // Far below the text: the end of the last line.
    EXPECT_EQ(view->closestPosition({290, 190}), view->endOfDocument());
}

TEST_F(TextViewTest, ScrollingARangeIntoViewMovesTheOffset) {
    std::u16string text;
    for (int i = 0; i < 40; ++i) text += u"line " + fnd::u16(std::to_string(i)) + u"\n";
    text += u"last";
    view->setText(text);
    ASSERT_GT(view->contentSize().height, 200);
    EXPECT_EQ(view->contentOffset(), (gfx::Point{0, 0}));
    const fnd::Range last{static_cast<fnd::Index>(text.size()) - 4, 4};
    view->scrollRangeToVisible(last);
    const gfx::Point offset = view->contentOffset();
    EXPECT_GT(offset.y, 0);
    // The range is now inside the visible bounds, and the offset stays within the content.
    const gfx::Rect r = view->firstRect(ui::TextRange::from(last));
    EXPECT_GE(r.minY(), offset.y);
    EXPECT_LE(r.maxY(), offset.y + 200);
    EXPECT_LE(offset.y, view->maximumContentOffset().y);
    // Back to the start.
    view->scrollRangeToVisible({0, 0});
    EXPECT_EQ(view->contentOffset().y, 0);
}

TEST_F(TextViewTest, UndoAndRedoTwoEdits) {
    view->setText(u"start");
    ASSERT_TRUE(view->insertText(u" one"));
    view->setSelectedRange({0, 5});
    ASSERT_TRUE(view->insertText(u"begin"));
    EXPECT_EQ(view->text(), u"begin one");

    auto& um = view->undoManager();
    recorder->calls.clear();
    um.undo();
    EXPECT_EQ(view->text(), u"start one");
    EXPECT_EQ(view->selectedRange(), (fnd::Range{0, 5}));
    EXPECT_EQ(recorder->calls.back(), "didChange 'start one' sel {0, 5}");
    um.undo();
    EXPECT_EQ(view->text(), u"start");
    EXPECT_FALSE(um.canUndo());
    um.redo();
    EXPECT_EQ(view->text(), u"start one");
    um.redo();
    EXPECT_EQ(view->text(), u"begin one");
    EXPECT_FALSE(um.canRedo());
    // A new edit after an undo clears the redo stack; setting the text clears both.
    um.undo();
    ASSERT_TRUE(view->insertText(u"!"));
    EXPECT_FALSE(um.canRedo());
    view->setText(u"fresh");
    EXPECT_FALSE(um.canUndo());
}

TEST_F(TextViewTest, WithoutScrollingTheIntrinsicSizeIsTheTextSize) {
    view->setText(u"short");
    EXPECT_EQ(view->intrinsicContentSize().width, ui::NoIntrinsicMetric);
    view->setScrollEnabled(false);
    const gfx::Size one = view->intrinsicContentSize();
    view->setText(u"short and then some more");
    const gfx::Size longer = view->intrinsicContentSize();
    EXPECT_GT(longer.width, one.width);
    EXPECT_EQ(longer.height, one.height);
    // The width is the text's own: padding and insets around the measured text.
    const gfx::Rect measured = gfx::boundingRect(view->text(), view->font());
    const gfx::CGFloat padding = view->textContainer().lineFragmentPadding;
    EXPECT_NEAR(longer.width, measured.width() + 2 * padding, 1.0);
    // A second paragraph adds a line.
    view->setText(u"short\nline");
    EXPECT_GT(view->intrinsicContentSize().height, one.height + 10);
    // A text wider than the view keeps its width, and wraps to more lines at the view's width.
    std::u16string wide(200, u'w');
    view->setText(wide);
    EXPECT_GT(view->intrinsicContentSize().width, 300);
    EXPECT_GT(view->intrinsicContentSize().height, one.height);
}

TEST_F(TextViewTest, DrawsTheTextInsideTheContainerInset) {
    EXPECT_TRUE(view->drawsContent());
    view->setTextContainerInset({40, 60, 8, 0});
    view->setTextColor(gfx::Color::black());
    view->setText(u"\u2588\u2588\u2588 WWW");
    gfx::Context ctx({300, 200});
    view->draw(ctx, view->bounds());
    const auto image = ctx.makeImage();
    ASSERT_TRUE(image);
    // Ink only within the text's first line, right of the inset and padding.
    const gfx::Rect line = view->firstRect({{0}, {view->endOfDocument()}});
    int inside = 0, outside = 0;
    for (int y = 0; y < 200; y += 2)
        for (int x = 0; x < 300; x += 2) {
            if (image->pixel(x, y).alpha == 0) continue;
            (line.insetBy(-2, -2).contains({static_cast<gfx::CGFloat>(x), static_cast<gfx::CGFloat>(y)}) ? inside : outside)++;
        }
    EXPECT_GT(inside, 10);
    EXPECT_EQ(outside, 0);
    EXPECT_GE(line.minX(), 60);
    EXPECT_GE(line.minY(), 40);
}

}  // namespace
