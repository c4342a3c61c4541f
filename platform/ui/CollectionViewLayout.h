// The base of collection view layouts: it tells the collection view where every element goes.
// The collection view calls prepare() before asking anything after an invalidation, then
// asks for the content size and the attributes of the elements in the visible rectangle.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/ui/CollectionViewLayoutAttributes.h"
#include "platform/ui/IndexPath.h"

namespace ui {

class CollectionView;
class CollectionReusableView;

// One change of a batch update: a delete names the old path, an insert the new one, a
// reload both. Section changes carry the item NotFoundItem.
struct CollectionViewUpdateItem {
    enum class Action { insert, remove, reload, move, none };
    static constexpr int NotFoundItem = -1;
    Action updateAction = Action::none;
    std::optional<IndexPath> indexPathBeforeUpdate;
    std::optional<IndexPath> indexPathAfterUpdate;
    bool isSection() const {
        const auto& p = indexPathBeforeUpdate ? indexPathBeforeUpdate : indexPathAfterUpdate;
        return p && p->item == NotFoundItem;
    }
};

class CollectionViewLayout : public std::enable_shared_from_this<CollectionViewLayout> {
public:
    CollectionViewLayout();
    virtual ~CollectionViewLayout();

    // The collection view showing this layout (null before it is attached).
    std::shared_ptr<CollectionView> collectionView() const;

    virtual void prepare() {}
    virtual gfx::Size collectionViewContentSize() const { return {}; }
    virtual std::vector<LayoutAttributesPtr> layoutAttributesForElements(const gfx::Rect& rect) const;
    virtual LayoutAttributesPtr layoutAttributesForItem(const IndexPath& indexPath) const;
    virtual LayoutAttributesPtr layoutAttributesForSupplementaryView(const std::string& kind,
                                                                     const IndexPath& indexPath) const;
    virtual LayoutAttributesPtr layoutAttributesForDecorationView(const std::string& kind,
                                                                  const IndexPath& indexPath) const;
    // Whether a change of the collection view's bounds to `newBounds` needs a new layout.
    virtual bool shouldInvalidateLayout(const gfx::Rect& newBounds) const;
    // Marks the layout stale: prepare() runs again before the next query or layout pass.
    virtual void invalidateLayout();
    bool isInvalidated() const { return invalid_; }

    // Batch updates: the changes before the update, the attributes elements start from when
    // they appear and end at when they leave, and the end of the update.
    virtual void prepareForCollectionViewUpdates(const std::vector<CollectionViewUpdateItem>& updateItems) {
        (void)updateItems;
    }
    virtual void finalizeCollectionViewUpdates() {}
    virtual LayoutAttributesPtr initialLayoutAttributesForAppearingItem(const IndexPath& indexPath) const;
    virtual LayoutAttributesPtr finalLayoutAttributesForDisappearingItem(const IndexPath& indexPath) const;
    virtual LayoutAttributesPtr initialLayoutAttributesForAppearingDecorationElement(
        const std::string& kind, const IndexPath& indexPath) const;

    // Decoration views: a factory per kind.
    using ViewFactory = std::function<std::shared_ptr<CollectionReusableView>()>;
    void registerDecorationView(ViewFactory factory, const std::string& kind);
    template <typename T>
    void registerDecorationViewClass(const std::string& kind) {
        registerDecorationView([] { return std::make_shared<T>(); }, kind);
    }
    ViewFactory decorationViewFactory(const std::string& kind) const;

    // Called by the collection view.
    void attach(const std::weak_ptr<CollectionView>& collectionView);
    void prepareIfNeeded();

private:
    std::weak_ptr<CollectionView> collectionView_;
    bool invalid_ = true;
    std::map<std::string, ViewFactory> decorations_;
};

}  // namespace ui
