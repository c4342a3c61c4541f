/*
 * Implements the view core: each View keeps its state in an Impl holding a Layer for geometry and
 * appearance, a weak superview link and an owning subview list. Geometry and appearance setters
 * write the layer, record an animation for the current block and stamp a display generation up the
 * ancestor chain. Hierarchy changes go through Impl::place and removeFromSuperview, which fire
 * will/did call-backs, window moves, first-responder resignation, and trait and tint notices.
 * layoutIfNeeded runs constraint updates children first, a solve when any constraint exists, then
 * layout parents first, starting from the highest dirty ancestor.
 */
#include "platform/ui/View.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/ui/Event.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/LayoutEngine.h"
#include "platform/ui/Touch.h"
#include "platform/ui/TraitCollection.h"
#include "platform/ui/UiHooks.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/ViewInternal.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {
// One counter for all views; each markDisplay takes the next value, so a larger generation was
// stamped later.
std::uint64_t gDisplayCounter = 0;
}  // namespace

struct View::Impl {
    std::shared_ptr<Layer> layer = std::make_shared<Layer>();
    std::weak_ptr<View> superview;
    std::vector<std::shared_ptr<View>> subviews;
    CGFloat alpha = 1;
    std::optional<gfx::Color> tint;
    bool opaque = true;
    ContentMode contentMode = ContentMode::scaleToFill;
    int tag = 0;
    bool needsLayout = true;
    bool needsDisplay = false;
    bool needsUpdateConstraints = false;
    unsigned autoresizingMask = AutoresizingNone;
    bool autoresizesSubviews = true;
    EdgeInsets layoutMargins{8, 8, 8, 8};
    SemanticContentAttribute semantic = SemanticContentAttribute::unspecified;
    EdgeInsets containerSafeArea;
    EdgeInsets lastSafeArea;  // as last reported by safeAreaInsetsDidChange
    bool translatesMask = true;
    std::vector<std::shared_ptr<LayoutConstraint>> constraints;
    // Indexed by axis: slot 0 for axis 0, slot 1 for any nonzero axis passed to the accessors.
    float hugging[2] = {250, 250};
    float compression[2] = {750, 750};
    std::shared_ptr<LayoutGuide> safeGuide;
    bool userInteraction = true;
    bool multipleTouch = false;
    bool exclusiveTouch = false;
    std::vector<std::shared_ptr<GestureRecognizer>> gestures;
    std::weak_ptr<Responder> viewDelegate;
    // The last value of gDisplayCounter stamped on this view, either by its own change or by a
    // change in any descendant.
    std::uint64_t displayGeneration = 0;
    gfx::InterfaceStyle overrideStyle = gfx::InterfaceStyle::unspecified;

    // ---- Helpers with access to View's private parts ----

    static Impl& of(const View& v) { return *v.impl_; }

    // Stamps one fresh generation on v and every ancestor, so comparing a root's generation with a
    // saved value tells whether anything beneath it changed since then.
    static void markDisplay(View& v) {
        std::uint64_t g = ++gDisplayCounter;
        v.impl_->displayGeneration = g;
        for (auto s = v.superview(); s; s = s->superview()) s->impl_->displayGeneration = g;
    }

    // p_super = position + T(p - (bounds.origin + anchor * bounds.size)).
    static gfx::AffineTransform toSuper(const View& v) {
        // Example: bounds (0,0,100,50), anchor (0.5,0.5), identity transform and position (60,40)
        // give ox 50 and oy 25, so local (0,0) maps to (10,15) in the superview.
        const Layer& l = *v.impl_->layer;
        double ox = l.bounds.origin.x + l.anchorPoint.x * l.bounds.size.width;
        double oy = l.bounds.origin.y + l.anchorPoint.y * l.bounds.size.height;
        return gfx::AffineTransform::translation(-ox, -oy)
            .concatenating(l.transform.affine())
            .concatenating(gfx::AffineTransform::translation(l.position.x, l.position.y));
    }

    // From v's coordinates to its root's; `root` receives the root.
    static gfx::AffineTransform toRoot(const View& v, const View** root) {
        // Each step upward is appended, so the product applies the innermost toSuper first; hold
        // keeps each superview alive while cur points into it.
        gfx::AffineTransform m;
        const View* cur = &v;
        std::shared_ptr<View> hold;
        while (auto s = cur->impl_->superview.lock()) {
            m = m.concatenating(toSuper(*cur));
            hold = s;
            cur = s.get();
        }
        *root = cur;
        return m;
    }

    // From `from`'s coordinates to `to`'s; a null side stands for the other's window (root).
    static gfx::AffineTransform conversion(const View* from, const View* to) {
        // The result maps from to its root, then, when the roots differ, from that root through
        // their placement into the other root, then from that root to `to` through the inverse.
        if (from == to) return {};
        const View* rf = nullptr;
        const View* rt = nullptr;
        gfx::AffineTransform mf = from ? toRoot(*from, &rf) : gfx::AffineTransform{};
        gfx::AffineTransform mt = to ? toRoot(*to, &rt) : gfx::AffineTransform{};
        // A null `from` takes the point as already in to's root, so mf stays the identity; a null
        // `to` likewise leaves coordinates in from's root.
        if (!from) rf = rt;
        if (!to) rt = rf;
        gfx::AffineTransform m = mf;
        if (rf && rt && rf != rt) {
            // Different trees: through the roots' own placement (windows on the screen).
            m = m.concatenating(toSuper(*rf)).concatenating(toSuper(*rt).inverted());
        }
        return m.concatenating(mt.inverted());
    }

