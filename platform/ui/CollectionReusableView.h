// A view a collection view shows for a supplementary element or a decoration, reused once it
// leaves the visible area; the base of collection view cells.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/CollectionViewLayoutAttributes.h"
#include "platform/ui/View.h"

namespace ui {

class CollectionReusableView : public View {
public:
    CollectionReusableView();
    explicit CollectionReusableView(const Rect& frame);
    ~CollectionReusableView() override;

    // The identifier the view was dequeued under (empty for views made outside a dequeue).
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    void setReuseIdentifier(const std::string& id) { reuseIdentifier_ = id; }

    // Called before the view is handed out again by a dequeue.
    virtual void prepareForReuse() {}
    // Takes the layout's frame, alpha, visibility and z index (as the layer's z position).
    virtual void apply(const CollectionViewLayoutAttributes& attributes);

private:
    std::string reuseIdentifier_;
};

}  // namespace ui
