/*
 * Keeps one process-wide coordinator behind a mutex, making a plain one on first use. A
 * coordinator holds the main window under its own lock and detects when the day rolls over.
 */
#include "Zendle/Helper/Session.h"

#include "Zendle/Ext/Calendar+.h"
#include "Zendle/Utils/Queues.h"
#include "platform/foundation/Date.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

namespace zendle {
namespace {

std::mutex& sharedMutex() {
    static std::mutex m;
    return m;
}

std::shared_ptr<Sessioner>& sharedSlot() {
    static std::shared_ptr<Sessioner> session;
    return session;
}

}  // namespace

std::shared_ptr<Sessioner> Sessioner::shared() {
    std::lock_guard<std::mutex> lock(sharedMutex());
    auto& slot = sharedSlot();
    // Made under the lock, so concurrent first callers all get the same coordinator. After
    // setShared(null), the next call makes a fresh one.
    if (!slot) slot = std::make_shared<Sessioner>();
    return slot;
}

void Sessioner::setShared(std::shared_ptr<Sessioner> session) {
    std::lock_guard<std::mutex> lock(sharedMutex());
    sharedSlot() = std::move(session);
}

std::shared_ptr<ui::Window> Sessioner::window() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return window_;
}

void Sessioner::setWindow(std::shared_ptr<ui::Window> window) {
    std::lock_guard<std::mutex> lock(mutex_);
    window_ = std::move(window);
}

bool Sessioner::refreshDay() {
    const std::int64_t previous = todayStartTimestamp();
    const fnd::Date start = startOfDay(fnd::Date::now());
    setTodayStartAndTimestamp(start);
    if (todayStartTimestamp() == previous) return false;
    // weak_from_this is empty unless a shared_ptr owns the coordinator, and then dayDidChange
    // never runs. A coordinator destroyed before the delayed call is skipped too.
    delayTad([weak = weak_from_this()] {
        if (auto self = weak.lock()) self->dayDidChange();
    });
    return true;
}

std::shared_ptr<ui::Window> curKeyWindow() { return ui::Application::shared()->keyWindow(); }

}  // namespace zendle