    // ---- Autoresizing ----

    // One axis: the change of the container's extent goes to the flexible parts (margin
    // before, length, margin after) in proportion to their current sizes, or in equal
    // shares when those are all zero.
    static void resizeAxis(double& pos, double& len, double oldTotal, double newTotal, bool flexBefore, bool flexLen,
                           bool flexAfter) {
        // Example: pos 10, len 80, old 100, new 200, flexible length and right margin: before 10,
        // after 10, sum 90, dLen = 100*80/90 ≈ 88.9, so len ≈ 168.9, pos stays 10 and the right
        // margin grows by the rest, ≈ 11.1, since only pos and len are written.
        double delta = newTotal - oldTotal;
        if (delta == 0) return;
        double before = pos, after = oldTotal - pos - len;
        int count = int(flexBefore) + int(flexLen) + int(flexAfter);
        // With no flexible part the frame is kept and the whole change falls to the trailing
        // margin.
        if (count == 0) return;
        double sum = (flexBefore ? before : 0) + (flexLen ? len : 0) + (flexAfter ? after : 0);
        // When every flexible part measures zero each takes delta/count; e.g. delta 30 over two
        // flexible parts gives 15 each.
        auto share = [&](double part) { return sum != 0 ? delta * part / sum : delta / count; };
        double dBefore = flexBefore ? share(before) : 0;
        double dLen = flexLen ? share(len) : 0;
        pos += dBefore;
        len += dLen;
    }

    static void autoresizeSubviews(View& v, const Size& oldSize) {
        if (!v.impl_->autoresizesSubviews) return;
        Size newSize = v.impl_->layer->bounds.size;
        if (newSize == oldSize) return;
        // Iterates a copy, so the loop is unaffected if a frame change alters the subview list.
        auto subs = v.impl_->subviews;
        for (auto& sub : subs) {
            unsigned m = sub->impl_->autoresizingMask;
            // Views that opted out of mask translation are left to their constraints.
            if (m == AutoresizingNone || !sub->impl_->translatesMask) continue;
            Rect f = sub->frame();
            resizeAxis(f.origin.x, f.size.width, oldSize.width, newSize.width, m & FlexibleLeftMargin,
                       m & FlexibleWidth, m & FlexibleRightMargin);
            resizeAxis(f.origin.y, f.size.height, oldSize.height, newSize.height, m & FlexibleTopMargin,
                       m & FlexibleHeight, m & FlexibleBottomMargin);
            // setFrame only on a real change, so unchanged subviews get no animation or display
            // stamp.
            if (!(f == sub->frame())) sub->setFrame(f);
        }
    }

    // ---- Layout pass ----

    static void updateConstraintsPass(View& v) {
        // Children before their parent, so a parent's updateConstraints runs after its subviews
        // have updated theirs.
        auto subs = v.impl_->subviews;
        for (auto& s : subs) updateConstraintsPass(*s);
        if (v.impl_->needsUpdateConstraints) {
            v.impl_->needsUpdateConstraints = false;
            v.updateConstraints();
        }
    }

    // Lets layoutIfNeeded skip LayoutEngine::solve when no view in the subtree owns a constraint.
    static bool subtreeHasConstraints(const View& v) {
        if (!v.impl_->constraints.empty()) return true;
        for (auto& s : v.impl_->subviews)
            if (subtreeHasConstraints(*s)) return true;
        return false;
    }

    // Compares the computed insets with those last reported, so safeAreaInsetsDidChange and the
    // controller notice fire only on a real change, which also marks the view for layout.
    static void refreshSafeArea(View& v) {
        EdgeInsets now = v.safeAreaInsets();
        if (now == v.impl_->lastSafeArea) return;
        v.impl_->lastSafeArea = now;
        v.impl_->needsLayout = true;
        v.safeAreaInsetsDidChange();
        ViewController::noteSafeAreaInsetsDidChange(v);
    }

    // Parents first, so frames a parent sets are in place when its subviews lay out; the safe area
    // is refreshed before each view's own layout because the parent's layout may just have moved
    // it.
    static void layoutPass(View& v) {
        refreshSafeArea(v);
        if (v.impl_->needsLayout) {
            v.impl_->needsLayout = false;
            ViewController::noteViewWillLayout(v);
            v.layoutSubviews();
            Layer& l = *v.impl_->layer;
            // The layer's optional layout hook runs after the view's layoutSubviews and before the
            // controller's did-layout notice.
            if (l.layoutSublayers) l.layoutSublayers(l);
            ViewController::noteViewDidLayout(v);
        }
        auto subs = v.impl_->subviews;
        for (auto& s : subs) layoutPass(*s);
    }

    // ---- Hierarchy ----

    static void willMoveToWindowTree(View& v, const std::shared_ptr<Window>& w) {
        // willMoveToWindow reaches v before its subviews; didMoveToWindowTree keeps the same
        // order.
        v.willMoveToWindow(w);
        auto subs = v.impl_->subviews;
        for (auto& s : subs) willMoveToWindowTree(*s, w);
    }

