/*
 * Hands out one lazily created, process-wide screen, and reports its scale as traits whose other
 * values keep their defaults.
 */
#include "platform/ui/Screen.h"

namespace ui {

std::shared_ptr<Screen> Screen::main() {
    static const std::shared_ptr<Screen> screen = std::make_shared<Screen>();
    return screen;
}

TraitCollection Screen::traitCollection() const {
    TraitCollection t;
    t.displayScale = scale_;
    return t;
}

}  // namespace ui
