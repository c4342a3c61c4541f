// A button in a navigation bar or toolbar, kept as a model the host draws: a title or image,
// a style, an action, or a custom view; flexible and fixed spaces.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"

namespace ui {

class View;

enum class BarButtonItemStyle { plain = 0, done = 2 };
enum class BarButtonSystemItem { none, done, cancel, edit, save, add, flexibleSpace, fixedSpace, action, close };

class BarButtonItem : public std::enable_shared_from_this<BarButtonItem> {
public:
    using Action = std::function<void(BarButtonItem&)>;

    BarButtonItem() = default;
    BarButtonItem(std::u16string title, BarButtonItemStyle style, Action action = nullptr);
    BarButtonItem(BarButtonSystemItem system, Action action = nullptr);
    explicit BarButtonItem(std::shared_ptr<View> customView);

    static std::shared_ptr<BarButtonItem> flexibleSpace();
    static std::shared_ptr<BarButtonItem> fixedSpace(gfx::CGFloat width);

    std::u16string title;
    std::string imageName;  // an image of the bundle, empty for none
    BarButtonItemStyle style = BarButtonItemStyle::plain;
    BarButtonSystemItem systemItem = BarButtonSystemItem::none;
    std::shared_ptr<View> customView;
    gfx::CGFloat width = 0;
    std::optional<gfx::Color> tintColor;
    bool isEnabled = true;
    int tag = 0;
    std::u16string accessibilityLabel;
    Action action;

    // What a click on the item does (the host calls it; nothing when disabled).
    void performAction();
};

}  // namespace ui
