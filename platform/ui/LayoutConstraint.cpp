/*
 * Validates, describes and installs layout constraints. A constraint built through make is checked
 * by its constructor, which throws for a pairing it cannot express. It stays inactive until
 * setActive(true) finds the nearest common ancestor of its items' owning views and hands it to
 * that view's addConstraint. Activity is not a stored flag: installedOn() needs both the weak
 * installedOn_ pointer and the view's own constraint list, so a view that drops the constraint
 * also ends its activity. Changing the constant or the priority bumps generation and marks the
 * installed view for layout.
 */
#include "platform/ui/LayoutConstraint.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/foundation/Error.h"
#include "platform/ui/LayoutGuide.h"
#include "platform/ui/View.h"

namespace ui {

// ---------------------------------------------------------------- attributes

LayoutConstraintAxis axisOf(LayoutAttribute a) {
    // The default branch makes every x attribute, width and notAnAttribute horizontal.
    switch (a) {
        case LayoutAttribute::top:
        case LayoutAttribute::bottom:
        case LayoutAttribute::height:
        case LayoutAttribute::centerY:
        case LayoutAttribute::lastBaseline:
        case LayoutAttribute::firstBaseline:
        case LayoutAttribute::topMargin:
        case LayoutAttribute::bottomMargin:
        case LayoutAttribute::centerYWithinMargins:
            return LayoutConstraintAxis::vertical;
        default:
            return LayoutConstraintAxis::horizontal;
    }
}

bool isDimension(LayoutAttribute a) { return a == LayoutAttribute::width || a == LayoutAttribute::height; }

const char* toString(LayoutAttribute a) {
    switch (a) {
        case LayoutAttribute::notAnAttribute: return "notAnAttribute";
        case LayoutAttribute::left: return "left";
        case LayoutAttribute::right: return "right";
        case LayoutAttribute::top: return "top";
        case LayoutAttribute::bottom: return "bottom";
        case LayoutAttribute::leading: return "leading";
        case LayoutAttribute::trailing: return "trailing";
        case LayoutAttribute::width: return "width";
        case LayoutAttribute::height: return "height";
        case LayoutAttribute::centerX: return "centerX";
        case LayoutAttribute::centerY: return "centerY";
        case LayoutAttribute::lastBaseline: return "lastBaseline";
        case LayoutAttribute::firstBaseline: return "firstBaseline";
        case LayoutAttribute::leftMargin: return "leftMargin";
        case LayoutAttribute::rightMargin: return "rightMargin";
        case LayoutAttribute::topMargin: return "topMargin";
        case LayoutAttribute::bottomMargin: return "bottomMargin";
        case LayoutAttribute::leadingMargin: return "leadingMargin";
        case LayoutAttribute::trailingMargin: return "trailingMargin";
        case LayoutAttribute::centerXWithinMargins: return "centerXWithinMargins";
        case LayoutAttribute::centerYWithinMargins: return "centerYWithinMargins";
    }
    // Reached only for a value that names no enumerator, such as static_cast<LayoutAttribute>(99).
    return "?";
}

const char* toString(LayoutRelation r) {
    switch (r) {
        case LayoutRelation::lessThanOrEqual: return "<=";
        case LayoutRelation::equal: return "==";
        case LayoutRelation::greaterThanOrEqual: return ">=";
    }
    return "?";
}

namespace {

// Margin variants count with their base attributes, so leading against leftMargin is rejected as
// well.
bool isLeadingTrailing(LayoutAttribute a) {
    switch (a) {
        case LayoutAttribute::leading:
        case LayoutAttribute::trailing:
        case LayoutAttribute::leadingMargin:
        case LayoutAttribute::trailingMargin:
            return true;
        default:
            return false;
    }
}

bool isLeftRight(LayoutAttribute a) {
    switch (a) {
        case LayoutAttribute::left:
        case LayoutAttribute::right:
        case LayoutAttribute::leftMargin:
        case LayoutAttribute::rightMargin:
            return true;
        default:
            return false;
    }
}

// Unnamed items are identified by address, so this text differs from run to run.
std::string pointerText(const void* p) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%p", p);
    return buf;
}

// Tried in order: a none item prints "nil", a live view its accessibility identifier or its
// address, a live guide its identifier or its address. An item whose object has been destroyed
// falls through both locks and prints "(gone)".
std::string itemName(const ConstraintItem& item) {
    if (item.isNone()) return "nil";
    if (auto v = item.view()) {
        if (!v->accessibilityIdentifier.empty()) return v->accessibilityIdentifier;
        return "View:" + pointerText(item.identity());
    }
    if (auto g = item.guide()) {
        if (!g->identifier.empty()) return g->identifier;
        return "LayoutGuide:" + pointerText(item.identity());
    }
    return "(gone)";
}

// %g drops trailing zeros, so 20.0 prints as 20 and 0.5 as 0.5.
std::string number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

}  // namespace