    static void didMoveToWindowTree(View& v) {
        v.didMoveToWindow();
        auto subs = v.impl_->subviews;
        for (auto& s : subs) didMoveToWindowTree(*s);
    }

    // Resigns `window`'s first responder when it is `v` or inside it.
    static void resignFirstResponderInside(View& v, const std::shared_ptr<Window>& window) {
        // Walks the responder chain from the first responder; reaching the window ends the walk
        // without resigning.
        if (!window) return;
        auto fr = window->firstResponder();
        if (!fr) return;
        for (auto r = fr; r; r = r->nextResponder()) {
            if (r.get() == &v) {
                detail::forceResignFirstResponder(*window);
                return;
            }
            if (r.get() == window.get()) return;
        }
    }

    // The subtree's traits, parents first, given v's own.
    static void subtreeTraits(View& v, const TraitCollection& own,
                              std::vector<std::pair<std::shared_ptr<View>, TraitCollection>>& out) {
        // Pre-order walk: for an unchanged tree both walks list the same views in the same order,
        // so notifyTraits can pair entries by index; a subview's override style replaces the
        // inherited interface style.
        out.emplace_back(v.selfPtr(), own);
        for (auto& s : v.impl_->subviews) {
            TraitCollection t = own;
            if (s->impl_->overrideStyle != gfx::InterfaceStyle::unspecified) t.userInterfaceStyle = s->impl_->overrideStyle;
            subtreeTraits(*s, t, out);
        }
    }

    // Only views whose traits differ get traitCollectionDidChange with their old traits, followed
    // by the controller notice, parents before children.
    static void notifyTraits(View& v, const TraitCollection& before, const TraitCollection& after) {
        if (before == after) return;
        std::vector<std::pair<std::shared_ptr<View>, TraitCollection>> a, b;
        subtreeTraits(v, before, a);
        subtreeTraits(v, after, b);
        for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
            if (a[i].second == b[i].second || !b[i].first) continue;
            b[i].first->traitCollectionDidChange(&a[i].second);
            ViewController::noteTraitCollectionDidChange(*b[i].first, &a[i].second);
        }
    }

    // tintColorDidChange on v (when its colour changed) and on the descendants inheriting it.
    static void notifyTint(View& v) {
        v.tintColorDidChange();
        auto subs = v.impl_->subviews;
        for (auto& s : subs)
            if (!s->impl_->tint) notifyTint(*s);
    }

    // Keeps sublayer order matching subview order: the child's layer goes just below the layer of
    // the next subview, or at the end when the child is last. Example: after C is inserted at 1 in
    // [A, C, B], next is B, so C's layer takes B's layer index.
    static void linkLayer(View& parent, View& child, std::size_t index) {
        Layer& pl = *parent.impl_->layer;
        auto& subs = parent.impl_->subviews;
        std::size_t at = pl.sublayers().size();
        if (index + 1 < subs.size()) {
            const Layer* next = subs[index + 1]->impl_->layer.get();
            // Removing first means the index of `next` is read after the child's layer has left
            // this list, if it was in it.
            child.impl_->layer->removeFromSuperlayer();
            const auto& sl = pl.sublayers();
            for (std::size_t i = 0; i < sl.size(); ++i)
                if (sl[i].get() == next) {
                    at = i;
                    break;
                }
            // When next's layer is not found, `at` keeps the count taken before removal, clamped
            // to the current count.
            at = std::min(at, sl.size());
        }
        pl.insertSublayer(child.impl_->layer, at);
    }

    // Adds (or moves) `v` into `parent` at the index `indexFn` answers once `v` is out of
    // its old place, with the platform's call-backs.
    static void place(View& parent, const std::shared_ptr<View>& v, const std::function<std::size_t()>& indexFn) {
        // A cycle is refused before anything changes; a parent with no shared owner cannot give
        // its subviews a superview link.
        if (!v) return;
        if (v.get() == &parent || parent.isDescendantOf(*v))
            throw std::invalid_argument("ui::View: a view cannot become a subview of itself or of its descendant");
        auto parentPtr = parent.selfPtr();
        if (!parentPtr) throw std::logic_error("ui::View: views must live in a shared_ptr to have subviews");
        auto& subs = parent.impl_->subviews;
        auto oldSuper = v->superview();
        // The index function runs after v is erased, so insertSubviewAbove finds the sibling at
        // its post-removal position; an out-of-range index appends.
        if (oldSuper.get() == &parent) {
            // A move among siblings: no call-backs.
            subs.erase(std::find(subs.begin(), subs.end(), v));
            std::size_t i = std::min(indexFn(), subs.size());
            subs.insert(subs.begin() + static_cast<std::ptrdiff_t>(i), v);
            linkLayer(parent, *v, i);
            markDisplay(parent);
            return;
        }
        auto keep = v;
        auto oldWindow = v->window();
        auto newWindow = parent.window();
        // Captured before the move so the notices afterwards compare old and new values.
        TraitCollection traitsBefore = v->traitCollection();
        gfx::Color tintBefore = v->tintColor();

        // Will-calls come in this order, all before either list changes: the old parent's
        // willRemoveSubview, then willMoveToSuperview, then the window-tree calls.
        if (oldSuper) oldSuper->willRemoveSubview(v);
        v->willMoveToSuperview(parentPtr);
        // Window call-backs and first-responder resignation happen only when the window changes; a
        // move between two views of one window skips them.
        if (oldWindow != newWindow) {
            resignFirstResponderInside(*v, oldWindow);
            willMoveToWindowTree(*v, newWindow);
        }
        if (oldSuper) {
            auto& os = oldSuper->impl_->subviews;
            auto it = std::find(os.begin(), os.end(), v);
            if (it != os.end()) os.erase(it);
            v->impl_->layer->removeFromSuperlayer();
            oldSuper->setNeedsLayout();
            markDisplay(*oldSuper);
        }
        // Clamped, so an index past the count appends.
        std::size_t i = std::min(indexFn(), subs.size());
        subs.insert(subs.begin() + static_cast<std::ptrdiff_t>(i), v);
        v->impl_->superview = parentPtr;
        linkLayer(parent, *v, i);
        if (oldWindow != newWindow) didMoveToWindowTree(*v);
        v->didMoveToSuperview();
        parent.didAddSubview(v);
        parent.setNeedsLayout();
        v->setNeedsLayout();
        markDisplay(parent);
        // Trait and tint notices come last, once v is fully attached under its new parent.
        notifyTraits(*v, traitsBefore, v->traitCollection());
        if (!(v->tintColor() == tintBefore)) notifyTint(*v);
    }
};

