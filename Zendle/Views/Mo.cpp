/*
 * Sends objectWillChange at once on the main thread, and otherwise queues the send there through
 * toMain.
 */
#include "Zendle/Views/Mo.h"

#include "Zendle/Utils/Queues.h"
#include "platform/dispatch/Dispatch.h"

namespace zendle {

void Mo::notifyChange() {
    if (dispatch::MainLoop::isMainThread()) {
        objectWillChange.send();
        return;
    }
    // A weak capture lets the model be destroyed before the queued send runs, in which case
    // nothing is sent.
    std::weak_ptr<Mo> weak = weak_from_this();
    toMain(true, [weak] {
        if (auto self = weak.lock()) self->objectWillChange.send();
    });
}

}  // namespace zendle
