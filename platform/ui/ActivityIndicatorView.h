// A spinning progress indicator. It turns (a layer animation on "transform.rotation.z") while
// animating and, when hidesWhenStopped is on, is hidden while stopped.
#pragma once

#include <optional>

#include "platform/ui/View.h"

namespace ui {

// Styles with the platform's raw values.
enum class ActivityIndicatorStyle : int {
    whiteLarge = 0,
    white = 1,
    gray = 2,
    medium = 100,
    large = 101,
};

class ActivityIndicatorView : public View {
public:
    explicit ActivityIndicatorView(ActivityIndicatorStyle style = ActivityIndicatorStyle::medium);
    explicit ActivityIndicatorView(const Rect& frame);
    ~ActivityIndicatorView() override;

    ActivityIndicatorStyle style() const;
    void setStyle(ActivityIndicatorStyle style);
    // The spinner's colour: the one set, else the style's default (white for the white
    // styles, gray for gray, the secondary label colour for medium and large).
    gfx::Color color() const;
    void setColor(std::optional<gfx::Color> c);
    bool hidesWhenStopped() const;
    void setHidesWhenStopped(bool hides);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const;

    // 20 x 20 for the small styles, 37 x 37 for the large ones.
    Size intrinsicContentSize() const override;
    Size sizeThatFits(const Size& size) const override;

    // The layer animation key of the turn.
    static constexpr const char* kSpinAnimationKey = "spin";

private:
    void applyHidden();

    ActivityIndicatorStyle style_ = ActivityIndicatorStyle::medium;
    std::optional<gfx::Color> color_;
    bool hidesWhenStopped_ = true;
    bool animating_ = false;
};

}  // namespace ui