// ---- Construction ----

View::View() : impl_(std::make_unique<Impl>()) {}

View::View(const Rect& frame) : View() { View::setFrame(frame); }

// Subviews held by other owners become roots: their superview link and layer attachment are
// cleared without any move call-backs.
View::~View() {
    for (auto& s : impl_->subviews) {
        s->impl_->superview.reset();
        s->impl_->layer->removeFromSuperlayer();
    }
}

// weak_from_this comes from Responder, so the pointer is cast down to View; it is empty when no
// shared_ptr owns the view.
std::shared_ptr<View> View::selfPtr() const {
    auto p = std::const_pointer_cast<Responder>(weak_from_this().lock());
    return std::static_pointer_cast<View>(p);
}

// ---- Geometry ----

Rect View::frame() const { return impl_->layer->frame(); }

// The frame is derived from the layer, so setting it moves the position and, when the size
// differs, the bounds size, keeping the bounds origin.
void View::setFrame(const Rect& f) {
    const Layer& l = *impl_->layer;
    gfx::AffineTransform t = l.transform.affine();
    Size size = f.size;
    gfx::AffineTransform linear{t.a, t.b, t.c, t.d, 0, 0};
    if (!linear.isIdentity()) {
        // The bounds whose transformed bounding box has the frame's size (exact for scales,
        // flips and quarter turns).
        Rect r = Rect(0, 0, f.size.width, f.size.height).applying(linear.inverted());
        // Example: with a 2x scale, a frame size of 200x100 gives bounds 100x50.
        size = r.size;
    }
    // Example: origin (10,20), size 100x50, anchor (0.5,0.5) and no translation give position
    // (60,45).
    Point position{f.origin.x + l.anchorPoint.x * f.size.width - t.tx, f.origin.y + l.anchorPoint.y * f.size.height - t.ty};
    Rect b = l.bounds;
    setCenter(position);
    if (!(b.size == size)) setBounds(Rect(b.origin, size));
}

Rect View::bounds() const { return impl_->layer->bounds; }

void View::setBounds(const Rect& b) {
    Layer& l = *impl_->layer;
    Rect old = l.bounds;
    if (old == b) return;
    // The animation is recorded while the layer still holds the old bounds; any bounds change
    // marks layout, and a size change also autoresizes subviews from the old size.
    addAnimationForCurrentBlock(l, "bounds", b);
    l.bounds = b;
    impl_->needsLayout = true;
    if (!(old.size == b.size)) Impl::autoresizeSubviews(*this, old.size);
    l.setNeedsDisplay();
    Impl::markDisplay(*this);
}

Point View::center() const { return impl_->layer->position; }

void View::setCenter(const Point& c) {
    Layer& l = *impl_->layer;
    // An equal position returns early, with no animation or display stamp.
    if (l.position == c) return;
    addAnimationForCurrentBlock(l, "position", c);
    l.position = c;
    l.setNeedsDisplay();
    Impl::markDisplay(*this);
}

gfx::AffineTransform View::transform() const { return impl_->layer->transform.affine(); }

void View::setTransform(const gfx::AffineTransform& t) {
    Layer& l = *impl_->layer;
    auto t3 = gfx::Transform3D::fromAffine(t);
    // Compared as a 3D transform, so passing the layer's current affine value does nothing.
    if (l.transform == t3) return;
    addAnimationForCurrentBlock(l, "transform", t3);
    l.transform = t3;
    l.setNeedsDisplay();
    Impl::markDisplay(*this);
}

// ---- Appearance ----

CGFloat View::alpha() const {
    // The layer keeps a float; answer the exact value set here unless the layer was changed.
    return float(impl_->alpha) == impl_->layer->opacity ? impl_->alpha : CGFloat(impl_->layer->opacity);
}

