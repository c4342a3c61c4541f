// A collection view cell: a content view for the caller's subviews, optional background and
// selected-background views, and the selected and highlighted states the collection view
// sets. The selected background shows while the cell is selected or highlighted.
#pragma once

#include <memory>

#include "platform/ui/CollectionReusableView.h"

namespace ui {

class CollectionViewCell : public CollectionReusableView {
public:
    CollectionViewCell();
    explicit CollectionViewCell(const Rect& frame);
    ~CollectionViewCell() override;

    // Subviews of the cell's content go here (it fills the cell).
    std::shared_ptr<View> contentView();
    std::shared_ptr<View> backgroundView() const { return backgroundView_; }
    void setBackgroundView(const std::shared_ptr<View>& view);
    std::shared_ptr<View> selectedBackgroundView() const { return selectedBackgroundView_; }
    void setSelectedBackgroundView(const std::shared_ptr<View>& view);

    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted);

    void layoutSubviews() override;

private:
    void installViews();
    void updateSelectedBackground();
    std::shared_ptr<View> contentView_;
    std::shared_ptr<View> backgroundView_;
    std::shared_ptr<View> selectedBackgroundView_;
    bool selected_ = false;
    bool highlighted_ = false;
};

}  // namespace ui
