// Layout anchors: typed handles on one attribute of a view or layout guide that build
// constraints with their own kind only (x with x, y with y, dimension with dimension). The
// constraints they return are inactive, at priority 1000.
//
// A view's twelve anchors are the free functions below (leadingAnchor(view) ...); a layout
// guide's ten are its members.
#pragma once

#include <memory>

#include "platform/ui/LayoutConstraint.h"

namespace ui {

// Holds an item and an attribute by value, and the item refers to its view or guide weakly. An
// anchor whose view has died can still build a constraint, but owningView() then returns null and
// setActive(true) throws for lack of a common ancestor.
class LayoutAnchor {
public:
    LayoutAnchor(ConstraintItem item, LayoutAttribute attribute) : item_(std::move(item)), attribute_(attribute) {}
    const ConstraintItem& item() const { return item_; }
    LayoutAttribute attribute() const { return attribute_; }
    // Items compare by raw address, so two anchors are equal when they name the same object and
    // attribute, whatever their anchor class.
    bool operator==(const LayoutAnchor& o) const { return item_ == o.item_ && attribute_ == o.attribute_; }

protected:
    // Protected so that only the typed subclasses, which fix the other anchor's type at compile
    // time, can pair anchors.
    std::shared_ptr<LayoutConstraint> relate(LayoutRelation r, const LayoutAnchor& other, gfx::CGFloat multiplier,
                                             gfx::CGFloat constant) const;

    ConstraintItem item_;
    LayoutAttribute attribute_;
};

// Anchors of one kind relate only to anchors of the same kind.
template <typename Self>
class TypedLayoutAnchor : public LayoutAnchor {
public:
    using LayoutAnchor::LayoutAnchor;
    // Self is the derived class, so an x-axis anchor accepts only another x-axis anchor and the
    // multiplier is always 1. For example, leadingAnchor(a).constraintEqualTo(trailingAnchor(b),
    // 8) gives a.leading == b.trailing + 8.
    std::shared_ptr<LayoutConstraint> constraintEqualTo(const Self& other, gfx::CGFloat constant = 0) const {
        return relate(LayoutRelation::equal, other, 1, constant);
    }
    std::shared_ptr<LayoutConstraint> constraintGreaterThanOrEqualTo(const Self& other,
                                                                      gfx::CGFloat constant = 0) const {
        return relate(LayoutRelation::greaterThanOrEqual, other, 1, constant);
    }
    std::shared_ptr<LayoutConstraint> constraintLessThanOrEqualTo(const Self& other, gfx::CGFloat constant = 0) const {
        return relate(LayoutRelation::lessThanOrEqual, other, 1, constant);
    }
};

// Leading/trailing and left/right share this type, so mixing them compiles, but the
// LayoutConstraint constructor throws NSInvalidArgumentException for it.
class LayoutXAxisAnchor : public TypedLayoutAnchor<LayoutXAxisAnchor> {
public:
    using TypedLayoutAnchor::TypedLayoutAnchor;
};

// Top, bottom, centerY and both baselines are all vertical under axisOf, so any pair of these
// passes the constructor's axis check.
class LayoutYAxisAnchor : public TypedLayoutAnchor<LayoutYAxisAnchor> {
public:
    using TypedLayoutAnchor::TypedLayoutAnchor;
};

// The using-declarations keep the inherited one-constant overloads visible. Without them,
// declaring new constraintEqualTo overloads here would hide them.
class LayoutDimension : public TypedLayoutAnchor<LayoutDimension> {
public:
    using TypedLayoutAnchor::TypedLayoutAnchor;
    using TypedLayoutAnchor::constraintEqualTo;
    using TypedLayoutAnchor::constraintGreaterThanOrEqualTo;
    using TypedLayoutAnchor::constraintLessThanOrEqualTo;

    // self relation other * multiplier + constant
    std::shared_ptr<LayoutConstraint> constraintEqualTo(const LayoutDimension& other, gfx::CGFloat multiplier,
                                                        gfx::CGFloat constant) const {
        // For example, widthAnchor(a).constraintEqualTo(heightAnchor(b), 0.5, 10) gives a.width ==
        // b.height * 0.5 + 10. Width against height is allowed because the constructor skips the
        // axis check when both attributes are dimensions.
        return relate(LayoutRelation::equal, other, multiplier, constant);
    }
    std::shared_ptr<LayoutConstraint> constraintGreaterThanOrEqualTo(const LayoutDimension& other,
                                                                     gfx::CGFloat multiplier,
                                                                     gfx::CGFloat constant) const {
        return relate(LayoutRelation::greaterThanOrEqual, other, multiplier, constant);
    }
    std::shared_ptr<LayoutConstraint> constraintLessThanOrEqualTo(const LayoutDimension& other,
                                                                  gfx::CGFloat multiplier,
                                                                  gfx::CGFloat constant) const {
        return relate(LayoutRelation::lessThanOrEqual, other, multiplier, constant);
    }

    // self relation constant
    std::shared_ptr<LayoutConstraint> constraintEqualToConstant(gfx::CGFloat c) const;
    std::shared_ptr<LayoutConstraint> constraintGreaterThanOrEqualToConstant(gfx::CGFloat c) const;
    std::shared_ptr<LayoutConstraint> constraintLessThanOrEqualToConstant(gfx::CGFloat c) const;
};

// A view's anchors.
LayoutXAxisAnchor leadingAnchor(const std::shared_ptr<View>& v);
LayoutXAxisAnchor trailingAnchor(const std::shared_ptr<View>& v);
LayoutXAxisAnchor leftAnchor(const std::shared_ptr<View>& v);
LayoutXAxisAnchor rightAnchor(const std::shared_ptr<View>& v);
LayoutXAxisAnchor centerXAnchor(const std::shared_ptr<View>& v);
LayoutYAxisAnchor topAnchor(const std::shared_ptr<View>& v);
LayoutYAxisAnchor bottomAnchor(const std::shared_ptr<View>& v);
LayoutYAxisAnchor centerYAnchor(const std::shared_ptr<View>& v);
// Baseline anchors are y-axis anchors, so they also pair with top, bottom and centerY anchors.
LayoutYAxisAnchor firstBaselineAnchor(const std::shared_ptr<View>& v);
LayoutYAxisAnchor lastBaselineAnchor(const std::shared_ptr<View>& v);
LayoutDimension widthAnchor(const std::shared_ptr<View>& v);
LayoutDimension heightAnchor(const std::shared_ptr<View>& v);

// The same for a layout guide (no baselines), so code can treat views and guides alike.
LayoutXAxisAnchor leadingAnchor(const std::shared_ptr<LayoutGuide>& g);
LayoutXAxisAnchor trailingAnchor(const std::shared_ptr<LayoutGuide>& g);
LayoutXAxisAnchor leftAnchor(const std::shared_ptr<LayoutGuide>& g);
LayoutXAxisAnchor rightAnchor(const std::shared_ptr<LayoutGuide>& g);
LayoutXAxisAnchor centerXAnchor(const std::shared_ptr<LayoutGuide>& g);
LayoutYAxisAnchor topAnchor(const std::shared_ptr<LayoutGuide>& g);
LayoutYAxisAnchor bottomAnchor(const std::shared_ptr<LayoutGuide>& g);
LayoutYAxisAnchor centerYAnchor(const std::shared_ptr<LayoutGuide>& g);
// Guide dimensions take the same constant and multiplier forms as a view's.
LayoutDimension widthAnchor(const std::shared_ptr<LayoutGuide>& g);
LayoutDimension heightAnchor(const std::shared_ptr<LayoutGuide>& g);

}  // namespace ui