// ---------------------------------------------------------------- items

ConstraintItem::ConstraintItem(const std::shared_ptr<View>& v) {
    if (!v) return;
    kind_ = Kind::view;
    view_ = v;
    // raw_ keeps the address after the view dies, so equality and identity still work on expired
    // items.
    raw_ = v.get();
}

ConstraintItem::ConstraintItem(const std::shared_ptr<LayoutGuide>& g) {
    if (!g) return;
    kind_ = Kind::guide;
    guide_ = g;
    raw_ = g.get();
}

// A guide item resolves through the guide to its view. An expired view or guide gives null, which
// makes setActive throw for lack of a common ancestor.
std::shared_ptr<View> ConstraintItem::owningView() const {
    if (kind_ == Kind::view) return view_.lock();
    if (auto g = guide_.lock()) return g->owningView();
    return nullptr;
}

// ---------------------------------------------------------------- constraint

LayoutConstraint::LayoutConstraint() = default;

LayoutConstraint::LayoutConstraint(ConstraintItem first, LayoutAttribute firstAttribute, LayoutRelation relation,
                                   ConstraintItem second, LayoutAttribute secondAttribute, gfx::CGFloat multiplier,
                                   gfx::CGFloat constant)
    : first_(std::move(first)),
      firstAttribute_(firstAttribute),
      relation_(relation),
      second_(std::move(second)),
      secondAttribute_(secondAttribute),
      multiplier_(multiplier),
      constant_(constant) {
    // Every member is already set by the initializer list, so description() can name the items and
    // attributes in the message.
    auto fail = [&](const std::string& why) {
        throw fnd::Exception("NSInvalidArgumentException", "Invalid layout constraint (" + description() + "): " + why);
    };
    if (first_.isNone()) fail("a constraint needs a first item");
    if (firstAttribute_ == LayoutAttribute::notAnAttribute) fail("a constraint needs a first attribute");
    // Exactly one of item and attribute being absent is an error. Both absent means a constant
    // constraint.
    if (second_.isNone() != (secondAttribute_ == LayoutAttribute::notAnAttribute))
        fail("a second item needs a second attribute, and a second attribute a second item");
    if (second_.isNone()) {
        // Only width or height may relate to a number, so top == 20 throws. This branch returns
        // before the finiteness check below.
        if (!isDimension(firstAttribute_)) fail("a position cannot equal a constant");
        return;
    }
    // Two dimensions skip the axis check, so width may relate to height. Otherwise a pair such as
    // top against leading throws.
    bool sizes = isDimension(firstAttribute_) && isDimension(secondAttribute_);
    if (!sizes && axisOf(firstAttribute_) != axisOf(secondAttribute_))
        fail("a horizontal attribute cannot be related to a vertical one");
    if ((isLeadingTrailing(firstAttribute_) && isLeftRight(secondAttribute_)) ||
        (isLeftRight(firstAttribute_) && isLeadingTrailing(secondAttribute_)))
        fail("a leading/trailing attribute cannot be related to a left/right one");
    if (!std::isfinite(multiplier_) || !std::isfinite(constant_)) fail("multiplier and constant must be finite");
}

std::shared_ptr<LayoutConstraint> LayoutConstraint::make(ConstraintItem first, LayoutAttribute firstAttribute,
                                                         LayoutRelation relation, ConstraintItem second,
                                                         LayoutAttribute secondAttribute, gfx::CGFloat multiplier,
                                                         gfx::CGFloat constant) {
    return std::make_shared<LayoutConstraint>(std::move(first), firstAttribute, relation, std::move(second),
                                              secondAttribute, multiplier, constant);
}

std::shared_ptr<LayoutConstraint> LayoutConstraint::make(ConstraintItem first, LayoutAttribute firstAttribute,
                                                         LayoutRelation relation, gfx::CGFloat constant) {
    // nullptr converts to a none ConstraintItem, which together with notAnAttribute passes the
    // constructor's pairing check.
    return make(std::move(first), firstAttribute, relation, nullptr, LayoutAttribute::notAnAttribute, 1, constant);
}

void LayoutConstraint::setConstant(gfx::CGFloat c) {
    // Equal values return early, so repeated calls neither bump generation nor request layout. On
    // an inactive constraint only the stored value changes, because invalidateLayout finds no
    // view.
    if (c == constant_) return;
    constant_ = c;
    ++generation_;
    invalidateLayout();
}

