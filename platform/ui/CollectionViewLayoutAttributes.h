// Where a collection view shows one element (a cell, a supplementary view such as a section
// header, or a decoration view): its index path, kind, frame, alpha, z index and visibility.
// Layouts subclass it to carry more; copy() must then copy the subclass.
#pragma once

#include <memory>
#include <string>

#include "platform/graphics/Geometry.h"
#include "platform/ui/IndexPath.h"

namespace ui {

enum class ElementCategory { cell, supplementaryView, decorationView };

// The kinds of the flow layout's supplementary views.
inline const std::string ElementKindSectionHeader = "CollectionElementKindSectionHeader";
inline const std::string ElementKindSectionFooter = "CollectionElementKindSectionFooter";

class CollectionViewLayoutAttributes {
public:
    CollectionViewLayoutAttributes() = default;
    virtual ~CollectionViewLayoutAttributes() = default;

    static std::shared_ptr<CollectionViewLayoutAttributes> forCell(const IndexPath& indexPath);
    static std::shared_ptr<CollectionViewLayoutAttributes> forSupplementaryView(const std::string& kind,
                                                                               const IndexPath& indexPath);
    static std::shared_ptr<CollectionViewLayoutAttributes> forDecorationView(const std::string& kind,
                                                                            const IndexPath& indexPath);

    IndexPath indexPath;
    ElementCategory representedElementCategory = ElementCategory::cell;
    // Empty for cells.
    std::string representedElementKind;

    // Frame, center and size are one geometry: setting one moves the others.
    gfx::Rect frame() const;
    void setFrame(const gfx::Rect& frame);
    gfx::Point center() const { return center_; }
    void setCenter(const gfx::Point& c) { center_ = c; }
    gfx::Size size() const { return size_; }
    void setSize(const gfx::Size& s) { size_ = s; }

    double alpha = 1;
    int zIndex = 0;
    bool isHidden = false;

    virtual std::shared_ptr<CollectionViewLayoutAttributes> copy() const;
    // Same element and same geometry and appearance.
    virtual bool isEqual(const CollectionViewLayoutAttributes& other) const;

private:
    gfx::Point center_;
    gfx::Size size_;
};

using LayoutAttributes = CollectionViewLayoutAttributes;
using LayoutAttributesPtr = std::shared_ptr<CollectionViewLayoutAttributes>;

}  // namespace ui
