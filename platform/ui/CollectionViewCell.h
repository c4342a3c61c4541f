// A collection view cell: a content view for the caller's subviews, optional background and
// selected-background views, and the selected and highlighted states the collection view
// sets. The selected background shows while the cell is selected or highlighted.
#pragma once

#include <memory>

#include "platform/ui/CellViews.h"
#include "platform/ui/CollectionReusableView.h"

namespace ui {

class CollectionViewCell : public CollectionReusableView {
public:
    CollectionViewCell();
    explicit CollectionViewCell(const Rect& frame);
    ~CollectionViewCell() override;

    // Subviews of the cell's content go here (it fills the cell).
    std::shared_ptr<View> contentView();
    std::shared_ptr<View> backgroundView() const { return views_.background(); }
    void setBackgroundView(const std::shared_ptr<View>& view);
    std::shared_ptr<View> selectedBackgroundView() const { return views_.selectedBackground(); }
    void setSelectedBackgroundView(const std::shared_ptr<View>& view);

    bool isSelected() const { return views_.isSelected(); }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return views_.isHighlighted(); }
    virtual void setHighlighted(bool highlighted);

    void layoutSubviews() override;

private:
    detail::CellViews views_;
};

}  // namespace ui
