/*
 * Turns anchors into constraints. Each anchor call passes its own item and attribute, and the
 * other anchor's, to LayoutConstraint::make, so the constraint's constructor decides whether the
 * pairing is valid. The free functions wrap a view or a guide in a ConstraintItem with a fixed
 * attribute.
 */
#include "platform/ui/LayoutAnchor.h"

#include "platform/ui/LayoutGuide.h"
#include "platform/ui/View.h"

namespace ui {

// Both items are copied as weak references into a new constraint. relate never activates it, so it
// stays inactive at priority 1000 until setActive(true) or activate() is called.
std::shared_ptr<LayoutConstraint> LayoutAnchor::relate(LayoutRelation r, const LayoutAnchor& other,
                                                       gfx::CGFloat multiplier, gfx::CGFloat constant) const {
    return LayoutConstraint::make(item_, attribute_, r, other.item_, other.attribute_, multiplier, constant);
}

// With no second item, make fills in notAnAttribute and multiplier 1. The constructor accepts that
// only because width and height are dimensions.
std::shared_ptr<LayoutConstraint> LayoutDimension::constraintEqualToConstant(gfx::CGFloat c) const {
    return LayoutConstraint::make(item_, attribute_, LayoutRelation::equal, c);
}

std::shared_ptr<LayoutConstraint> LayoutDimension::constraintGreaterThanOrEqualToConstant(gfx::CGFloat c) const {
    return LayoutConstraint::make(item_, attribute_, LayoutRelation::greaterThanOrEqual, c);
}

std::shared_ptr<LayoutConstraint> LayoutDimension::constraintLessThanOrEqualToConstant(gfx::CGFloat c) const {
    return LayoutConstraint::make(item_, attribute_, LayoutRelation::lessThanOrEqual, c);
}

// Expands to two overloads per anchor, one for a view and one for a guide. A null pointer gives a
// none item, so any constraint later built from that anchor throws in the constructor.
#define ZENDLE_ANCHOR(Type, name, attr)                                                              \
    Type name(const std::shared_ptr<View>& v) { return Type(ConstraintItem(v), LayoutAttribute::attr); } \
    Type name(const std::shared_ptr<LayoutGuide>& g) { return Type(ConstraintItem(g), LayoutAttribute::attr); }

ZENDLE_ANCHOR(LayoutXAxisAnchor, leadingAnchor, leading)
ZENDLE_ANCHOR(LayoutXAxisAnchor, trailingAnchor, trailing)
ZENDLE_ANCHOR(LayoutXAxisAnchor, leftAnchor, left)
ZENDLE_ANCHOR(LayoutXAxisAnchor, rightAnchor, right)
ZENDLE_ANCHOR(LayoutXAxisAnchor, centerXAnchor, centerX)
ZENDLE_ANCHOR(LayoutYAxisAnchor, topAnchor, top)
ZENDLE_ANCHOR(LayoutYAxisAnchor, bottomAnchor, bottom)
ZENDLE_ANCHOR(LayoutYAxisAnchor, centerYAnchor, centerY)
ZENDLE_ANCHOR(LayoutDimension, widthAnchor, width)
ZENDLE_ANCHOR(LayoutDimension, heightAnchor, height)
#undef ZENDLE_ANCHOR

LayoutYAxisAnchor firstBaselineAnchor(const std::shared_ptr<View>& v) {
    // Baselines have only view overloads; there are no guide versions.
    return LayoutYAxisAnchor(ConstraintItem(v), LayoutAttribute::firstBaseline);
}

LayoutYAxisAnchor lastBaselineAnchor(const std::shared_ptr<View>& v) {
    return LayoutYAxisAnchor(ConstraintItem(v), LayoutAttribute::lastBaseline);
}

}  // namespace ui
