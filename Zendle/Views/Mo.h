// The base observable screen model: screens subscribe to objectWillChange, and a model
// announces its changes through notifyChange on the main queue.
#pragma once

#include <memory>

#include "platform/declarative/Published.h"

namespace zendle {

class Mo : public std::enable_shared_from_this<Mo> {
public:
    Mo() = default;
    virtual ~Mo() = default;
    Mo(const Mo&) = delete;
    Mo& operator=(const Mo&) = delete;

    // Announces a change of the model to its observers: at once on the main thread, else
    // queued on the main queue (dropped when the model is gone by then).
    void notifyChange();

    decl::ObservableObjectPublisher objectWillChange;
};

}  // namespace zendle
