// The constraint layout pass. Every view or guide that takes part gets four solver variables:
// its left, top, width and height in the root's space (each view offset from its superview by
// its frame origin; a superview's bounds origin plays no part, so a view pinned to a scroll
// view's top sits at the top of its content). Besides the active constraints of the subtree
// the pass adds, per item:
//   - the root: its position at 0,0 and its current size (required);
//   - a view that translates its autoresizing mask: its current frame (required);
//   - a constraint-placed view with an intrinsic size: width/height <= intrinsic at its
//     hugging priority and >= intrinsic at its compression resistance;
//   - a safe-area guide: its owner's bounds inset by the safe-area insets (required).
// Ancestors of every item up to the root take part too, so frames can be read relative to
// the superview. The solver lives on between passes (one per root): a pass diffs what it
// finds against what the solver holds, moves changed constants in place (dual simplex,
// a few pivots), and adds or removes only what changed.
#include <array>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "platform/foundation/Log.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/LayoutEngine.h"
#include "platform/ui/LayoutEngineStats.h"
#include "platform/ui/LayoutGuide.h"
#include "platform/ui/Solver.h"
#include "platform/ui/UiHooks.h"
#include "platform/ui/View.h"

namespace ui {

namespace {

// The view core makes safe-area guides through this hook. This file is always linked (the
// core calls LayoutEngine::solve), so its initialiser always runs; solve() sets it again in
// case the core's hook variable was initialised after this.
void installHooks() {
    if (!UiHooks::makeSafeAreaLayoutGuide)
        UiHooks::makeSafeAreaLayoutGuide = [](View& owner) { return LayoutGuide::makeSafeAreaGuide(owner); };
}
[[maybe_unused]] const bool kHooksInstalled = (installHooks(), true);

using solver::Constraint;
using solver::Expression;
using solver::Relation;
using solver::Status;
using solver::Variable;

// A priority a broken required constraint is retried at when it must give way.
constexpr double kBrokenPriority = 999;

enum Slot { fixX, fixY, fixW, fixH, hugW, hugH, compW, compH, slotCount };

struct Aux {
    Constraint c;
    Relation relation;
    double priority;
    double value;
    const void* ref;  // the item it is tied to (superview, guide owner), or null
};

struct ItemEntry {
    ConstraintItem item;
    Variable l, t, w, h;
    std::array<std::optional<Aux>, slotCount> aux;
    std::uint64_t seen = 0;
};

struct Signature {
    const void* first = nullptr;
    const void* second = nullptr;
    LayoutAttribute a1 = LayoutAttribute::notAnAttribute;
    LayoutAttribute a2 = LayoutAttribute::notAnAttribute;
    LayoutRelation relation = LayoutRelation::equal;
    double multiplier = 1;
    double priority = 0;
    bool mirrored = false;  // right-to-left leading/trailing
    bool operator==(const Signature&) const = default;
};

struct ConstraintEntry {
    std::weak_ptr<LayoutConstraint> lc;
    Constraint c;  // what the solver holds (null while broken)
    Signature sig;
    double exprConstant = 0;
    bool broken = false;
    std::uint64_t seen = 0;
};

struct State {
    std::weak_ptr<Responder> root;
    solver::Solver solver;
    std::unordered_map<const void*, ItemEntry> items;
    std::unordered_map<const LayoutConstraint*, ConstraintEntry> constraints;
    std::uint64_t pass = 0;
    LayoutPassStats stats;
};

std::unordered_map<const View*, std::unique_ptr<State>>& states() {
    static std::unordered_map<const View*, std::unique_ptr<State>> s;
    return s;
}

State& stateFor(View& root) {
    auto& all = states();
    for (auto it = all.begin(); it != all.end();) {
        if (it->first != &root && it->second->root.expired())
            it = all.erase(it);
        else
            ++it;
    }
    auto& slot = all[&root];
    auto self = root.weak_from_this();
    // A new view at the address of a dead one starts afresh.
    if (slot && (slot->root.owner_before(self) || self.owner_before(slot->root))) slot.reset();
    if (!slot) {
        slot = std::make_unique<State>();
        slot->root = self;
    }
    return *slot;
}

void log(const std::string& line) { fnd::LogSink::write("[Layout] " + line); }

bool rightToLeft(const std::shared_ptr<View>& v) {
    return v && v->effectiveUserInterfaceLayoutDirection() == LayoutDirection::rightToLeft;
}

bool leadingOrTrailing(LayoutAttribute a) {
    return a == LayoutAttribute::leading || a == LayoutAttribute::trailing || a == LayoutAttribute::leadingMargin ||
           a == LayoutAttribute::trailingMargin;
}

double tidy(double v) {
    double r = std::round(v);
    return std::fabs(v - r) < 1e-7 ? r : v;
}

class Pass {
public:
    Pass(State& st, View& root) : st_(st), root_(root) {}

