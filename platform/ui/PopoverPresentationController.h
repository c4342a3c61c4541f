// The presentation controller of a popover: anchored to a view and rectangle (or nothing,
// then centred), with the arrow directions it may use and the one it chose.
#pragma once

#include <optional>

#include "platform/graphics/Color.h"
#include "platform/ui/PresentationController.h"

namespace ui {

enum PopoverArrowDirection : unsigned {
    PopoverArrowUp = 1u << 0,
    PopoverArrowDown = 1u << 1,
    PopoverArrowLeft = 1u << 2,
    PopoverArrowRight = 1u << 3,
    PopoverArrowAny = 15,
    PopoverArrowUnknown = ~0u,
};

class PopoverPresentationController : public PresentationController {
public:
    using PresentationController::PresentationController;

    std::weak_ptr<View> sourceView;
    gfx::Rect sourceRect;  // in sourceView's coordinates
    unsigned permittedArrowDirections = PopoverArrowAny;
    std::optional<gfx::Color> backgroundColor;
    // The arrow the popover shows once placed (unknown before).
    unsigned arrowDirection() const { return arrow_; }

    ModalPresentationStyle presentationStyle() const override { return ModalPresentationStyle::popover; }
    bool shouldRemovePresentersView() const override { return false; }
    // preferredContentSize of the presented controller (320 x 480 when zero), below the source
    // rect with the arrow up when it fits, else above it with the arrow down, kept inside the
    // container.
    gfx::Rect frameOfPresentedViewInContainerView() const override;

private:
    mutable unsigned arrow_ = PopoverArrowUnknown;
};

}  // namespace ui
