// Layout guides: rectangles that take part in constraint layout without being views. A guide
// belongs to a view (held weakly). A free guide is placed by the constraints that name it;
// the safe-area guide of a view is the view's bounds inset by its safe-area insets. A guide
// has ten anchors (no baselines). Main thread only.
#pragma once

#include <memory>
#include <string>

#include "platform/graphics/Geometry.h"
#include "platform/ui/LayoutAnchor.h"

namespace ui {

class View;

class LayoutGuide : public std::enable_shared_from_this<LayoutGuide> {
public:
    enum class Kind { free, safeArea };

    LayoutGuide();
    explicit LayoutGuide(Kind kind);

    // The safe-area guide of a view (View::safeAreaLayoutGuide() makes it once and keeps it).
    // The view must already be owned by a shared_ptr.
    static std::shared_ptr<LayoutGuide> makeSafeAreaGuide(View& owner);

    Kind kind() const { return kind_; }
    std::shared_ptr<View> owningView() const;
    void setOwningView(const std::shared_ptr<View>& view);

    // The guide's rectangle in its owning view's coordinates: for the safe-area guide the
    // view's bounds inset by its safe-area insets now; for a free guide what the last layout
    // pass solved (zero before one).
    gfx::Rect layoutFrame() const;
    void setSolvedFrame(const gfx::Rect& r) { solvedFrame_ = r; }  // the layout engine writes it

    std::string identifier;

    LayoutXAxisAnchor leadingAnchor();
    LayoutXAxisAnchor trailingAnchor();
    LayoutXAxisAnchor leftAnchor();
    LayoutXAxisAnchor rightAnchor();
    LayoutYAxisAnchor topAnchor();
    LayoutYAxisAnchor bottomAnchor();
    LayoutDimension widthAnchor();
    LayoutDimension heightAnchor();
    LayoutXAxisAnchor centerXAnchor();
    LayoutYAxisAnchor centerYAnchor();

private:
    Kind kind_ = Kind::free;
    std::weak_ptr<View> owner_;
    gfx::Rect solvedFrame_;
};

// Adds a free guide to a view (the view it is placed relative to).
void addLayoutGuide(const std::shared_ptr<View>& view, const std::shared_ptr<LayoutGuide>& guide);

}  // namespace ui