    void run();

private:
    void gather(const std::shared_ptr<View>& v, View* raw);
    ItemEntry& need(const ConstraintItem& item);
    void needAncestors(const std::shared_ptr<View>& v);
    Signature signatureOf(const LayoutConstraint& c) const;
    Expression attribute(const ItemEntry& e, LayoutAttribute a, bool mirrored) const;
    double attributeConstant(const ItemEntry& e, LayoutAttribute a, bool mirrored) const;
    double exprConstantOf(const LayoutConstraint& c, const Signature& sig) const;
    Constraint build(const Signature& sig, double exprConstant) const;

    void setAux(ItemEntry& e, Slot s, const Expression& base, Relation rel, double priority, double value,
                const void* ref);
    void dropAux(ItemEntry& e, Slot s);
    void updateItem(ItemEntry& e);
    void addUser(ConstraintEntry& ce, const LayoutConstraint& lc);
    void removeEntry(ConstraintEntry& ce);
    void writeBack();

    State& st_;
    View& root_;
    std::unordered_set<const View*> inTree_;
    std::vector<std::shared_ptr<LayoutConstraint>> active_;
    bool removedSomething_ = false;
};

void Pass::gather(const std::shared_ptr<View>& v, View* raw) {
    inTree_.insert(raw);
    for (const auto& c : raw->constraints()) {
        if (!c || c->isEmpty()) continue;
        if (v) c->didInstall(v);  // so isActive() knows where it sits even when added by hand
        active_.push_back(c);
    }
    for (const auto& sub : raw->subviews())
        if (sub) gather(sub, sub.get());
}

ItemEntry& Pass::need(const ConstraintItem& item) {
    auto [it, inserted] = st_.items.try_emplace(item.identity());
    ItemEntry& e = it->second;
    if (inserted) {
        e.item = item;
        std::string base = item.isGuide() ? "guide" : "view";
        e.l = Variable(base + ".left");
        e.t = Variable(base + ".top");
        e.w = Variable(base + ".width");
        e.h = Variable(base + ".height");
    }
    e.seen = st_.pass;
    return e;
}

// The chain up to the root takes part too (frames are read relative to the superview).
void Pass::needAncestors(const std::shared_ptr<View>& v) {
    for (auto p = v; p; p = p->superview()) {
        auto it = st_.items.find(p.get());
        bool done = it != st_.items.end() && it->second.seen == st_.pass && p != v;
        need(ConstraintItem(p));
        if (done || p.get() == &root_) return;
    }
}

Signature Pass::signatureOf(const LayoutConstraint& c) const {
    Signature s;
    s.first = c.firstItem().identity();
    s.second = c.secondItem().identity();
    s.a1 = c.firstAttribute();
    s.a2 = c.secondAttribute();
    s.relation = c.relation();
    s.multiplier = c.multiplier();
    s.priority = c.priority();
    s.mirrored = (leadingOrTrailing(s.a1) || leadingOrTrailing(s.a2)) && rightToLeft(c.firstItem().owningView());
    return s;
}

// `mirrored`: a right-to-left constraint on leading/trailing edges reads x from the right
// (negated), so its constant still runs from the leading towards the trailing side.
Expression Pass::attribute(const ItemEntry& e, LayoutAttribute a, bool mirrored) const {
    EdgeInsets m;
    if (auto v = e.item.view()) m = v->layoutMargins();
    const Variable &l = e.l, &t = e.t, &w = e.w, &h = e.h;
    double sx = mirrored ? -1 : 1;  // sign of horizontal positions
    switch (a) {
        case LayoutAttribute::left: return l * sx;
        case LayoutAttribute::right: return (l + w) * sx;
        case LayoutAttribute::top: return t;
        case LayoutAttribute::bottom:
        case LayoutAttribute::lastBaseline:
        case LayoutAttribute::firstBaseline: return t + h;
        case LayoutAttribute::leading: return mirrored ? -(l + w) : Expression(l);
        case LayoutAttribute::trailing: return mirrored ? -Expression(l) : l + w;
        case LayoutAttribute::width: return w;
        case LayoutAttribute::height: return h;
        case LayoutAttribute::centerX: return (l + w * 0.5) * sx;
        case LayoutAttribute::centerY: return t + h * 0.5;
        case LayoutAttribute::leftMargin: return (l + m.left) * sx;
        case LayoutAttribute::rightMargin: return (l + w - m.right) * sx;
        case LayoutAttribute::topMargin: return t + m.top;
        case LayoutAttribute::bottomMargin: return t + h - m.bottom;
        case LayoutAttribute::leadingMargin: return mirrored ? -(l + w - m.right) : l + m.left;
        case LayoutAttribute::trailingMargin: return mirrored ? -(l + m.left) : l + w - m.right;
        case LayoutAttribute::centerXWithinMargins: return (l + w * 0.5 + (m.left - m.right) / 2) * sx;
        case LayoutAttribute::centerYWithinMargins: return t + h * 0.5 + (m.top - m.bottom) / 2;
        case LayoutAttribute::notAnAttribute: return 0.0;
    }
    return 0.0;
}

// first.a1 - multiplier * second.a2 - constant, relation 0
Constraint Pass::build(const Signature& sig, double exprConstant) const {
    const ItemEntry& first = st_.items.at(sig.first);
    Expression e = attribute(first, sig.a1, sig.mirrored);
    if (sig.second) e = e - attribute(st_.items.at(sig.second), sig.a2, sig.mirrored) * sig.multiplier;
    e.setConstant(exprConstant);
    return Constraint(e, static_cast<Relation>(static_cast<int>(sig.relation)), sig.priority);
}

// The constant part of attribute(): what the margins add.
double Pass::attributeConstant(const ItemEntry& e, LayoutAttribute a, bool mirrored) const {
    if (a < LayoutAttribute::leftMargin) return 0;
    auto v = e.item.view();
    if (!v) return 0;
    EdgeInsets m = v->layoutMargins();
    double sx = mirrored ? -1 : 1;
    switch (a) {
        case LayoutAttribute::leftMargin: return m.left * sx;
        case LayoutAttribute::rightMargin: return -m.right * sx;
        case LayoutAttribute::topMargin: return m.top;
        case LayoutAttribute::bottomMargin: return -m.bottom;
        case LayoutAttribute::leadingMargin: return mirrored ? m.right : m.left;
        case LayoutAttribute::trailingMargin: return mirrored ? -m.left : -m.right;
        case LayoutAttribute::centerXWithinMargins: return (m.left - m.right) / 2 * sx;
        case LayoutAttribute::centerYWithinMargins: return (m.top - m.bottom) / 2;
        default: return 0;
    }
}

double Pass::exprConstantOf(const LayoutConstraint& c, const Signature& sig) const {
    double k = attributeConstant(st_.items.at(sig.first), sig.a1, sig.mirrored);
    if (sig.second) k -= sig.multiplier * attributeConstant(st_.items.at(sig.second), sig.a2, sig.mirrored);
    return k - c.constant();
}

void Pass::dropAux(ItemEntry& e, Slot s) {
    if (!e.aux[s]) return;
    st_.solver.removeConstraint(e.aux[s]->c);
    ++st_.stats.constraintsRemoved;
    removedSomething_ = true;
    e.aux[s].reset();
}

// `base relation value` at the priority, moved in place when only the value changed.
void Pass::setAux(ItemEntry& e, Slot s, const Expression& base, Relation rel, double priority, double value,
                  const void* ref) {
    auto& a = e.aux[s];
    if (priority <= 0) {
        dropAux(e, s);
        return;
    }
    if (a && a->relation == rel && a->priority == priority && a->ref == ref) {
        if (a->value == value) return;
        if (st_.solver.setConstant(a->c, -value) == Status::ok) {
            a->value = value;
            ++st_.stats.constantsUpdated;
            return;
        }
    }
    dropAux(e, s);
    Expression ex = base;
    ex.setConstant(-value);
    Constraint c(ex, rel, priority);
    Status status = st_.solver.addConstraint(c);
    if (status == Status::unsatisfiable) {
        ++st_.stats.unsatisfiable;
        auto v = e.item.view();
        log(std::string("Unable to simultaneously satisfy constraints: ") +
            (e.item.isGuide() ? "a safe-area guide" : "the frame or intrinsic size of ") +
            (v ? v->accessibilityIdentifier : std::string()) + " gives way");
        c = c.withPriority(kBrokenPriority);
        status = st_.solver.addConstraint(c);
    }
    ++st_.stats.constraintsAdded;
    a = Aux{c, rel, priority, value, ref};
}

void Pass::updateItem(ItemEntry& e) {
    if (e.item.isGuide()) {
        auto g = e.item.guide();
        auto owner = g ? g->owningView() : nullptr;
        if (g && owner && g->kind() == LayoutGuide::Kind::safeArea) {
            const ItemEntry& o = st_.items.at(owner.get());
            EdgeInsets in = owner->safeAreaInsets();
            setAux(e, fixX, e.l - o.l, Relation::equal, 1000, in.left, owner.get());
            setAux(e, fixY, e.t - o.t, Relation::equal, 1000, in.top, owner.get());
            setAux(e, fixW, e.w - o.w, Relation::equal, 1000, -(in.left + in.right), owner.get());
            setAux(e, fixH, e.h - o.h, Relation::equal, 1000, -(in.top + in.bottom), owner.get());
        } else {
            for (Slot s : {fixX, fixY, fixW, fixH}) dropAux(e, s);
        }
        return;
    }
    auto v = e.item.view();
    if (v.get() == &root_) {
        Rect b = v->bounds();
        setAux(e, fixX, e.l, Relation::equal, 1000, 0, nullptr);
        setAux(e, fixY, e.t, Relation::equal, 1000, 0, nullptr);
        setAux(e, fixW, e.w, Relation::equal, 1000, b.size.width, nullptr);
        setAux(e, fixH, e.h, Relation::equal, 1000, b.size.height, nullptr);
        for (Slot s : {hugW, hugH, compW, compH}) dropAux(e, s);
        return;
    }
    auto sup = v->superview();
    if (v->translatesAutoresizingMaskIntoConstraints()) {
        const ItemEntry& p = st_.items.at(sup.get());
        Rect b = v->bounds();
        Point c = v->center();
        setAux(e, fixX, e.l - p.l, Relation::equal, 1000, c.x - b.size.width / 2, sup.get());
        setAux(e, fixY, e.t - p.t, Relation::equal, 1000, c.y - b.size.height / 2, sup.get());
        setAux(e, fixW, e.w, Relation::equal, 1000, b.size.width, nullptr);
        setAux(e, fixH, e.h, Relation::equal, 1000, b.size.height, nullptr);
        for (Slot s : {hugW, hugH, compW, compH}) dropAux(e, s);
        return;
    }
    for (Slot s : {fixX, fixY, fixW, fixH}) dropAux(e, s);
    Size size = v->intrinsicContentSize();
    if (size.width >= 0) {
        setAux(e, hugW, e.w, Relation::lessThanOrEqual, v->contentHuggingPriority(0), size.width, nullptr);
        setAux(e, compW, e.w, Relation::greaterThanOrEqual, v->compressionResistancePriority(0), size.width, nullptr);
    } else {
        dropAux(e, hugW);
        dropAux(e, compW);
    }
    if (size.height >= 0) {
        setAux(e, hugH, e.h, Relation::lessThanOrEqual, v->contentHuggingPriority(1), size.height, nullptr);
        setAux(e, compH, e.h, Relation::greaterThanOrEqual, v->compressionResistancePriority(1), size.height,
               nullptr);
    } else {
        dropAux(e, hugH);
        dropAux(e, compH);
    }
}

void Pass::removeEntry(ConstraintEntry& ce) {
    if (!ce.c.isNull()) {
        st_.solver.removeConstraint(ce.c);
        ++st_.stats.constraintsRemoved;
        removedSomething_ = true;
    }
    ce.c = Constraint();
}

void Pass::addUser(ConstraintEntry& ce, const LayoutConstraint& lc) {
    ce.c = build(ce.sig, ce.exprConstant);
    ce.broken = false;
    ++st_.stats.constraintsAdded;
    if (st_.solver.addConstraint(ce.c) == Status::ok) return;
    ++st_.stats.unsatisfiable;
    log("Unable to simultaneously satisfy constraints. Will attempt to recover by breaking " + lc.description());
    ce.c = Constraint();
    ce.broken = true;
}

void Pass::run() {
    ++st_.pass;
    st_.stats = LayoutPassStats{};
    std::uint64_t pivotsBefore = st_.solver.pivotCount();

    auto rootShared = std::static_pointer_cast<View>(root_.weak_from_this().lock());
    gather(rootShared, &root_);
    if (active_.empty() && st_.constraints.empty() && st_.items.empty()) return;

    // Which constraints can take part: both items alive and inside this tree. Each is
    // matched with what the solver holds: the same shape is kept (its constant may move),
    // a changed shape is taken out and built again.
    auto inside = [&](const ConstraintItem& item) {
        if (item.isNone()) return true;
        auto owner = item.owningView();
        return owner && item.isAlive() && inTree_.count(owner.get());
    };
    std::vector<ConstraintEntry*> fresh, kept;
    for (const auto& c : active_) {
        if (!inside(c->firstItem()) || !inside(c->secondItem())) continue;
        auto [it, inserted] = st_.constraints.try_emplace(c.get());
        ConstraintEntry& ce = it->second;
        if (!inserted && ce.seen == st_.pass) continue;  // listed twice
        for (const ConstraintItem* item : {&c->firstItem(), &c->secondItem()}) {
            if (item->isNone()) continue;
            need(*item);
            needAncestors(item->owningView());
        }
        Signature sig = signatureOf(*c);
        bool same = !inserted && ce.lc.lock() == c && ce.sig == sig;
        if (!inserted && !same) {
            removeEntry(ce);
            ce.broken = false;
        }
        ce.lc = c;
        ce.sig = sig;
        ce.seen = st_.pass;
        (same ? kept : fresh).push_back(&ce);
    }

    // Drop what left (constraints no longer active, items no longer needed or gone) before
    // anything new comes in.
    for (auto it = st_.constraints.begin(); it != st_.constraints.end();) {
        if (it->second.seen != st_.pass) {
            removeEntry(it->second);
            it = st_.constraints.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = st_.items.begin(); it != st_.items.end();) {
        if (it->second.seen != st_.pass || !it->second.item.isAlive()) {
            for (int s = 0; s < slotCount; ++s) dropAux(it->second, static_cast<Slot>(s));
            it = st_.items.erase(it);
        } else {
            ++it;
        }
    }

    for (auto& [key, e] : st_.items) updateItem(e);

    for (ConstraintEntry* ce : kept) {
        auto lc = ce->lc.lock();
        double k = exprConstantOf(*lc, ce->sig);
        if (ce->exprConstant == k || ce->broken) {
            ce->exprConstant = k;
            continue;
        }
        ce->exprConstant = k;
        if (st_.solver.setConstant(ce->c, k) == Status::ok) {
            ++st_.stats.constantsUpdated;
        } else {
            ++st_.stats.unsatisfiable;
            log("Unable to simultaneously satisfy constraints. Will attempt to recover by breaking " +
                lc->description());
            removeEntry(*ce);
            ce->broken = true;
        }
    }
    for (ConstraintEntry* ce : fresh) {
        auto lc = ce->lc.lock();
        ce->exprConstant = exprConstantOf(*lc, ce->sig);
        addUser(*ce, *lc);
    }
    // Something gave way: constraints broken earlier may fit now.
    if (removedSomething_) {
        for (auto& [key, ce] : st_.constraints) {
            if (!ce.broken) continue;
            auto lc = ce.lc.lock();
            if (!lc) continue;
            Constraint c = build(ce.sig, ce.exprConstant);
            if (st_.solver.addConstraint(c) == Status::ok) {
                ce.c = c;
                ce.broken = false;
                ++st_.stats.constraintsAdded;
            }
        }
    }

    writeBack();
    st_.stats.solverConstraints = st_.solver.constraintCount();
    st_.stats.pivots = st_.solver.pivotCount() - pivotsBefore;
}

void Pass::writeBack() {
    st_.solver.updateVariables();
    struct Values {
        double valueOf(const Variable& v) const { return v.value(); }
    } solver;
    for (auto& [key, e] : st_.items) {
        if (e.item.isGuide()) {
            auto g = e.item.guide();
            auto owner = g ? g->owningView() : nullptr;
            if (!g || !owner || g->kind() != LayoutGuide::Kind::free) continue;
            auto o = st_.items.find(owner.get());
            if (o == st_.items.end()) continue;
            g->setSolvedFrame(Rect(tidy(solver.valueOf(e.l) - solver.valueOf(o->second.l)),
                                   tidy(solver.valueOf(e.t) - solver.valueOf(o->second.t)),
                                   tidy(solver.valueOf(e.w)), tidy(solver.valueOf(e.h))));
            continue;
        }
        auto v = e.item.view();
        if (!v || v.get() == &root_ || v->translatesAutoresizingMaskIntoConstraints()) continue;
        auto sup = v->superview();
        auto p = st_.items.find(sup.get());
        if (p == st_.items.end()) continue;
        Rect f(tidy(solver.valueOf(e.l) - solver.valueOf(p->second.l)),
               tidy(solver.valueOf(e.t) - solver.valueOf(p->second.t)), tidy(solver.valueOf(e.w)),
               tidy(solver.valueOf(e.h)));
        if (v->transform() == gfx::AffineTransform()) {
            if (v->frame() == f) continue;
            v->setFrame(f);
        } else {
            Rect b = v->bounds();
            Point c{f.origin.x + f.size.width / 2, f.origin.y + f.size.height / 2};
            if (b.size == f.size && v->center() == c) continue;
            v->setBounds(Rect(b.origin, f.size));
            v->setCenter(c);
        }
        ++st_.stats.framesSet;
    }
}

}  // namespace

void LayoutEngine::solve(View& root) {
    installHooks();
    State& st = stateFor(root);
    Pass(st, root).run();
}

LayoutPassStats lastLayoutPassStats(const View& root) {
    auto it = states().find(&root);
    return it == states().end() ? LayoutPassStats{} : it->second->stats;
}

void discardLayoutEngineState(const View& root) { states().erase(&root); }

}  // namespace ui
