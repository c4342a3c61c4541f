// Long presses: `numberOfTouchesRequired` fingers held for `minimumPressDuration` seconds
// (on the clock) without moving more than `allowableMovement`. Continuous: began when the
// time is up, changed on moves, ended when a finger lifts.
#pragma once

#include <cstdint>

#include "platform/ui/GestureRecognizer.h"

namespace ui {

class LongPressGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;

    double minimumPressDuration = 0.5;
    gfx::CGFloat allowableMovement = 10;
    int numberOfTouchesRequired = 1;
    int numberOfTapsRequired = 0;  // stored

    void touchesBegan(const std::vector<std::shared_ptr<Touch>>& touches, const Event& event) override;
    void touchesMoved(const std::vector<std::shared_ptr<Touch>>& touches, const Event& event) override;
    void touchesEnded(const std::vector<std::shared_ptr<Touch>>& touches, const Event& event) override;
    void reset() override;

private:
    gfx::Point start_;
    std::uint64_t pressToken_ = 0;
};

}  // namespace ui