void LayoutConstraint::setPriority(LayoutPriority p) {
    // Clamped before the comparison, so setPriority(2000) stores 1000, and a second
    // setPriority(1500) is then a no-op.
    p = std::clamp(p, 0.0f, LayoutPriorityRequired);
    if (p == priority_) return;
    priority_ = p;
    ++generation_;
    invalidateLayout();
}

// Both conditions are needed: the weak pointer must still be alive and the view must still list
// this constraint. A view that drops it from its list therefore makes it read as inactive.
std::shared_ptr<View> LayoutConstraint::installedOn() const {
    auto v = installedOn_.lock();
    if (!v) return nullptr;
    const auto& list = v->constraints();
    bool listed = std::any_of(list.begin(), list.end(), [this](const auto& c) { return c.get() == this; });
    return listed ? v : nullptr;
}

bool LayoutConstraint::isActive() const { return installedOn() != nullptr; }

// Collects a's chain up to the root, then walks b upward and returns the first view found in that
// chain. For example, with a inside c inside root and b inside c, the chain is {a, c, root} and
// b's walk stops at c. When a == b the result is a itself.
std::shared_ptr<View> nearestCommonAncestor(const std::shared_ptr<View>& a, const std::shared_ptr<View>& b) {
    if (!a || !b) return nullptr;
    std::vector<const View*> chain;
    for (auto v = a; v; v = v->superview()) chain.push_back(v.get());
    for (auto v = b; v; v = v->superview())
        if (std::find(chain.begin(), chain.end(), v.get()) != chain.end()) return v;
    return nullptr;
}

void LayoutConstraint::setActive(bool on) {
    if (isEmpty()) return;  // the empty constraint has nothing to install
    if (on) {
        // Activating twice installs the constraint only once.
        if (isActive()) return;
        auto a = first_.owningView();
        // A constant constraint has no second item, so it is installed on its own item's view.
        auto b = second_.isNone() ? a : second_.owningView();
        auto ancestor = nearestCommonAncestor(a, b);
        if (!ancestor)
            throw fnd::Exception("NSGenericException", "Unable to activate constraint (" + description() +
                                                           ") because its items have no common ancestor");
        // Requires ownership by a shared_ptr, which make provides. A constraint built on the stack
        // throws std::bad_weak_ptr here.
        auto self = shared_from_this();
        // Set before the view adds it, so that once addConstraint returns, installedOn() sees both
        // the pointer and the list entry.
        installedOn_ = ancestor;
        ancestor->addConstraint(self);
        ancestor->setNeedsLayout();
    } else {
        // Reset first, so the constraint reads as inactive even when the view has already gone. An
        // expired view needs no removal.
        auto v = installedOn_.lock();
        installedOn_.reset();
        if (!v) return;
        v->removeConstraint(shared_from_this());
        v->setNeedsLayout();
    }
}

// Null entries are skipped. An exception from one constraint stops the loop and leaves the earlier
// ones active.
void LayoutConstraint::activate(const std::vector<std::shared_ptr<LayoutConstraint>>& cs) {
    for (const auto& c : cs)
        if (c) c->setActive(true);
}

void LayoutConstraint::deactivate(const std::vector<std::shared_ptr<LayoutConstraint>>& cs) {
    for (const auto& c : cs)
        if (c) c->setActive(false);
}

void LayoutConstraint::didInstall(const std::shared_ptr<View>& view) { installedOn_ = view; }

// Clears only when the view matches, so a late call from a former view does not wipe a newer
// installation.
void LayoutConstraint::didUninstall(const View* view) {
    if (installedOn_.lock().get() == view) installedOn_.reset();
}

void LayoutConstraint::invalidateLayout() const {
    if (auto v = installedOn_.lock()) v->setNeedsLayout();
}

std::string LayoutConstraint::description() const {
    // When the constructor fails on a missing first item while the first attribute is set, this
    // test is false and the text prints "nil" as the item.
    if (isEmpty() && firstAttribute_ == LayoutAttribute::notAnAttribute) return "empty constraint";
    std::string s = itemName(first_) + "." + toString(firstAttribute_) + " " + toString(relation_) + " ";
    if (second_.isNone()) {
        s += number(constant_);
    } else {
        s += itemName(second_) + "." + toString(secondAttribute_);
        // For example, multiplier 0.5 and constant -8 give "b.width * 0.5 - 8". Multiplier 1 and
        // constant 0 add nothing.
        if (multiplier_ != 1) s += " * " + number(multiplier_);
        if (constant_ > 0) s += " + " + number(constant_);
        if (constant_ < 0) s += " - " + number(-constant_);
    }
    // Priority 750 appends " @750". An identifier, when set, goes in front of the whole text.
    if (priority_ != LayoutPriorityRequired) s += " @" + number(priority_);
    if (!identifier.empty()) s = identifier + ": " + s;
    return s;
}

}  // namespace ui
