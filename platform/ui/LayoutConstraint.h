// Layout constraints: `first.attribute relation second.attribute * multiplier + constant`
// between views and layout guides, with a priority from 0 to 1000 (1000 required). A
// constraint is active while it is installed on a view (the nearest common ancestor of its
// items when activated); ui::LayoutEngine solves the active constraints of a tree into frames
// in View::layoutIfNeeded(). The items are held weakly: a view owns the constraints installed
// on it, not the other way round. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/graphics/Geometry.h"

namespace ui {

class View;
class LayoutGuide;

// The platform's raw attribute values.
enum class LayoutAttribute : int {
    notAnAttribute = 0,
    left = 1,
    right = 2,
    top = 3,
    bottom = 4,
    leading = 5,
    trailing = 6,
    width = 7,
    height = 8,
    centerX = 9,
    centerY = 10,
    lastBaseline = 11,
    firstBaseline = 12,
    leftMargin = 13,
    rightMargin = 14,
    topMargin = 15,
    bottomMargin = 16,
    leadingMargin = 17,
    trailingMargin = 18,
    centerXWithinMargins = 19,
    centerYWithinMargins = 20,
};

enum class LayoutRelation : int { lessThanOrEqual = -1, equal = 0, greaterThanOrEqual = 1 };

enum class LayoutConstraintAxis : int { horizontal = 0, vertical = 1 };

using LayoutPriority = float;
inline constexpr LayoutPriority LayoutPriorityRequired = 1000;
inline constexpr LayoutPriority LayoutPriorityDefaultHigh = 750;
inline constexpr LayoutPriority LayoutPriorityDefaultLow = 250;
inline constexpr LayoutPriority LayoutPriorityFittingSizeLevel = 50;

// Which axis an attribute lies on (notAnAttribute: horizontal).
LayoutConstraintAxis axisOf(LayoutAttribute a);
bool isDimension(LayoutAttribute a);  // width, height
const char* toString(LayoutAttribute a);
const char* toString(LayoutRelation r);

// A constraint's item: a view, a layout guide, or nothing. Held weakly.
class ConstraintItem {
public:
    ConstraintItem() = default;
    ConstraintItem(std::nullptr_t) {}  // NOLINT: implicit by design
    ConstraintItem(const std::shared_ptr<View>& v);         // NOLINT
    ConstraintItem(const std::shared_ptr<LayoutGuide>& g);  // NOLINT
    // Subclasses of View (or LayoutGuide) convert too.
    template <typename T, typename = std::enable_if_t<!std::is_same_v<T, View> && !std::is_same_v<T, LayoutGuide>>>
    ConstraintItem(const std::shared_ptr<T>& p)  // NOLINT
        : ConstraintItem(cast(p)) {}

    std::shared_ptr<View> view() const { return view_.lock(); }
    std::shared_ptr<LayoutGuide> guide() const { return guide_.lock(); }
    // The view itself, or the view that owns the guide.
    std::shared_ptr<View> owningView() const;
    bool isView() const { return kind_ == Kind::view; }
    bool isGuide() const { return kind_ == Kind::guide; }
    // Never set (an empty item), as opposed to an item that has gone away.
    bool isNone() const { return kind_ == Kind::none; }
    bool isAlive() const { return kind_ == Kind::view ? !view_.expired() : !guide_.expired(); }
    const void* identity() const { return raw_; }
    bool operator==(const ConstraintItem& o) const { return raw_ == o.raw_; }

private:
    template <typename T>
    static auto cast(const std::shared_ptr<T>& p) {
        if constexpr (std::is_base_of_v<LayoutGuide, T>)
            return std::static_pointer_cast<LayoutGuide>(p);
        else
            return std::static_pointer_cast<View>(p);
    }
    enum class Kind { none, view, guide };
    Kind kind_ = Kind::none;
    std::weak_ptr<View> view_;
    std::weak_ptr<LayoutGuide> guide_;
    const void* raw_ = nullptr;
};

class LayoutConstraint : public std::enable_shared_from_this<LayoutConstraint> {
public:
    // The empty constraint (no items); activating it does nothing.
    LayoutConstraint();
    // Throws fnd::Exception "NSInvalidArgumentException" for a pairing the layout cannot
    // express: no first item or attribute, a position against a constant (no second item),
    // a horizontal attribute against a vertical one, leading/trailing against left/right.
    LayoutConstraint(ConstraintItem first, LayoutAttribute firstAttribute, LayoutRelation relation,
                     ConstraintItem second, LayoutAttribute secondAttribute, gfx::CGFloat multiplier,
                     gfx::CGFloat constant);

    static std::shared_ptr<LayoutConstraint> make(ConstraintItem first, LayoutAttribute firstAttribute,
                                                  LayoutRelation relation, ConstraintItem second,
                                                  LayoutAttribute secondAttribute, gfx::CGFloat multiplier = 1,
                                                  gfx::CGFloat constant = 0);
    // `first.attribute relation constant` (width or height).
    static std::shared_ptr<LayoutConstraint> make(ConstraintItem first, LayoutAttribute firstAttribute,
                                                  LayoutRelation relation, gfx::CGFloat constant);

    const ConstraintItem& firstItem() const { return first_; }
    LayoutAttribute firstAttribute() const { return firstAttribute_; }
    LayoutRelation relation() const { return relation_; }
    const ConstraintItem& secondItem() const { return second_; }
    LayoutAttribute secondAttribute() const { return secondAttribute_; }
    gfx::CGFloat multiplier() const { return multiplier_; }
    bool isEmpty() const { return first_.isNone(); }

    gfx::CGFloat constant() const { return constant_; }
    // Cheap on an active constraint: the next layout pass moves the constant in the solver.
    void setConstant(gfx::CGFloat c);
    LayoutPriority priority() const { return priority_; }
    void setPriority(LayoutPriority p);  // clamped to 0...1000

    // Installed on a view (and that view still lists it).
    bool isActive() const;
    // On: installs it on the nearest common ancestor of its items (throws fnd::Exception
    // "NSGenericException" when they share none). Off: removes it from that view.
    void setActive(bool on);
    static void activate(const std::vector<std::shared_ptr<LayoutConstraint>>& cs);
    static void deactivate(const std::vector<std::shared_ptr<LayoutConstraint>>& cs);
    // The view it is installed on, if any.
    std::shared_ptr<View> installedOn() const;

    std::string identifier;
    // "<first>.leading == <second>.leading + 20 @750"; items by accessibility identifier.
    std::string description() const;

    // For View: called when the view adds the constraint to, or removes it from, its list
    // (View::addConstraint / removeConstraint). Harmless to call twice.
    void didInstall(const std::shared_ptr<View>& view);
    void didUninstall(const View* view);

    // Bumped whenever anything the solver reads changes (constant, priority).
    std::uint64_t generation() const { return generation_; }

private:
    void invalidateLayout() const;

    ConstraintItem first_;
    LayoutAttribute firstAttribute_ = LayoutAttribute::notAnAttribute;
    LayoutRelation relation_ = LayoutRelation::equal;
    ConstraintItem second_;
    LayoutAttribute secondAttribute_ = LayoutAttribute::notAnAttribute;
    gfx::CGFloat multiplier_ = 1;
    gfx::CGFloat constant_ = 0;
    LayoutPriority priority_ = LayoutPriorityRequired;
    std::weak_ptr<View> installedOn_;
    std::uint64_t generation_ = 0;
};

// The nearest view that is an ancestor of (or equal to) both; null when none.
std::shared_ptr<View> nearestCommonAncestor(const std::shared_ptr<View>& a, const std::shared_ptr<View>& b);

}  // namespace ui
