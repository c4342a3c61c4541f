// Call-backs through which layers above the view core plug into it, so the core does not
// depend on them. Each is set once by the layer that provides it; unset hooks leave the core
// working on its own.
#pragma once

#include <functional>
#include <memory>

namespace ui {

class View;
class LayoutGuide;

struct UiHooks {
    // Makes a view's safe-area layout guide (the constraint layer sets it).
    static inline std::function<std::shared_ptr<LayoutGuide>(View& owner)> makeSafeAreaLayoutGuide;
};

}  // namespace ui
