// The bar at the top of a navigation controller: a view that shows the top controller's
// navigation item, with tint, bar tint and the three appearance records the host draws.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/AttributedString.h"
#include "platform/graphics/Color.h"
#include "platform/ui/View.h"

namespace ui {

class NavigationItem;
class NavigationController;

enum class BarStyle { defaultStyle = 0, black = 1 };
enum class BarBackground { defaultBackground, opaque, transparent };

// How a bar looks in one state (standard, compact, scrolled to the edge).
struct NavigationBarAppearance {
    BarBackground background = BarBackground::defaultBackground;
    std::optional<gfx::Color> backgroundColor;
    std::optional<gfx::Color> shadowColor;
    std::string shadowImageName;  // empty: none
    fnd::Attributes titleTextAttributes;
    fnd::Attributes largeTitleTextAttributes;

    // Clear background, no shadow.
    void configureWithTransparentBackground();
    // The system background colour and a hairline shadow.
    void configureWithOpaqueBackground();
    void configureWithDefaultBackground();
};

class NavigationBar : public View {
public:
    NavigationBar();

    static constexpr CGFloat kHeight = 44;

    std::optional<gfx::Color> barTintColor;
    BarStyle barStyle = BarStyle::defaultStyle;
    bool isTranslucent = true;
    bool prefersLargeTitles = false;
    fnd::Attributes titleTextAttributes;
    std::optional<NavigationBarAppearance> standardAppearance;
    std::optional<NavigationBarAppearance> compactAppearance;
    std::optional<NavigationBarAppearance> scrollEdgeAppearance;

    // The item on top (the navigation controller's top controller's) and the one under it.
    std::shared_ptr<NavigationItem> topItem() const;
    std::shared_ptr<NavigationItem> backItem() const;

    void setNavigationController(const std::weak_ptr<NavigationController>& nav) { nav_ = nav; }

    Size sizeThatFits(const Size& size) const override;

private:
    std::weak_ptr<NavigationController> nav_;
};

}  // namespace ui
