/*
 * Drives switches and segmented controls with simulated touches from ui_test::Finger and records
 * every control event they send in an EventLog, so tests can check both which events fire and in
 * what order. Each test starts with a fresh 500 by 300 window. The Segments fixture adds a
 * three-item segmented control 300 points wide, logs all of its events, and adds an action that
 * stores the selected index it sees on each valueChanged. That lets tests check the value visible
 * at the moment the event went out. Programmatic changes, momentary mode, inserting and removing
 * segments, and overridden accessors are covered too.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Switch.h"
#include "tests/platform/ui/ControlTestUtil.h"

namespace {

using Names = std::vector<std::string>;

class ValueControls : public ::testing::Test {
protected:
    void SetUp() override { window = ui::make<ui::Window>(gfx::Rect(0, 0, 500, 300)); }
    std::shared_ptr<ui::Window> window;
    ui_test::EventLog log;
};

TEST_F(ValueControls, SwitchFlipsOnATapAndSendsValueChangedOnce) {
    auto sw = ui::make<ui::Switch>();
    sw->setFrame({100, 100, 10, 10});
    EXPECT_EQ(sw->frame().size, (gfx::Size{51, 31}));  // the switch keeps its own size
    window->addSubview(sw);
    log.watchAll(*sw);
    ui_test::Finger finger(window);

    // The point 120, 110 lies inside the switch's 100 to 151 by 100 to 131 frame.
    finger.tap(*sw, {120, 110});
    EXPECT_TRUE(sw->isOn());
    // valueChanged and primary come between down and upInside, so the value flips before the touch
    // ends.
    EXPECT_EQ(log.names, (Names{"down", "valueChanged", "primary", "upInside"}));
    // The value had already changed when valueChanged was sent (checked below via an action).
    bool seen = false;
    sw->addTarget([&](ui::Control& c, const ui::Event*) { seen = static_cast<ui::Switch&>(c).isOn(); },
                  ui::ControlEvent::valueChanged);
    log.names.clear();
    finger.tap(*sw, {120, 110});
    EXPECT_FALSE(sw->isOn());
    // After the second tap the switch is off, and the action read off, so isOn already held the
    // new value when the action ran.
    EXPECT_FALSE(seen);
    EXPECT_EQ(log.count("valueChanged"), 1u);

    // Released outside: no change. From code: no event.
    log.names.clear();
    // The finger goes down inside the switch and is released at y 290, far below the frame's
    // bottom edge at 131.
    finger.down(*sw, {120, 110});
    finger.move(*sw, {120, 290});
    finger.up(*sw, {120, 290});
    EXPECT_FALSE(sw->isOn());
    // The log was cleared before the drag, so a zero count here means neither the outside release
    // nor setOn sent valueChanged.
    sw->setOn(true, true);
    EXPECT_TRUE(sw->isOn());
    EXPECT_EQ(log.count("valueChanged"), 0u);
}

class Segments : public ValueControls {
protected:
    void SetUp() override {
        ValueControls::SetUp();
        seg = ui::make<ui::SegmentedControl>(std::vector<ui::SegmentedControl::Item>{u"A", u"B", u"C"});
        seg->setFrame({0, 0, 300, 32});
        window->addSubview(seg);
        log.watchAll(*seg);
        seg->addTarget([this](ui::Control& c, const ui::Event*) {
            seenDuringAction.push_back(static_cast<ui::SegmentedControl&>(c).selectedSegmentIndex());
        }, ui::ControlEvent::valueChanged);
    }
    // Taps the middle of a segment (each 100 points wide).
    void tapSegment(int i) { ui_test::Finger(window).tap(*seg, {i * 100.0 + 50, 16}); }
    // Calls the given const member function on each segment view, in segmentViews order, and gives
    // one flag per segment.
    std::vector<bool> flags(bool (ui::SegmentView::*get)() const) const {
        std::vector<bool> out;
        for (auto& v : seg->segmentViews()) out.push_back(((*v).*get)());
        return out;
    }
    std::shared_ptr<ui::SegmentedControl> seg;
    std::vector<int> seenDuringAction;
};

TEST_F(Segments, TapsSelectAndSendValueChangedOnlyOnChange) {
    EXPECT_EQ(seg->numberOfSegments(), 3);
    EXPECT_EQ(seg->selectedSegmentIndex(), ui::SegmentedControl::NoSegment);
    // Segment 2 is hit at x 250, in the middle of the 200 to 300 band.
    tapSegment(2);
    EXPECT_EQ(seg->selectedSegmentIndex(), 2);
    tapSegment(2);  // already selected
    tapSegment(0);
    // The repeated tap on segment 2 added no entry, and each entry equals the new index, so the
    // selection was updated before the action ran.
    EXPECT_EQ(seenDuringAction, (std::vector<int>{2, 0}));
    EXPECT_EQ(log.count("valueChanged"), 2u);
    EXPECT_EQ(log.count("primary"), 2u);  // with the value, not with every tap

    // Flags of the segment views: selected, and the dividers not touching the selection.
    EXPECT_EQ(flags(&ui::SegmentView::isSelected), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(flags(&ui::SegmentView::showDivider), (std::vector<bool>{false, true, false}));

    // From code: no event; a disabled segment ignores taps.
    seg->setSelectedSegmentIndex(1);
    // Only segment 2 is disabled; segments 0 and 1 still take taps.
    seg->setEnabled(false, 2);
    tapSegment(2);
    EXPECT_EQ(seg->selectedSegmentIndex(), 1);
    EXPECT_EQ(log.count("valueChanged"), 2u);
    // There are only three segments, so index 7 clears the selection instead of keeping 1.
    seg->setSelectedSegmentIndex(7);
    EXPECT_EQ(seg->selectedSegmentIndex(), ui::SegmentedControl::NoSegment);
}

TEST_F(Segments, MomentaryTapsAlwaysSendAndLeaveNoSelection) {
    seg->setMomentary(true);
    tapSegment(1);
    tapSegment(1);
    // Both taps on the same segment sent valueChanged, and the action saw index 1 each time. The
    // selection is then cleared, which the next check shows.
    EXPECT_EQ(seenDuringAction, (std::vector<int>{1, 1}));
    EXPECT_EQ(seg->selectedSegmentIndex(), ui::SegmentedControl::NoSegment);
    EXPECT_EQ(flags(&ui::SegmentView::isSelected), (std::vector<bool>{false, false, false}));
}

TEST_F(Segments, InsertAndRemoveKeepTheSelectedSegmentAndTheViewFrames) {
    seg->setSelectedSegmentIndex(1);  // "B"
    seg->insertSegment(u"Z", 0, true);
    EXPECT_EQ(seg->numberOfSegments(), 4);
    // Inserting at index 0 shifts the selected "B" from index 1 to index 2.
    EXPECT_EQ(seg->selectedSegmentIndex(), 2);
    EXPECT_EQ(seg->titleForSegment(0), u"Z");

    // Subviews stay in the order added; sorted by x they follow the segments.
    auto subs = seg->subviews();
    ASSERT_EQ(subs.size(), 4u);
    // The new view for "Z" goes after the existing subviews, so the first subview is not the first
    // segment's view.
    EXPECT_NE(subs.front(), seg->segmentViews().front());
    std::sort(subs.begin(), subs.end(), [](auto& a, auto& b) { return a->frame().minX() < b->frame().minX(); });
    std::vector<std::u16string> titles;
    for (auto& v : subs) titles.push_back(*std::static_pointer_cast<ui::SegmentView>(v)->title());
    EXPECT_EQ(titles, (std::vector<std::u16string>{u"Z", u"A", u"B", u"C"}));
    // Four segments share 300 points at 75 each, so the fourth starts at 3 times 75, which is 225.
    EXPECT_DOUBLE_EQ(subs[3]->frame().minX(), 225);

    // Removing index 0 shifts the selection back from 2 to 1; removing index 1, the selected "B",
    // then clears it.
    seg->removeSegment(0, false);
    EXPECT_EQ(seg->selectedSegmentIndex(), 1);
    seg->removeSegment(1, false);
    EXPECT_EQ(seg->selectedSegmentIndex(), ui::SegmentedControl::NoSegment);
    seg->removeSegment(9, false);  // out of range: nothing
    EXPECT_EQ(seg->numberOfSegments(), 2);
    seg->removeAllSegments();
    EXPECT_EQ(seg->numberOfSegments(), 0);
    EXPECT_TRUE(seg->subviews().empty());
}

// A subclass that keeps its own selection, reading the control's value in its action.
class KeepsNoSegment : public ui::SegmentedControl {
public:
    using SegmentedControl::SegmentedControl;
    std::vector<int> tapped;
    // This override always answers 42, so code that reads the index through the virtual call never
    // sees the tapped segment.
    int selectedSegmentIndex() const override { return 42; }
};

TEST_F(ValueControls, SubclassesReadTheTappedSegmentThroughTheBaseClass) {
    auto seg = ui::make<KeepsNoSegment>(std::vector<ui::SegmentedControl::Item>{u"A", u"B"});
    seg->setFrame({0, 0, 200, 32});
    window->addSubview(seg);
    // The action reads and resets the selection through base-class qualified calls, which avoids
    // the override.
    seg->addTarget([](ui::Control& c, const ui::Event*) {
        auto& s = static_cast<KeepsNoSegment&>(c);
        s.tapped.push_back(s.SegmentedControl::selectedSegmentIndex());
        s.SegmentedControl::setSelectedSegmentIndex(ui::SegmentedControl::NoSegment);
    }, ui::ControlEvent::valueChanged);
    ui_test::Finger finger(window);
    // With two segments in 200 points, x 150 falls in the second segment, index 1.
    finger.tap(*seg, {150, 16});
    finger.tap(*seg, {150, 16});  // the base selection was reset: a change again
    EXPECT_EQ(seg->tapped, (std::vector<int>{1, 1}));
}

}  // namespace