void View::setAlpha(CGFloat a) {
    // Compared with the getter, which answers the layer's opacity whenever it differs from the
    // stored alpha.
    if (a == alpha()) return;
    addAnimationForCurrentBlock(*impl_->layer, "opacity", double(a));
    impl_->alpha = a;
    impl_->layer->opacity = float(a);
    impl_->layer->setNeedsDisplay();
    Impl::markDisplay(*this);
}

bool View::isHidden() const { return impl_->layer->hidden; }

void View::setHidden(bool hidden) {
    if (impl_->layer->hidden == hidden) return;
    impl_->layer->hidden = hidden;
    impl_->layer->setNeedsDisplay();
    Impl::markDisplay(*this);
}

std::optional<gfx::Color> View::backgroundColor() const { return impl_->layer->backgroundColor; }

void View::setBackgroundColor(std::optional<gfx::Color> c) {
    Layer& l = *impl_->layer;
    if (l.backgroundColor == c) return;
    // A null background animates towards clear.
    addAnimationForCurrentBlock(l, "backgroundColor", c.value_or(gfx::Color::clear()));
    l.backgroundColor = c;
    l.setNeedsDisplay();
    Impl::markDisplay(*this);
}

// Walks up to the nearest ancestor with its own tint; with none the answer is systemBlue.
gfx::Color View::tintColor() const {
    if (impl_->tint) return *impl_->tint;
    for (auto s = superview(); s; s = s->superview())
        if (s->impl_->tint) return *s->impl_->tint;
    return gfx::Color::systemBlue();
}

// Compares effective colours, so an explicit tint equal to the inherited one notifies nobody.
void View::setTintColor(std::optional<gfx::Color> c) {
    gfx::Color before = tintColor();
    impl_->tint = c;
    if (!(tintColor() == before)) {
        Impl::markDisplay(*this);
        Impl::notifyTint(*this);
    }
}

bool View::clipsToBounds() const { return impl_->layer->masksToBounds; }
void View::setClipsToBounds(bool clips) {
    impl_->layer->masksToBounds = clips;
    Impl::markDisplay(*this);
}
bool View::isOpaque() const { return impl_->opaque; }
// Kept on the view only: not forwarded to the layer and no display stamp.
void View::setOpaque(bool opaque) { impl_->opaque = opaque; }
ContentMode View::contentMode() const { return impl_->contentMode; }
void View::setContentMode(ContentMode m) {
    impl_->contentMode = m;
    Impl::markDisplay(*this);
}
CGFloat View::contentScaleFactor() const { return impl_->layer->contentsScale; }
void View::setContentScaleFactor(CGFloat s) {
    impl_->layer->contentsScale = s;
    Impl::markDisplay(*this);
}
int View::tag() const { return impl_->tag; }
void View::setTag(int tag) { impl_->tag = tag; }
Layer& View::layer() { return *impl_->layer; }
const Layer& View::layer() const { return *impl_->layer; }
std::shared_ptr<Layer> View::sharedLayer() const { return impl_->layer; }

// ---- Hierarchy ----

std::shared_ptr<View> View::superview() const { return impl_->superview.lock(); }

const std::vector<std::shared_ptr<View>>& View::subviews() const { return impl_->subviews; }

// The top of the tree, or the view itself when it has no superview, counts as the window only if
// it is a Window.
std::shared_ptr<Window> View::window() const {
    std::shared_ptr<View> top;
    for (auto s = superview(); s; s = s->superview()) top = s;
    if (!top) top = selfPtr();
    return std::dynamic_pointer_cast<Window>(top);
}

void View::addSubview(const std::shared_ptr<View>& view) {
    // The count is read after the view leaves its old place, so adding an existing subview moves
    // it to the end.
    Impl::place(*this, view, [this] { return impl_->subviews.size(); });
}

void View::insertSubview(const std::shared_ptr<View>& view, std::size_t index) {
    Impl::place(*this, view, [index] { return index; });
}

void View::insertSubviewAbove(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling) {
    Impl::place(*this, view, [this, sibling] {
        auto& subs = impl_->subviews;
        auto it = std::find(subs.begin(), subs.end(), sibling);
        // The sibling's position after v's removal plus one; a missing sibling appends.
        return it == subs.end() ? subs.size() : std::size_t(it - subs.begin()) + 1;
    });
}

void View::insertSubviewBelow(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling) {
    Impl::place(*this, view, [this, sibling] {
        auto& subs = impl_->subviews;
        auto it = std::find(subs.begin(), subs.end(), sibling);
        // A missing sibling appends rather than inserting at the front.
        return it == subs.end() ? subs.size() : std::size_t(it - subs.begin());
    });
}

void View::bringSubviewToFront(const std::shared_ptr<View>& view) {
    // Acts only on an existing subview, which place handles as a sibling move with no call-backs.
    if (view && view->superview().get() == this) addSubview(view);
}

void View::sendSubviewToBack(const std::shared_ptr<View>& view) {
    if (view && view->superview().get() == this) insertSubview(view, 0);
}

