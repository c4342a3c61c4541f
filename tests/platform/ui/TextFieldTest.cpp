/*
 * Tests a text field inside a window through the order of its callbacks. Recorder logs each
 * delegate call and can refuse begin, end, return, clear or any replacement containing a chosen
 * character. The fixture sends three control events into the same log, so delegate calls and
 * events can be checked in one interleaved sequence. begin() makes the field first responder and
 * empties the log, so a test sees only what follows.
 */
#include <gtest/gtest.h>

#include "platform/ui/TextField.h"
#include "tests/platform/ui/ControlTestUtil.h"

namespace {

using Calls = std::vector<std::string>;

// Records every delegate call (and the control events, through the same list) in order.
class Recorder : public ui::TextFieldDelegate {
public:
    Calls calls;
    // Each flag is the answer of the matching should-callback.
    bool allowBegin = true, allowEnd = true, allowReturn = true, allowClear = true;
    // Refuses replacements containing this character.
    char16_t refuse = 0;

    bool textFieldShouldBeginEditing(ui::TextField&) override {
        calls.push_back("shouldBegin");
        return allowBegin;
    }
    void textFieldDidBeginEditing(ui::TextField&) override { calls.push_back("didBegin"); }
    bool textFieldShouldEndEditing(ui::TextField&) override {
        calls.push_back("shouldEnd");
        return allowEnd;
    }
    void textFieldDidEndEditing(ui::TextField&) override { calls.push_back("didEnd"); }
    bool shouldChangeCharacters(ui::TextField& f, fnd::Range r, std::u16string_view s) override {
        // The entry records the range, the replacement and the text before the change, which shows
        // that the question comes before any edit.
        calls.push_back("shouldChange " + fnd::toString(r) + " '" + fnd::u8(s) + "' in '" + fnd::u8(f.text()) + "'");
        // A refuse value of 0 accepts every replacement.
        return refuse == 0 || s.find(refuse) == std::u16string_view::npos;
    }
    void textFieldDidChangeSelection(ui::TextField& f) override {
        calls.push_back("selection " + fnd::toString(f.selectedRange()));
    }
    bool textFieldShouldClear(ui::TextField&) override {
        calls.push_back("shouldClear");
        return allowClear;
    }
    bool textFieldShouldReturn(ui::TextField&) override {
        calls.push_back("shouldReturn");
        return allowReturn;
    }
};

class TextFieldEditing : public ::testing::Test {
protected:
    void SetUp() override {
        window = ui::make<ui::Window>(gfx::Rect(0, 0, 400, 300));
        field = ui::make<ui::TextField>(gfx::Rect(10, 10, 200, 30));
        window->addSubview(field);
        recorder = std::make_shared<Recorder>();
        field->delegate = recorder;
        // Each of the three events gets a target that appends the event's name. The name is
        // captured as a std::string for the lambda.
        for (auto [bit, name] : {std::pair{ui::ControlEvent::editingDidBegin, "editingDidBegin"},
                                 {ui::ControlEvent::editingChanged, "editingChanged"},
                                 {ui::ControlEvent::editingDidEnd, "editingDidEnd"}})
            field->addTarget([this, n = std::string(name)](ui::Control&, const ui::Event*) {
                recorder->calls.push_back(n);
            }, bit);
    }
    void begin() {
        // An ASSERT here only leaves this helper, not the calling test.
        ASSERT_TRUE(field->becomeFirstResponder());
        recorder->calls.clear();
    }
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::TextField> field;
    std::shared_ptr<Recorder> recorder;
};

TEST_F(TextFieldEditing, BeginAndEndInThePlatformsOrder) {
    field->setText(u"abc");
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_TRUE(field->isEditing());
    EXPECT_TRUE(field->isFirstResponder());
    // Beginning places the caret at the end of "abc": location 3, length 0.
    EXPECT_EQ(field->selectedRange(), (fnd::Range{3, 0}));
    EXPECT_EQ(recorder->calls, (Calls{"shouldBegin", "didBegin", "editingDidBegin"}));

    recorder->calls.clear();
    ASSERT_TRUE(field->resignFirstResponder());
    EXPECT_FALSE(field->isEditing());
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_EQ(recorder->calls, (Calls{"shouldEnd", "didEnd", "editingDidEnd"}));
}

TEST_F(TextFieldEditing, DelegateRefusalsKeepTheFieldAsItWas) {
    recorder->allowBegin = false;
    // A refused begin stops after the question: no didBegin and no editingDidBegin.
    EXPECT_FALSE(field->becomeFirstResponder());
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(recorder->calls, (Calls{"shouldBegin"}));

    recorder->allowBegin = true;
    begin();
    recorder->allowEnd = false;
    // A refused end keeps the field editing and first responder.
    EXPECT_FALSE(field->resignFirstResponder());
    EXPECT_TRUE(field->isEditing());
    // Forced, editing ends anyway.
    recorder->calls.clear();
    // Forcing skips shouldEnd, so the log starts at didEnd.
    window->endEditing(true);
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(recorder->calls, (Calls{"didEnd", "editingDidEnd"}));
}

TEST_F(TextFieldEditing, UserEditsAskFirstThenChangeAndNotify) {
    field->setText(u"hello");
    begin();
    // Range {1, 3} covers "ell". "EY" replaces it, giving h + EY + o, and the caret lands after
    // the insert at 1 + 2 = 3.
    field->setSelectedRange({1, 3});  // "ell"
    recorder->calls.clear();
    EXPECT_TRUE(field->insertText(u"EY"));
    EXPECT_EQ(field->text(), u"hEYo");
    EXPECT_EQ(field->selectedRange(), (fnd::Range{3, 0}));
    // The order is ask, then change and editingChanged, then the selection notice.
    EXPECT_EQ(recorder->calls,
              (Calls{"shouldChange {1, 3} 'EY' in 'hello'", "editingChanged", "selection {3, 0}"}));

    // Refused: nothing changes and nothing is sent.
    recorder->refuse = u'7';
    recorder->calls.clear();
    // A refusal sends no editingChanged and keeps the selection.
    EXPECT_FALSE(field->insertText(u"a7"));
    EXPECT_EQ(field->text(), u"hEYo");
    EXPECT_EQ(field->selectedRange(), (fnd::Range{3, 0}));
    EXPECT_EQ(recorder->calls, (Calls{"shouldChange {3, 0} 'a7' in 'hEYo'"}));

    // replace() edits an explicit range.
    recorder->calls.clear();
    // Replacing {0, 1} with one character leaves the caret at 1.
    EXPECT_TRUE(field->replace({0, 1}, u"H"));
    EXPECT_EQ(field->text(), u"HEYo");
    EXPECT_EQ(field->selectedRange(), (fnd::Range{1, 0}));
    EXPECT_FALSE(field->replace({3, 5}, u"x"));  // out of the text: not even asked
}

TEST_F(TextFieldEditing, DeleteBackwardTakesAWholeGraphemeCluster) {
    field->setText(u"a\U0001F44D\U0001F3FD");  // thumbs up with a skin tone: 4 code units
    begin();
    // One deletion removes the emoji and its skin-tone modifier together. The delegate is asked
    // about range {1, 4}.
    EXPECT_TRUE(field->deleteBackward());
    EXPECT_EQ(field->text(), u"a");
    EXPECT_EQ(recorder->calls.front(), "shouldChange {1, 4} '' in 'a\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD'");
    // The second deletion removes "a".
    EXPECT_TRUE(field->deleteBackward());
    EXPECT_EQ(field->text(), u"");
    recorder->calls.clear();
    EXPECT_FALSE(field->deleteBackward());  // nothing before the caret: not asked
    EXPECT_TRUE(recorder->calls.empty());
}

TEST_F(TextFieldEditing, ProgrammaticChangesAndEditsWhileNotEditingAskNothing) {
    field->setText(u"set");
    // An insert while not editing fails without asking the delegate.
    EXPECT_FALSE(field->insertText(u"x"));  // not editing
    EXPECT_EQ(field->text(), u"set");
    EXPECT_TRUE(recorder->calls.empty());
}

TEST_F(TextFieldEditing, ReturnKeyAsksThenEndsOnExitWhenSomeoneListens) {
    field->setText(u"x");
    begin();
    recorder->allowReturn = false;
    // A newline goes to shouldReturn, not shouldChangeCharacters. Refused, the text stays as it
    // was.
    EXPECT_FALSE(field->insertText(u"\n"));
    EXPECT_EQ(field->text(), u"x");
    EXPECT_TRUE(field->isEditing());
    EXPECT_EQ(recorder->calls, (Calls{"shouldReturn"}));

    // Allowed but nobody listens for editingDidEndOnExit: editing goes on.
    recorder->allowReturn = true;
    recorder->calls.clear();
    // Allowed, but with no target for editingDidEndOnExit the field keeps editing.
    field->returnKeyPressed();
    EXPECT_TRUE(field->isEditing());

    // Once a target exists, return sends onExit and then the normal end sequence. The delegate is
    // still asked shouldEnd.
    field->addTarget([this](ui::Control&, const ui::Event*) { recorder->calls.push_back("onExit"); },
                     ui::ControlEvent::editingDidEndOnExit);
    recorder->calls.clear();
    field->insertText(u"\n");
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(recorder->calls, (Calls{"shouldReturn", "onExit", "shouldEnd", "didEnd", "editingDidEnd"}));
}

TEST_F(TextFieldEditing, ClearButtonAsksAndShowsByMode) {
    field->setText(u"abc");
    field->setClearButtonMode(ui::TextFieldViewMode::whileEditing);
    EXPECT_FALSE(field->isClearButtonVisible());
    // The text area before editing, when the clear button is not shown.
    const gfx::Rect wide = field->textRect(field->bounds());
    begin();
    EXPECT_TRUE(field->isClearButtonVisible());
    // While editing, the editing area is narrower to leave room for the clear button.
    EXPECT_LT(field->editingRect(field->bounds()).width(), wide.width());

    recorder->allowClear = false;
    EXPECT_FALSE(field->clearButtonTapped());
    EXPECT_EQ(field->text(), u"abc");
    recorder->allowClear = true;
    recorder->calls.clear();
    EXPECT_TRUE(field->clearButtonTapped());
    EXPECT_EQ(field->text(), u"");
    // Clearing asks shouldClear and then sends editingChanged, without a shouldChange question.
    EXPECT_EQ(recorder->calls, (Calls{"shouldClear", "editingChanged"}));
    EXPECT_FALSE(field->isClearButtonVisible());  // nothing left to clear
}

TEST_F(TextFieldEditing, ATapBeginsEditing) {
    ui_test::Finger finger(window);
    // A tap on the field makes it first responder and begins editing.
    finger.tap(*field, {50, 20});
    EXPECT_TRUE(field->isEditing());
    field->setEnabled(false);
    // A disabled field cannot become first responder.
    EXPECT_FALSE(field->canBecomeFirstResponder());
}

// Insets the text and editing areas, as owners override them.
class InsetField : public ui::TextField {
public:
    // insetBy(8, 2) turns a 200x30 area into (8, 2, 184, 26), as checked below.
    gfx::Rect textRect(const gfx::Rect& b) const override { return TextField::textRect(b).insetBy(8, 2); }
    gfx::Rect editingRect(const gfx::Rect& b) const override { return TextField::editingRect(b).insetBy(8, 2); }
};

TEST(TextFieldGeometry, BorderPaddingAndOverrides) {
    ui::TextField plain(gfx::Rect(0, 0, 200, 30));
    // With no border, the text area is the full bounds.
    EXPECT_EQ(plain.textRect(plain.bounds()), plain.bounds());
    plain.setBorderStyle(ui::TextBorderStyle::roundedRect);
    const gfx::Rect rounded = plain.textRect(plain.bounds());
    EXPECT_GT(rounded.minX(), 0);
    // The rounded border pads both sides by the same amount.
    EXPECT_DOUBLE_EQ(rounded.maxX(), 200 - rounded.minX());
    // The placeholder uses the same area as the text.
    EXPECT_EQ(plain.placeholderRect(plain.bounds()), rounded);

    InsetField inset;
    inset.setFrame({0, 0, 200, 30});
    EXPECT_EQ(inset.textRect(inset.bounds()), gfx::Rect(8, 2, 184, 26));
    EXPECT_EQ(inset.editingRect(inset.bounds()), gfx::Rect(8, 2, 184, 26));

    // Intrinsic height: one line of the font, plus the border's padding.
    ui::TextField sized;
    sized.setPlaceholder(u"Name");
    const gfx::Size s = sized.intrinsicContentSize();
    // Intrinsic height is at least one line of the 17-point system font, and the placeholder alone
    // gives a nonzero width.
    EXPECT_GE(s.height, gfx::Font::systemFont(17).lineHeight());
    EXPECT_GT(s.width, 0);
    EXPECT_EQ(sized.placeholder(), u"Name");
    EXPECT_EQ(sized.attributedPlaceholder()->string(), u"Name");
}

}  // namespace
