// The screen the windows are on: bounds in points and the pixel scale. The host sets them
// from the desktop; tests set their own.
#pragma once

#include <memory>

#include "platform/graphics/Geometry.h"
#include "platform/ui/TraitCollection.h"

namespace ui {

class Screen {
public:
    Screen() = default;
    // The one screen of the process.
    static std::shared_ptr<Screen> main();

    gfx::Rect bounds() const { return bounds_; }
    void setBounds(const gfx::Rect& b) { bounds_ = b; }
    double scale() const { return scale_; }
    void setScale(double s) { scale_ = s > 0 ? s : 1; }
    // The screen's traits: the pad idiom at the screen's scale.
    TraitCollection traitCollection() const;

private:
    gfx::Rect bounds_{0, 0, 1280, 800};
    double scale_ = 1;
};

}  // namespace ui
