/*
 * Tests ui::Control in four areas: its state bits from the enabled, selected and highlighted
 * flags; touch tracking driven by a Finger with events recorded in an EventLog; target-action
 * registration, removal and dispatch; and content alignment under the layout direction. The
 * ControlTracking fixture places a 100 x 40 control at (100, 100) in a 400 x 400 window and
 * watches every control event before each test.
 */
#include <gtest/gtest.h>

#include "platform/ui/Control.h"
#include "tests/platform/ui/ControlTestUtil.h"

namespace {

namespace ControlEvent = ui::ControlEvent;
namespace ControlState = ui::ControlState;
using Names = std::vector<std::string>;

// Records every change of the highlight that goes through the overridable setter.
class RecordingControl : public ui::Control {
public:
    std::vector<bool> highlights;
    // Records each value before passing it to the base class. This lets a tap be checked as
    // exactly one true followed by one false.
    void setHighlighted(bool on) override {
        highlights.push_back(on);
        Control::setHighlighted(on);
    }
};

class ControlTracking : public ::testing::Test {
protected:
    void SetUp() override {
        window = ui::make<ui::Window>(gfx::Rect(0, 0, 400, 400));
        control = ui::make<RecordingControl>();
        control->setFrame(gfx::Rect(100, 100, 100, 40));  // window x 100...200, y 100...140
        window->addSubview(control);
        log.watchAll(*control);
    }
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<RecordingControl> control;
    ui_test::EventLog log;
    ui_test::Finger f() { return ui_test::Finger(window); }
};

TEST(ControlStateBits, BitsFollowTheFlags) {
    struct Case {
        bool enabled, selected, highlighted;
        ui::ControlStateSet expected;
    };
    // Disabled is set exactly when enabled is false. The flags combine by bitwise OR, and normal
    // means no flag is set.
    const Case cases[] = {
        {true, false, false, ControlState::normal},
        {false, false, false, ControlState::disabled},
        {true, true, false, ControlState::selected},
        {true, false, true, ControlState::highlighted},
        {false, true, true, ControlState::disabled | ControlState::selected | ControlState::highlighted},
    };
    for (const auto& c : cases) {
        ui::Control control;
        control.setEnabled(c.enabled);
        control.setSelected(c.selected);
        control.setHighlighted(c.highlighted);
        EXPECT_EQ(control.state(), c.expected) << c.enabled << c.selected << c.highlighted;
    }
}

TEST_F(ControlTracking, TapSendsDownThenUpInsideAndPrimaryThroughTheHighlightSetter) {
    auto finger = f();
    finger.down(*control, {150, 120});
    EXPECT_TRUE(control->isHighlighted());
    EXPECT_TRUE(control->isTracking());
    EXPECT_EQ(control->state(), ControlState::highlighted);
    finger.up(*control, {150, 120});
    EXPECT_FALSE(control->isHighlighted());
    EXPECT_FALSE(control->isTracking());
    EXPECT_EQ(log.names, (Names{"down", "upInside", "primary"}));
    EXPECT_EQ(control->highlights, (std::vector<bool>{true, false}));
}

TEST_F(ControlTracking, DragOutAndUpOutside) {
    auto finger = f();
    finger.down(*control, {150, 120});
    finger.move(*control, {150, 130});   // still inside
    // The control's bottom edge is at y = 140, so y = 300 is outside. Crossing out sends
    // dragOutside and dragExit and clears the highlight, and the release then sends upOutside
    // without primary.
    finger.move(*control, {150, 300});   // far below
    EXPECT_FALSE(control->isHighlighted());
    EXPECT_FALSE(control->isTouchInside());
    finger.up(*control, {150, 300});
    EXPECT_EQ(log.names, (Names{"down", "dragInside", "dragOutside", "dragExit", "upOutside"}));
    EXPECT_EQ(log.count("primary"), 0u);
}

TEST_F(ControlTracking, DragBackInsideAndTheSlopAroundTheBounds) {
    auto finger = f();
    finger.down(*control, {150, 120});
    finger.move(*control, {150, 300});
    // Inside tracking extends beyond the bounds: 30 points out counts as inside, while the 160
    // points out in the previous test does not. Re-entering sends dragInside and dragEnter.
    finger.move(*control, {150, 170});  // 30 points below the bounds: inside for tracking
    EXPECT_TRUE(control->isHighlighted());
    finger.up(*control, {150, 170});
    EXPECT_EQ(log.names, (Names{"down", "dragOutside", "dragExit", "dragInside", "dragEnter", "upInside", "primary"}));
}

TEST_F(ControlTracking, CancelRepeatAndDisabled) {
    auto finger = f();
    // A tap count of 2 adds downRepeat after down. Cancelling then sends cancel and clears the
    // highlight.
    finger.down(*control, {150, 120}, 2);
    finger.cancel(*control);
    EXPECT_FALSE(control->isHighlighted());
    EXPECT_EQ(log.names, (Names{"down", "downRepeat", "cancel"}));

    log.names.clear();
    // A disabled control sends no events for a whole tap and never highlights.
    control->setEnabled(false);
    finger.tap(*control, {150, 120});
    EXPECT_TRUE(log.names.empty());
    EXPECT_FALSE(control->isHighlighted());
}

TEST(ControlTargets, SendActionsRemoveAndCombinedMasks) {
    auto control = ui::make<ui::Control>();
    std::vector<std::string> calls;
    // Starts as a non-null pointer that is never dereferenced. The later check for nullptr
    // therefore proves sendActions passed no event.
    const ui::Event* seenEvent = reinterpret_cast<const ui::Event*>(1);
    auto both = control->addTarget(
        [&](ui::Control& sender, const ui::Event* e) {
            EXPECT_EQ(&sender, control.get());
            seenEvent = e;
            calls.push_back("both");
        },
        ControlEvent::valueChanged | ControlEvent::touchUpInside);
    control->addTarget([&](ui::Control&, const ui::Event*) { calls.push_back("value"); }, ControlEvent::valueChanged);
    // The result is the union of the masks of all registered actions.
    EXPECT_EQ(control->allControlEvents(), ControlEvent::valueChanged | ControlEvent::touchUpInside);

    // An action registered for two of the sent events still runs once, in registration order.
    control->sendActions(ControlEvent::valueChanged | ControlEvent::touchUpInside);
    EXPECT_EQ(calls, (std::vector<std::string>{"both", "value"}));
    EXPECT_EQ(seenEvent, nullptr);

    calls.clear();
    // Removes only the valueChanged bit, so `both` still answers touchUpInside, which is why the
    // order below is "value" then "both".
    control->removeTarget(both, ControlEvent::valueChanged);
    control->sendActions(ControlEvent::valueChanged);
    control->sendActions(ControlEvent::touchUpInside);
    EXPECT_EQ(calls, (std::vector<std::string>{"value", "both"}));

    calls.clear();
    control->removeAllTargets();
    control->sendActions(ControlEvent::allEvents);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(control->allControlEvents(), 0u);
}

TEST(ControlTargets, AnActionMayRemoveTargetsWhileBeingSent) {
    auto control = ui::make<ui::Control>();
    int second = 0;
    // The first action clears every target while dispatch is under way. The second still runs in
    // this send, because the batch was chosen beforehand, but it is gone for the next send, so
    // `second` ends at 1.
    control->addTarget([&](ui::Control& c, const ui::Event*) { c.removeAllTargets(); }, ControlEvent::valueChanged);
    control->addTarget([&](ui::Control&, const ui::Event*) { ++second; }, ControlEvent::valueChanged);
    control->sendActions(ControlEvent::valueChanged);  // the batch already chosen still runs
    control->sendActions(ControlEvent::valueChanged);
    EXPECT_EQ(second, 1);
}

TEST(ControlAlignment, LeadingAndTrailingFollowTheLayoutDirection) {
    ui::Control c;
    c.setContentHorizontalAlignment(ui::ContentHorizontalAlignment::leading);
    // Leading resolves to left by default and to right under forced right-to-left. Center does not
    // depend on the direction.
    EXPECT_EQ(c.effectiveContentHorizontalAlignment(), ui::ContentHorizontalAlignment::left);
    c.setSemanticContentAttribute(ui::SemanticContentAttribute::forceRightToLeft);
    EXPECT_EQ(c.effectiveContentHorizontalAlignment(), ui::ContentHorizontalAlignment::right);
    c.setContentHorizontalAlignment(ui::ContentHorizontalAlignment::center);
    EXPECT_EQ(c.effectiveContentHorizontalAlignment(), ui::ContentHorizontalAlignment::center);
}

}  // namespace
