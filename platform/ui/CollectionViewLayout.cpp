/*
 * Default layout behaviour: every query returns an empty answer, and the layout keeps an
 * invalidation flag and a per-kind map of decoration view factories. attach() and
 * invalidateLayout() set the flag. prepareIfNeeded() clears it and runs prepare() once per
 * invalidation. invalidateLayout() also asks the attached collection view for a layout pass, if
 * that view still exists.
 */
#include "platform/ui/CollectionViewLayout.h"

#include "platform/ui/CollectionView.h"

namespace ui {

CollectionViewLayout::CollectionViewLayout() = default;
CollectionViewLayout::~CollectionViewLayout() = default;

// The reference is weak, so this returns null before attach() and after the collection view has
// been destroyed.
std::shared_ptr<CollectionView> CollectionViewLayout::collectionView() const { return collectionView_.lock(); }

std::vector<LayoutAttributesPtr> CollectionViewLayout::layoutAttributesForElements(const gfx::Rect&) const {
    return {};
}

LayoutAttributesPtr CollectionViewLayout::layoutAttributesForItem(const IndexPath&) const { return nullptr; }

LayoutAttributesPtr CollectionViewLayout::layoutAttributesForSupplementaryView(const std::string&,
                                                                               const IndexPath&) const {
    return nullptr;
}

LayoutAttributesPtr CollectionViewLayout::layoutAttributesForDecorationView(const std::string&,
                                                                            const IndexPath&) const {
    return nullptr;
}

bool CollectionViewLayout::shouldInvalidateLayout(const gfx::Rect&) const { return false; }

void CollectionViewLayout::invalidateLayout() {
    // The flag is set before the layout pass is requested, so that pass runs prepare() again.
    invalid_ = true;
    if (auto cv = collectionView()) cv->setNeedsLayout();
}

LayoutAttributesPtr CollectionViewLayout::initialLayoutAttributesForAppearingItem(const IndexPath&) const {
    return nullptr;
}

LayoutAttributesPtr CollectionViewLayout::finalLayoutAttributesForDisappearingItem(const IndexPath&) const {
    return nullptr;
}

LayoutAttributesPtr CollectionViewLayout::initialLayoutAttributesForAppearingDecorationElement(
    const std::string&, const IndexPath&) const {
    return nullptr;
}

void CollectionViewLayout::registerDecorationView(ViewFactory factory, const std::string& kind) {
    // Registering a kind a second time replaces its earlier factory.
    decorations_[kind] = std::move(factory);
}

CollectionViewLayout::ViewFactory CollectionViewLayout::decorationViewFactory(const std::string& kind) const {
    auto it = decorations_.find(kind);
    // An unregistered kind yields an empty function, so callers must test the result before
    // calling it.
    return it == decorations_.end() ? nullptr : it->second;
}

void CollectionViewLayout::attach(const std::weak_ptr<CollectionView>& collectionView) {
    collectionView_ = collectionView;
    // Attaching to a new collection view marks the layout stale, so prepare() runs before that
    // view's first query.
    invalid_ = true;
}

void CollectionViewLayout::prepareIfNeeded() {
    if (!invalid_) return;
    // The flag is cleared before prepare(), so an invalidateLayout() made during prepare() leaves
    // the layout stale for the next call.
    invalid_ = false;
    prepare();
}

}  // namespace ui