// Mirrors place: willRemoveSubview on the parent, willMoveToSuperview(nullptr), window will-calls
// when in a window, detachment, the did-calls, then trait and tint notices.
void View::removeFromSuperview() {
    auto sup = superview();
    if (!sup) return;
    // keep holds this view alive after it leaves the parent's list, which may have held its last
    // owner.
    auto keep = selfPtr();
    auto oldWindow = window();
    TraitCollection traitsBefore = traitCollection();
    gfx::Color tintBefore = tintColor();
    sup->willRemoveSubview(keep);
    willMoveToSuperview(nullptr);
    if (oldWindow) {
        Impl::resignFirstResponderInside(*this, oldWindow);
        Impl::willMoveToWindowTree(*this, nullptr);
    }
    auto& subs = sup->impl_->subviews;
    auto it = std::find_if(subs.begin(), subs.end(), [this](const auto& s) { return s.get() == this; });
    if (it != subs.end()) subs.erase(it);
    impl_->layer->removeFromSuperlayer();
    impl_->superview.reset();
    if (oldWindow) Impl::didMoveToWindowTree(*this);
    didMoveToSuperview();
    sup->setNeedsLayout();
    Impl::markDisplay(*sup);
    Impl::notifyTraits(*this, traitsBefore, traitCollection());
    if (!(tintColor() == tintBefore)) Impl::notifyTint(*this);
}

// A view counts as its own descendant.
bool View::isDescendantOf(const View& other) const {
    if (this == &other) return true;
    for (auto s = superview(); s; s = s->superview())
        if (s.get() == &other) return true;
    return false;
}

// Pre-order, self before subviews in list order: with duplicate tags the first found wins.
std::shared_ptr<View> View::viewWithTag(int tag) {
    if (impl_->tag == tag) return selfPtr();
    for (auto& s : impl_->subviews)
        if (auto found = s->viewWithTag(tag)) return found;
    return nullptr;
}

// ---- Layout ----

void View::layoutSubviews() {}

void View::setNeedsLayout() { impl_->needsLayout = true; }

bool View::needsLayout() const { return impl_->needsLayout; }

void View::layoutIfNeeded() {
    auto keep = selfPtr();
    // The pass starts at the highest ancestor that needs layout, as its layout places this view.
    View* start = this;
    std::shared_ptr<View> hold;
    // The loop keeps the last, i.e. highest, dirty ancestor; hold keeps it alive while start
    // points into it.
    for (auto s = superview(); s; s = s->superview())
        if (s->impl_->needsLayout) {
            hold = s;
            start = s.get();
        }
    // Constraint updates run first, then the solver sets frames, then layoutSubviews sees the
    // solved frames.
    Impl::updateConstraintsPass(*start);
    if (Impl::subtreeHasConstraints(*start)) LayoutEngine::solve(*start);
    Impl::layoutPass(*start);
}

Size View::sizeThatFits(const Size&) const { return bounds().size; }

void View::sizeToFit() {
    // sizeThatFits answers the current size here, so sizeToFit on a plain view changes nothing;
    // the origin is kept.
    Size s = sizeThatFits(bounds().size);
    Rect f = frame();
    setFrame(Rect(f.origin, s));
}

Size View::intrinsicContentSize() const { return {NoIntrinsicMetric, NoIntrinsicMetric}; }

void View::invalidateIntrinsicContentSize() {
    // The superview is marked too, since its layout places this view.
    setNeedsLayout();
    if (auto s = superview()) s->setNeedsLayout();
}

unsigned View::autoresizingMask() const { return impl_->autoresizingMask; }
void View::setAutoresizingMask(unsigned mask) { impl_->autoresizingMask = mask; }
bool View::autoresizesSubviews() const { return impl_->autoresizesSubviews; }
void View::setAutoresizesSubviews(bool on) { impl_->autoresizesSubviews = on; }
EdgeInsets View::layoutMargins() const { return impl_->layoutMargins; }
void View::setLayoutMargins(const EdgeInsets& m) {
    if (impl_->layoutMargins == m) return;
    impl_->layoutMargins = m;
    setNeedsLayout();
}
SemanticContentAttribute View::semanticContentAttribute() const { return impl_->semantic; }
void View::setSemanticContentAttribute(SemanticContentAttribute a) {
    impl_->semantic = a;
    setNeedsLayout();
}

// A forced attribute decides alone; unspecified inherits from the superview, and a root falls back
// to left-to-right.
LayoutDirection View::effectiveUserInterfaceLayoutDirection() const {
    switch (impl_->semantic) {
        case SemanticContentAttribute::forceRightToLeft:
            return LayoutDirection::rightToLeft;
        case SemanticContentAttribute::forceLeftToRight:
        case SemanticContentAttribute::playback:
        case SemanticContentAttribute::spatial:
            return LayoutDirection::leftToRight;
        case SemanticContentAttribute::unspecified:
            break;
    }
    if (auto s = superview()) return s->effectiveUserInterfaceLayoutDirection();
    return LayoutDirection::leftToRight;
}

