/*
 * Runs turns of dispatch::MainLoop from Qt's event loop. Impl owns a receiver object, a
 * single-shot deadline timer and a WakeState that it shares with the waker. The waker posts a
 * custom event to the receiver, whose handler calls turn(), and each turn re-arms the timer from
 * the loop's next deadline. The posted flag keeps at most one pump event queued until a turn
 * clears it.
 */
#include "platform/host/MainLoopPump.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdio>
#include <exception>
#include <mutex>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>

#include "platform/dispatch/Dispatch.h"
#include "platform/graphics/Gui.h"

namespace host {

namespace {

// The receiver tells its events from all others by this type.
const QEvent::Type kPumpEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

// Shared with the waker, which may run on any thread, even after the pump is gone.
struct WakeState {
    // Guards receiver, so the destructor cannot clear it while a waker on another thread posts to
    // it.
    std::mutex mutex;
    QObject* receiver = nullptr;
    std::atomic<bool> posted{false};
};

class PumpObject : public QObject {
public:
    explicit PumpObject(MainLoopPump::Impl* impl) : impl_(impl) {}
    bool event(QEvent* e) override;

private:
    MainLoopPump::Impl* impl_;
};

}  // namespace

struct MainLoopPump::Impl {
    std::shared_ptr<WakeState> wake = std::make_shared<WakeState>();
    std::unique_ptr<PumpObject> receiver;
    QTimer timer;
    std::function<void()> afterPump;
    std::size_t turns = 0;
    std::size_t items = 0;
    bool inTurn = false;

    void turn() {
        if (inTurn) return;  // a nested event loop inside an item: the outer turn goes on
        inTurn = true;
        // Cleared before items run, so a wake from work queued during this turn posts a fresh
        // event.
        wake->posted.store(false);
        // A failing item is reported and swallowed, so the counters, hook and timer re-arm still
        // happen.
        try {
            items += dispatch::MainLoop::runOnce();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "zendle: a main-loop item failed: %s\n", e.what());
        } catch (...) {
            std::fprintf(stderr, "zendle: a main-loop item failed\n");
        }
        ++turns;
        inTurn = false;
        if (afterPump) afterPump();
        armTimer();
    }

    void armTimer() {
        std::optional<double> next = dispatch::MainLoop::nextDeadline();
        if (!next) {
            timer.stop();
            return;
        }
        // Rounded up so the timer never fires early: 0.0123 s ahead gives 13 ms. A past deadline
        // clamps to 0, which fires at once.
        double ms = std::ceil((*next - dispatch::Clock::now()) * 1000);
        timer.start(static_cast<int>(std::clamp(ms, 0.0, double(INT_MAX))));
    }
};

bool PumpObject::event(QEvent* e) {
    if (e->type() != kPumpEvent) return QObject::event(e);
    impl_->turn();
    return true;
}

MainLoopPump::MainLoopPump() : impl_(std::make_unique<Impl>()) {
    gfx::ensureGui();
    impl_->receiver = std::make_unique<PumpObject>(impl_.get());
    impl_->wake->receiver = impl_->receiver.get();
    impl_->timer.setSingleShot(true);
    Impl* impl = impl_.get();
    QObject::connect(&impl_->timer, &QTimer::timeout, impl_->receiver.get(), [impl] { impl->turn(); });
    // Weak, so a waker called after the pump is gone finds no state and returns.
    std::weak_ptr<WakeState> weak = impl_->wake;
    dispatch::MainLoop::setWaker([weak] {
        auto s = weak.lock();
        if (!s) return;
        std::lock_guard<std::mutex> lock(s->mutex);
        // exchange tests and sets at once, so only the first wake between turns posts an event.
        if (!s->receiver || s->posted.exchange(true)) return;
        QCoreApplication::postEvent(s->receiver, new QEvent(kPumpEvent));
    });
    // Work queued before the pump existed.
    {
        std::lock_guard<std::mutex> lock(impl_->wake->mutex);
        impl_->wake->posted.store(true);
        QCoreApplication::postEvent(impl_->receiver.get(), new QEvent(kPumpEvent));
    }
}

MainLoopPump::~MainLoopPump() {
    // Unhooked first; a waker call already running is stopped by the null receiver set next.
    dispatch::MainLoop::setWaker(nullptr);
    {
        std::lock_guard<std::mutex> lock(impl_->wake->mutex);
        impl_->wake->receiver = nullptr;
    }
    impl_->timer.stop();
    // Drops a pump event still queued for the receiver, which is destroyed along with impl_.
    QCoreApplication::removePostedEvents(impl_->receiver.get());
}

void MainLoopPump::setAfterPump(std::function<void()> hook) { impl_->afterPump = std::move(hook); }
void MainLoopPump::pumpNow() { impl_->turn(); }
std::size_t MainLoopPump::turns() const { return impl_->turns; }
std::size_t MainLoopPump::itemsRun() const { return impl_->items; }
bool MainLoopPump::deadlineTimerActive() const { return impl_->timer.isActive(); }
int MainLoopPump::deadlineTimerInterval() const { return impl_->timer.interval(); }

}  // namespace host
