// Private to the cell-like views (collection and table cells, table section headers and
// footers): the content view, the optional background, selected-background and accessory views
// every one of them keeps, and the selected and highlighted states. Not for use elsewhere.
#pragma once

#include <memory>

#include "platform/ui/View.h"

namespace ui::detail {

// Puts view in slot in place of the old one, which leaves its superview. False (and nothing
// done) when slot already holds view.
inline bool replaceView(std::shared_ptr<View>& slot, const std::shared_ptr<View>& view) {
    if (slot == view) return false;
    if (slot) slot->removeFromSuperview();
    slot = view;
    return true;
}

// The views of one cell. The cell passes itself in as the host: the views join it only once it
// lives in a shared_ptr (not possible in its constructor), from install().
class CellViews {
public:
    CellViews() : content_(std::make_shared<View>()) {}
    explicit CellViews(const Rect& contentFrame) : content_(std::make_shared<View>(contentFrame)) {}

    const std::shared_ptr<View>& content() const { return content_; }
    const std::shared_ptr<View>& background() const { return background_; }
    const std::shared_ptr<View>& selectedBackground() const { return selectedBackground_; }
    const std::shared_ptr<View>& accessory() const { return accessory_; }

    // Adds what the host does not hold yet: the content view, the background at the back, the
    // selected background just below the content, the accessory at the front.
    void install(View& host) {
        if (!content_->superview()) host.addSubview(content_);
        if (background_ && !background_->superview()) host.insertSubview(background_, 0);
        if (selectedBackground_ && !selectedBackground_->superview()) host.insertSubviewBelow(selectedBackground_, content_);
        if (accessory_ && !accessory_->superview()) host.addSubview(accessory_);
    }

    // The content view, installed first.
    const std::shared_ptr<View>& content(View& host) {
        install(host);
        return content_;
    }

    // Setters: swap the view in and lay the host out again (nothing when unchanged).
    void setBackground(View& host, const std::shared_ptr<View>& view) { swapIn(host, background_, view); }
    void setAccessory(View& host, const std::shared_ptr<View>& view) { swapIn(host, accessory_, view); }
    // selectable: whether selection shows at all (a table cell's selection style can turn it off).
    void setSelectedBackground(View& host, const std::shared_ptr<View>& view, bool selectable = true) {
        if (!replaceView(selectedBackground_, view)) return;
        install(host);
        updateSelectedBackground(selectable);
        host.setNeedsLayout();
    }

    bool isSelected() const { return selected_; }
    void setSelected(bool selected, bool selectable = true) {
        selected_ = selected;
        updateSelectedBackground(selectable);
    }
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted, bool selectable = true) {
        highlighted_ = highlighted;
        updateSelectedBackground(selectable);
    }

    // The selected background shows while the cell is selected or highlighted.
    void updateSelectedBackground(bool selectable = true) {
        if (selectedBackground_) selectedBackground_->setHidden(!((selected_ || highlighted_) && selectable));
    }

    // Frames the background and selected background to the whole of the host's bounds.
    void frameBackgrounds(const Rect& whole) {
        if (background_) background_->setFrame(whole);
        if (selectedBackground_) selectedBackground_->setFrame(whole);
    }

    // A subview of the content made on first use (text labels, image views); the host lays
    // out again when it is made.
    template <typename T>
    std::shared_ptr<T> contentSubview(View& host, std::shared_ptr<T>& slot) {
        if (!slot) {
            slot = std::make_shared<T>();
            content(host)->addSubview(slot);
            host.setNeedsLayout();
        }
        return slot;
    }

private:
    void swapIn(View& host, std::shared_ptr<View>& slot, const std::shared_ptr<View>& view) {
        if (!replaceView(slot, view)) return;
        install(host);
        host.setNeedsLayout();
    }

    std::shared_ptr<View> content_;
    std::shared_ptr<View> background_;
    std::shared_ptr<View> selectedBackground_;
    std::shared_ptr<View> accessory_;
    bool selected_ = false;
    bool highlighted_ = false;
};

}  // namespace ui::detail