// The container's insets plus how far this view reaches into the superview's unsafe margins, each
// side clamped to the view's extent. Example: superview top inset 50, this view at y 20, height
// 100, bounds origin zero: the safe rect starts at local y 30, so top gains 30.
EdgeInsets View::safeAreaInsets() const {
    EdgeInsets r = impl_->containerSafeArea;
    auto sup = superview();
    if (!sup) return r;
    EdgeInsets si = sup->safeAreaInsets();
    // Zero superview insets add nothing, so only the container's insets are answered.
    if (si == EdgeInsets{}) return r;
    Rect b = bounds();
    Rect sb = sup->bounds();
    Rect safe(sb.origin.x + si.left, sb.origin.y + si.top, std::max(0.0, sb.size.width - si.left - si.right),
              std::max(0.0, sb.size.height - si.top - si.bottom));
    // Converting through the hierarchy lets transformed views get their insets in their own
    // coordinates.
    Rect mine = convertRectFrom(safe, sup.get());
    double w = b.width(), h = b.height();
    auto clip = [](double v, double limit) { return std::clamp(v, 0.0, std::max(0.0, limit)); };
    r.top += clip(mine.minY() - b.minY(), h);
    r.left += clip(mine.minX() - b.minX(), w);
    r.bottom += clip(b.maxY() - mine.maxY(), h);
    r.right += clip(b.maxX() - mine.maxX(), w);
    return r;
}

void View::setSafeAreaInsetsFromContainer(const EdgeInsets& insets) {
    if (impl_->containerSafeArea == insets) return;
    impl_->containerSafeArea = insets;
    setNeedsLayout();
    // Refreshed at once for this view; its descendants catch up in the next layout pass.
    Impl::refreshSafeArea(*this);
}

// ---- Constraints ----

bool View::translatesAutoresizingMaskIntoConstraints() const { return impl_->translatesMask; }
void View::setTranslatesAutoresizingMaskIntoConstraints(bool on) {
    impl_->translatesMask = on;
    setNeedsLayout();
}
const std::vector<std::shared_ptr<LayoutConstraint>>& View::constraints() const { return impl_->constraints; }

void View::addConstraint(const std::shared_ptr<LayoutConstraint>& c) {
    if (!c) return;
    auto& cs = impl_->constraints;
    // A duplicate is ignored, but layout is still marked.
    if (std::find(cs.begin(), cs.end(), c) == cs.end()) cs.push_back(c);
    setNeedsLayout();
}

void View::addConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& cs) {
    for (auto& c : cs) addConstraint(c);
}

void View::removeConstraint(const std::shared_ptr<LayoutConstraint>& c) {
    auto& cs = impl_->constraints;
    auto it = std::find(cs.begin(), cs.end(), c);
    // An absent constraint leaves layout unmarked.
    if (it == cs.end()) return;
    cs.erase(it);
    setNeedsLayout();
}

void View::removeConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& cs) {
    for (auto& c : cs) removeConstraint(c);
}

void View::setNeedsUpdateConstraints() { impl_->needsUpdateConstraints = true; }

// Runs over this view's subtree only, children first.
void View::updateConstraintsIfNeeded() { Impl::updateConstraintsPass(*this); }

float View::contentHuggingPriority(int axis) const { return impl_->hugging[axis ? 1 : 0]; }
void View::setContentHuggingPriority(float p, int axis) {
    impl_->hugging[axis ? 1 : 0] = p;
    setNeedsLayout();
}
float View::compressionResistancePriority(int axis) const { return impl_->compression[axis ? 1 : 0]; }
void View::setCompressionResistancePriority(float p, int axis) {
    impl_->compression[axis ? 1 : 0] = p;
    setNeedsLayout();
}

std::shared_ptr<LayoutGuide> View::safeAreaLayoutGuide() {
    // Created lazily through the hook and cached; with no hook it stays null and each call tries
    // again.
    if (!impl_->safeGuide && UiHooks::makeSafeAreaLayoutGuide) impl_->safeGuide = UiHooks::makeSafeAreaLayoutGuide(*this);
    return impl_->safeGuide;
}

// ---- Drawing ----

void View::setNeedsDisplay() {
    // The view's own flag is cleared only by clearNeedsDisplay.
    impl_->needsDisplay = true;
    impl_->layer->setNeedsDisplay();
    Impl::markDisplay(*this);
}

bool View::needsDisplay() const { return impl_->needsDisplay; }
void View::clearNeedsDisplay() { impl_->needsDisplay = false; }

// ---- Coordinates and hit testing ----

Point View::convertPointTo(const Point& p, const View* to) const { return p.applying(Impl::conversion(this, to)); }

Point View::convertPointFrom(const Point& p, const View* from) const {
    return p.applying(Impl::conversion(from, this));
}

Rect View::convertRectTo(const Rect& r, const View* to) const { return r.applying(Impl::conversion(this, to)); }

Rect View::convertRectFrom(const Rect& r, const View* from) const { return r.applying(Impl::conversion(from, this)); }

std::shared_ptr<View> View::hitTest(const Point& p, const Event* event) {
    // Hidden, non-interactive or nearly transparent views (alpha below 0.01) answer null for their
    // whole subtree.
    if (isHidden() || !impl_->userInteraction || alpha() < 0.01) return nullptr;
    if (!pointInside(p, event)) return nullptr;
    auto subs = impl_->subviews;
    // Frontmost first: the last subview whose hit test succeeds wins, and the view itself when
    // none does.
    for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
        gfx::AffineTransform m = Impl::toSuper(**it);
        if (m.a * m.d - m.b * m.c == 0) continue;  // flattened to nothing: cannot be touched
        // The point moves into the subview's coordinates through the inverse of its toSuper.
        Point q = p.applying(m.inverted());
        if (auto hit = (*it)->hitTest(q, event)) return hit;
    }
    return selfPtr();
}

bool View::pointInside(const Point& p, const Event*) const { return bounds().contains(p); }

