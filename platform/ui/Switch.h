// An on/off switch, always 51 x 31 points. A tap (a touch that ends inside) flips it and
// sends valueChanged and primaryActionTriggered (before touchUpInside); setting isOn from
// code sends nothing.
#pragma once

#include <optional>

#include "platform/ui/Control.h"

namespace ui {

class Switch : public Control {
public:
    Switch();
    explicit Switch(const Rect& frame);
    ~Switch() override;

    bool isOn() const;
    virtual void setOn(bool on, bool animated = false);

    // Track colour when on (default: the system green); thumb colour (default: white).
    gfx::Color onTintColor() const;
    void setOnTintColor(std::optional<gfx::Color> c);
    gfx::Color thumbTintColor() const;
    void setThumbTintColor(std::optional<gfx::Color> c);

    // Keeps the origin; the size stays 51 x 31.
    void setFrame(const Rect& frame) override;
    Size intrinsicContentSize() const override;
    Size sizeThatFits(const Size& size) const override;

    void endTracking(const Touch* touch, const Event* event) override;

protected:
    bool sendsPrimaryActionOnTouchUpInside() const override { return false; }

private:
    bool on_ = false;
    std::optional<gfx::Color> onTint_;
    std::optional<gfx::Color> thumbTint_;
};

}  // namespace ui
