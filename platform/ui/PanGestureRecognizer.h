// Pans: the touches' centroid dragged. Continuous: began once it moved `hysteresis` points
// from where the touches came down, changed on every move after, ended when the last finger
// lifts. Translation counts from the touch-down point (or from the last setTranslation);
// velocity in points per second over the latest moves.
#pragma once

#include <cstddef>
#include <deque>
#include <limits>
#include <utility>

#include "platform/ui/GestureRecognizer.h"

namespace ui {

class PanGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;

    std::size_t minimumNumberOfTouches = 1;
    std::size_t maximumNumberOfTouches = std::numeric_limits<std::size_t>::max();
    gfx::CGFloat hysteresis = 10;

    gfx::Point translationInView(const View* view) const;
    void setTranslation(gfx::Point translation, const View* view);
    gfx::Point velocityInView(const View* view) const;

    void touchesBegan(const std::vector<std::shared_ptr<Touch>>& touches, const Event& event) override;
    void touchesMoved(const std::vector<std::shared_ptr<Touch>>& touches, const Event& event) override;
    void touchesEnded(const std::vector<std::shared_ptr<Touch>>& touches, const Event& event) override;
    void reset() override;

private:
    gfx::Point liveCentroid() const;  // of the touches still down
    void sample(double time, gfx::Point p);

    gfx::Point start_;     // window coordinates
    gfx::Point current_;   // window coordinates
    gfx::Point velocity_;  // window points per second
    std::deque<std::pair<double, gfx::Point>> samples_;
};

}  // namespace ui
