// Swipes: a quick straight stroke in one of the allowed directions. Recognised (discrete)
// once the centroid travelled `minimumDistance` along an axis, mostly straight (the other
// axis at most half as far), at an average speed of at least `minimumSpeed` points per
// second since touch-down; fails otherwise or when the fingers lift first.
#pragma once

#include "platform/ui/GestureRecognizer.h"

namespace ui {

// The platform's bit values.
enum SwipeDirection : unsigned { SwipeRight = 1u << 0, SwipeLeft = 1u << 1, SwipeUp = 1u << 2, SwipeDown = 1u << 3 };

class SwipeGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;

    unsigned direction = SwipeRight;
    int numberOfTouchesRequired = 1;
    gfx::CGFloat minimumDistance = 50;
    double minimumSpeed = 200;

    void touchesBegan(const std::vector<std::shared_ptr<Touch>>& touches, const Event& event) override;
    void touchesMoved(const std::vector<std::shared_ptr<Touch>>& touches, const Event& event) override;
    void touchesEnded(const std::vector<std::shared_ptr<Touch>>& touches, const Event& event) override;
    void reset() override;

private:
    gfx::Point start_;
    double startTime_ = 0;
};

}  // namespace ui