bool View::isUserInteractionEnabled() const { return impl_->userInteraction; }
void View::setUserInteractionEnabled(bool on) { impl_->userInteraction = on; }
bool View::isMultipleTouchEnabled() const { return impl_->multipleTouch; }
void View::setMultipleTouchEnabled(bool on) { impl_->multipleTouch = on; }
bool View::isExclusiveTouch() const { return impl_->exclusiveTouch; }
void View::setExclusiveTouch(bool on) { impl_->exclusiveTouch = on; }

namespace {
// Forwards to the first View along the responder chain, passing over controllers and other
// responders; the step guard ends the walk on a cyclic chain.
template <typename F>
void passToNextView(const View& v, F&& f) {
    int guard = 0;
    for (auto r = v.nextResponder(); r && guard < 10000; r = r->nextResponder(), ++guard)
        if (auto next = std::dynamic_pointer_cast<View>(r)) {
            f(*next);
            return;
        }
}
}  // namespace

void View::touchesBegan(const std::vector<std::shared_ptr<Touch>>& touches, const Event& event) {
    passToNextView(*this, [&](View& n) { n.touchesBegan(touches, event); });
}
void View::touchesMoved(const std::vector<std::shared_ptr<Touch>>& touches, const Event& event) {
    passToNextView(*this, [&](View& n) { n.touchesMoved(touches, event); });
}
void View::touchesEnded(const std::vector<std::shared_ptr<Touch>>& touches, const Event& event) {
    passToNextView(*this, [&](View& n) { n.touchesEnded(touches, event); });
}
void View::touchesCancelled(const std::vector<std::shared_ptr<Touch>>& touches, const Event& event) {
    passToNextView(*this, [&](View& n) { n.touchesCancelled(touches, event); });
}

// ---- Gestures ----

const std::vector<std::shared_ptr<GestureRecognizer>>& View::gestureRecognizers() const { return impl_->gestures; }

void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& g) {
    if (!g) return;
    auto& gs = impl_->gestures;
    if (std::find(gs.begin(), gs.end(), g) != gs.end()) return;
    // A recognizer belongs to one view, so it is taken from its previous view first; adding it
    // twice to the same view does nothing.
    if (auto old = g->view(); old && old.get() != this) old->removeGestureRecognizer(g);
    gs.push_back(g);
    // setView gets an empty pointer when this view has no shared owner.
    g->setView(selfPtr());
}

void View::removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& g) {
    auto& gs = impl_->gestures;
    auto it = std::find(gs.begin(), gs.end(), g);
    if (it == gs.end()) return;
    // keep holds the recognizer while its view link is cleared, in case the list held its last
    // owner.
    auto keep = *it;
    gs.erase(it);
    keep->setView(nullptr);
}

// ---- Traits ----

TraitCollection View::traitCollection() const {
    // Walks to the root: the nearest non-window view with an override style sets the interface
    // style; a Window root supplies the other traits, any other root gives default traits.
    gfx::InterfaceStyle style = gfx::InterfaceStyle::unspecified;
    const View* root = this;
    // hold keeps each superview alive while v points into it.
    std::shared_ptr<View> hold;
    for (const View* v = this; v;) {
        root = v;
        bool isWindow = dynamic_cast<const Window*>(v) != nullptr;
        if (!isWindow && style == gfx::InterfaceStyle::unspecified) style = v->impl_->overrideStyle;
        hold = v->superview();
        v = hold.get();
    }
    TraitCollection t;
    if (auto w = dynamic_cast<const Window*>(root)) t = w->windowTraits();
    if (style != gfx::InterfaceStyle::unspecified) t.userInterfaceStyle = style;
    return t;
}

gfx::InterfaceStyle View::overrideUserInterfaceStyle() const { return impl_->overrideStyle; }

void View::setOverrideUserInterfaceStyle(gfx::InterfaceStyle style) {
    changeTraits([&] { impl_->overrideStyle = style; });
}

void View::changeTraits(const std::function<void()>& change) {
    // Snapshots the subtree's traits, applies the change and snapshots again; entries must match
    // by view as well as index, in case the change reshaped the subtree.
    TraitCollection before = traitCollection();
    std::vector<std::pair<std::shared_ptr<View>, TraitCollection>> a, b;
    Impl::subtreeTraits(*this, before, a);
    change();
    Impl::subtreeTraits(*this, traitCollection(), b);
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (a[i].first != b[i].first || a[i].second == b[i].second || !b[i].first) continue;
        b[i].first->traitCollectionDidChange(&a[i].second);
        ViewController::noteTraitCollectionDidChange(*b[i].first, &a[i].second);
        // Changed views are also stamped for redisplay.
        Impl::markDisplay(*b[i].first);
    }
}

// ---- Responder ----

std::shared_ptr<Responder> View::nextResponder() const {
    // The view's own controller first, then a delegate responder, then the superview; a root with
    // neither answers null.
    if (auto vc = ViewController::controllerOfView(*this)) return vc;
    if (auto d = impl_->viewDelegate.lock()) return d;
    return superview();
}

void View::setViewDelegate(const std::weak_ptr<Responder>& controller) { impl_->viewDelegate = controller; }

std::uint64_t View::displayGeneration() const { return impl_->displayGeneration; }

}  // namespace ui
