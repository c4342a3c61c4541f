// Pinches: two fingers moving apart or together. Continuous: began once their distance
// changed by `hysteresis` points, changed on every move after, ended when one lifts.
// scale = distance now / distance at touch-down (or relative to the last setScale);
// velocity = scale change per second over the latest move.
#pragma once

#include "platform/ui/GestureRecognizer.h"

namespace ui {

class PinchGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;

    gfx::CGFloat hysteresis = 8;

    gfx::CGFloat scale() const { return scale_; }
    void setScale(gfx::CGFloat s);
    gfx::CGFloat velocity() const { return velocity_; }

    void touchesBegan(const std::vector<std::shared_ptr<Touch>>& touches, const Event& event) override;
    void touchesMoved(const std::vector<std::shared_ptr<Touch>>& touches, const Event& event) override;
    void touchesEnded(const std::vector<std::shared_ptr<Touch>>& touches, const Event& event) override;
    void reset() override;

private:
    gfx::CGFloat spread() const;  // distance between the first two fingers down

    gfx::CGFloat initial_ = 0;    // spread at touch-down
    gfx::CGFloat reference_ = 0;  // spread at which scale_ was base_
    gfx::CGFloat base_ = 1;
    gfx::CGFloat scale_ = 1;
    gfx::CGFloat velocity_ = 0;
    double lastTime_ = 0;
    bool tracking_ = false;
};

}  // namespace ui
