// Taps: `numberOfTapsRequired` taps of `numberOfTouchesRequired` fingers each, recognised
// when the last tap lifts. A finger moving more than `allowableMovement` fails it; so does a
// pause longer than `maximumTapInterval` between taps or a tap too far from the first.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/ui/GestureRecognizer.h"

namespace ui {

class TapGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;

    int numberOfTapsRequired = 1;
    int numberOfTouchesRequired = 1;
    gfx::CGFloat allowableMovement = 10;
    gfx::CGFloat maximumTapDistance = 45;  // from the first tap
    double maximumTapInterval = 0.35;       // seconds from a lift to the next touch

    void touchesBegan(const std::vector<std::shared_ptr<Touch>>& touches, const Event& event) override;
    void touchesMoved(const std::vector<std::shared_ptr<Touch>>& touches, const Event& event) override;
    void touchesEnded(const std::vector<std::shared_ptr<Touch>>& touches, const Event& event) override;
    void reset() override;

private:
    int taps_ = 0;
    std::size_t maxTouches_ = 0;
    gfx::Point firstTap_;
    std::vector<std::pair<const Touch*, gfx::Point>> starts_;
    std::uint64_t waitToken_ = 0;
};

}  // namespace ui
