// A segmented control: a row of segments with a title or an image each, one of which may be
// selected. A tap on an enabled segment selects it and sends valueChanged (momentary: every
// tap sends it, and the selection returns to none right after). Setting the selection from
// code sends nothing.
//
// Each segment is shown by a SegmentView subview whose frame the control keeps current; the
// subviews are kept in the order the segments were added, so callers that need them in
// on-screen order sort them by x. Their "selected" and "showDivider" flags are set by the
// control when its selection changes and may be set by subclasses afterwards.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"
#include "platform/ui/Control.h"

namespace ui {

class SegmentView : public View {
public:
    SegmentView() = default;

    bool isSelected() const { return selected_; }
    void setSelected(bool on);
    // Whether the divider after this segment (towards the next one) shows.
    bool showDivider() const { return showDivider_; }
    void setShowDivider(bool on);

    const std::optional<std::u16string>& title() const { return title_; }
    const gfx::ImagePtr& image() const { return image_; }
    bool isSegmentEnabled() const { return enabled_; }

    void draw(gfx::Context& ctx, const Rect& rect) override;
    bool drawsContent() const override { return true; }

private:
    friend class SegmentedControl;
    std::optional<std::u16string> title_;
    gfx::ImagePtr image_;
    bool enabled_ = true;
    bool selected_ = false;
    bool showDivider_ = false;
    CGFloat width_ = 0;  // 0: an equal share
};

class SegmentedControl : public Control {
public:
    static constexpr int NoSegment = -1;

    // A segment's content: a title or an image.
    struct Item {
        std::optional<std::u16string> title;
        gfx::ImagePtr image;
        Item(std::u16string t) : title(std::move(t)) {}
        Item(const char16_t* t) : title(t) {}
        Item(gfx::ImagePtr i) : image(std::move(i)) {}
    };

    SegmentedControl();
    explicit SegmentedControl(const Rect& frame);
    explicit SegmentedControl(const std::vector<Item>& items);
    ~SegmentedControl() override;

    int numberOfSegments() const;

    // The selected segment, or NoSegment.
    virtual int selectedSegmentIndex() const;
    // Out-of-range values select none.
    virtual void setSelectedSegmentIndex(int index);
    bool isMomentary() const;
    void setMomentary(bool on);

    // Inserts before `index` (clamped to 0...count); the selection keeps its segment.
    virtual void insertSegment(std::u16string title, int index, bool animated);
    virtual void insertSegment(gfx::ImagePtr image, int index, bool animated);
    // Removes the segment (out-of-range indexes do nothing); a removed selection becomes none.
    virtual void removeSegment(int index, bool animated);
    virtual void removeAllSegments();

    void setTitle(std::optional<std::u16string> title, int segment);
    std::optional<std::u16string> titleForSegment(int segment) const;
    void setImage(gfx::ImagePtr image, int segment);
    gfx::ImagePtr imageForSegment(int segment) const;
    using Control::isEnabled;
    using Control::setEnabled;
    void setEnabled(bool enabled, int segment);
    bool isEnabled(int segment) const;
    // A fixed width for the segment (0: share the rest equally).
    void setWidth(CGFloat width, int segment);
    CGFloat widthForSegment(int segment) const;

    std::optional<gfx::Color> selectedSegmentTintColor;

    // The segment views in segment order.
    std::vector<std::shared_ptr<SegmentView>> segmentViews() const;
    // The segment under a point in the control's coordinates, or NoSegment.
    int segmentIndexAt(const Point& p) const;

    void setFrame(const Rect& frame) override;
    void setBounds(const Rect& bounds) override;
    void layoutSubviews() override;
    void didMoveToSuperview() override;
    // Every segment as wide as the widest content plus padding, 32 points high.
    Size intrinsicContentSize() const override;
    Size sizeThatFits(const Size& size) const override;
    // The control's own drawing (the segments draw themselves); an override point.
    void draw(gfx::Context& ctx, const Rect& rect) override;
    bool drawsContent() const override { return true; }

    void endTracking(const Touch* touch, const Event* event) override;

protected:
    bool sendsPrimaryActionOnTouchUpInside() const override { return false; }
    // Sets each segment view's selected and showDivider flags from the selection.
    void updateSegmentFlags();

private:
    void insertItem(Item item, int index);
    void layoutSegments();
    void attachSegments();
    bool valid(int segment) const { return segment >= 0 && segment < numberOfSegments(); }

    std::vector<std::shared_ptr<SegmentView>> segments_;
    int selected_ = NoSegment;
    bool momentary_ = false;
};

}  // namespace ui
