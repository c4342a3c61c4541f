/*
 * Turns a window's raw pointer events into Touch objects and feeds each change first to gesture
 * recognisers, then to the view hit at the touch's down. A shared Impl keeps one TouchRecord per
 * live pointer and one GestureSequence, which the recognisers collected for overlapping touches
 * join; the sequence is dropped when the last touch finishes. handlePointer creates the touch on
 * down, updates it on later phases and calls deliver. On a finishing phase it records the lift for
 * tap counting and removes the record. When the sequence's onRecognized callback fires,
 * cancelViewTouches sends touchesCancelled to the hit views and marks their records so deliver
 * stops reaching those views.
 */
#include "platform/ui/EventDispatch.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/dispatch/Dispatch.h"
#include "platform/ui/Event.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Touch.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

// Ended, cancelled and failed recognisers take no new touches: collectRecognizers and deliver skip
// them, and deliver resets them.
bool isTerminal(GestureState s) {
    return s == GestureState::ended || s == GestureState::cancelled || s == GestureState::failed;
}

using Touches = std::vector<std::shared_ptr<Touch>>;

}  // namespace

// ---- EventDispatcher ----

struct TouchRecord {
    int pointerId = 0;
    std::shared_ptr<Touch> touch;
    // The view hit at the down; every later phase of the touch goes to it, wherever the pointer
    // moves.
    std::shared_ptr<View> hitView;
    // Set once the view has received touchesCancelled for this touch, from a recogniser or a
    // cancel phase; after that deliver sends the view nothing more of it.
    bool viewCancelled = false;
};

// Derives from enable_shared_from_this so the sequence's callback can hold Impl weakly; a strong
// capture would make Impl own a sequence that owns Impl.
struct EventDispatcher::Impl : std::enable_shared_from_this<EventDispatcher::Impl> {
    std::weak_ptr<Window> window;
    std::vector<TouchRecord> records;
    std::shared_ptr<detail::GestureSequence> sequence;
    // Minus infinity makes the first down's interval infinite, so it never counts as a repeated
    // tap.
    double lastUpTime = -std::numeric_limits<double>::infinity();
    gfx::Point lastUpLocation;
    int lastTapCount = 0;

    TouchRecord* find(int pointerId) {
        for (auto& r : records)
            if (r.pointerId == pointerId) return &r;
        return nullptr;
    }

    // Every recorded touch goes into the event, including the one being changed, so allTouches
    // lists all live pointers.
    Event makeEvent(double t) const {
        Event e;
        e.type = EventType::touches;
        e.timestamp = t;
        for (const auto& r : records) e.allTouches.push_back(r.touch);
        return e;
    }

    // Only one pointer changes per call, so every other unfinished touch is marked stationary
    // before the event is built.
    void markOthersStationary(const Touch* changed) {
        for (auto& r : records)
            if (r.touch.get() != changed && !r.touch->isFinished()) r.touch->phase = TouchPhase::stationary;
    }

    // Stationary touches reach the view through touchesMoved, as moved ones do.
    static void sendToView(const std::shared_ptr<View>& view, TouchPhase phase, const Touches& touches,
                           const Event& event) {
        View* target = view.get();
        switch (phase) {
            case TouchPhase::began: target->touchesBegan(touches, event); break;
            case TouchPhase::moved:
            case TouchPhase::stationary: target->touchesMoved(touches, event); break;
            case TouchPhase::ended: target->touchesEnded(touches, event); break;
            case TouchPhase::cancelled: target->touchesCancelled(touches, event); break;
        }
    }

    // A recogniser that cancels touches in its view recognised: its touches leave the views.
    void cancelViewTouches(GestureRecognizer& g) {
        // Only the recogniser's own touches whose views were not already cancelled are taken, so a
        // view never gets touchesCancelled twice for one touch.
        std::vector<TouchRecord*> hit;
        for (auto& r : records)
            if (!r.viewCancelled && std::find(g.touches_.begin(), g.touches_.end(), r.touch) != g.touches_.end())
                hit.push_back(&r);
        if (hit.empty()) return;
        const Event event = makeEvent(dispatch::Clock::now());
        // Touches are grouped by hit view so each view gets one touchesCancelled call carrying all
        // its affected touches; two fingers on one view and one on another give two calls.
        std::vector<std::pair<std::shared_ptr<View>, Touches>> byView;
        for (auto* r : hit) {
            r->viewCancelled = true;
            auto it = std::find_if(byView.begin(), byView.end(), [&](const auto& p) { return p.first == r->hitView; });
            if (it == byView.end())
                byView.push_back({r->hitView, {r->touch}});
            else
                it->second.push_back(r->touch);
        }
        // Records without a hit view are still marked cancelled, but no call is made for them.
        for (const auto& [view, touches] : byView)
            if (view) sendToView(view, TouchPhase::cancelled, touches, event);
    }

    static bool isMember(const detail::GestureSequence& seq, const GestureRecognizer* g) {
        return std::any_of(seq.members.begin(), seq.members.end(),
                           [&](const auto& w) { return w.lock().get() == g; });
    }

    void collectRecognizers(const std::shared_ptr<Touch>& touch, const std::shared_ptr<View>& hit) {
        // The first down of a burst creates the sequence; later downs while touches remain join
        // the same one.
        if (!sequence) {
            sequence = std::make_shared<detail::GestureSequence>();
            std::weak_ptr<Impl> weak = weak_from_this();
            sequence->onRecognized = [weak](GestureRecognizer& g) {
                if (auto self = weak.lock()) self->cancelViewTouches(g);
            };
        }
        // Walks from the hit view up through its superviews, so the hit view's recognisers come
        // first in the touch's list, then those of each ancestor.
        for (auto v = hit; v; v = v->superview()) {
            for (const auto& g : v->gestureRecognizers()) {
                if (!g || !g->isEnabled() || isTerminal(g->state_) || g->pendingState_) continue;
                if (auto d = g->delegate.lock(); d && !d->shouldReceiveTouch(*g, *touch)) continue;
                touch->gestureRecognizers.push_back(g);
                // A recogniser reached through several touches joins the sequence only once.
                if (!isMember(*sequence, g.get())) sequence->members.push_back(g);
                g->sequence_ = sequence;
            }
        }
    }

    void deliver(TouchRecord& rec, const Event& event) {
        // Local copies keep the sequence and touch alive even if a handler resets sequence or
        // removes the record.
        auto seq = sequence;
        auto touch = rec.touch;
        const TouchPhase phase = touch->phase;
        if (seq) {
            seq->delivering = true;
            // The list is copied because recogniser handlers may change it during the loop.
            for (const auto& weak : std::vector<std::weak_ptr<GestureRecognizer>>(touch->gestureRecognizers)) {
                auto g = weak.lock();
                // A recogniser that left the sequence, was disabled or finished since the down is
                // skipped.
                if (!g || !isMember(*seq, g.get()) || !g->isEnabled() || isTerminal(g->state_) || g->pendingState_)
                    continue;
                const bool holds = std::find(g->touches_.begin(), g->touches_.end(), touch) != g->touches_.end();
                switch (phase) {
                    case TouchPhase::began:
                        // Began is the only phase that adds the touch to a recogniser; later
                        // phases reach it only while it still holds the touch.
                        if (!holds) g->touches_.push_back(touch);
                        g->touchesBegan({touch}, event);
                        break;
                    case TouchPhase::moved:
                    case TouchPhase::stationary:
                        if (holds) g->touchesMoved({touch}, event);
                        break;
                    case TouchPhase::ended:
                        if (holds) g->touchesEnded({touch}, event);
                        break;
                    case TouchPhase::cancelled:
                        if (holds) g->touchesCancelled({touch}, event);
                        break;
                }
            }
            seq->delivering = false;
        }

        // `rec` may have been re-seated by a handler; look it up again by its touch.
        auto* current = findByTouch(touch.get());
        // The view hears of the touch only after every recogniser did, and never once its touches
        // were cancelled; a cancel phase marks the record so the view gets it once.
        if (current && !current->viewCancelled && current->hitView) {
            if (phase == TouchPhase::cancelled) current->viewCancelled = true;
            sendToView(current->hitView, phase, {touch}, event);
        }

        if (!seq) return;
        // Finished touches leave the recognisers; finished recognisers reset and leave the sequence.
        for (const auto& weak : std::vector<std::weak_ptr<GestureRecognizer>>(seq->members)) {
            auto g = weak.lock();
            if (!g) continue;
            if (touch->isFinished()) {
                auto it = std::find(g->touches_.begin(), g->touches_.end(), touch);
                if (it != g->touches_.end()) {
                    // The centroid is stored before the touch is erased from touches_.
                    g->lastCentroid_ = g->centroidInWindow();
                    g->touches_.erase(it);
                }
            }
            // A failed recogniser stays in the sequence until it holds no touches; one that ended
            // or was cancelled is reset and removed at once, and expired members are pruned in the
            // same pass.
            if (isTerminal(g->state_) && (g->touches_.empty() || g->state_ != GestureState::failed)) {
                g->reset();
                seq->members.erase(std::remove_if(seq->members.begin(), seq->members.end(),
                                                  [&](const auto& w) { return w.lock() == g || w.expired(); }),
                                   seq->members.end());
            }
        }
    }

    TouchRecord* findByTouch(const Touch* t) {
        for (auto& r : records)
            if (r.touch.get() == t) return &r;
        return nullptr;
    }

    void finish(const std::shared_ptr<Touch>& touch) {
        records.erase(std::remove_if(records.begin(), records.end(), [&](const auto& r) { return r.touch == touch; }),
                      records.end());
        // With no pointer down the sequence is dropped, so the next down starts a new one.
        if (records.empty()) sequence.reset();
    }
};

EventDispatcher::EventDispatcher(const std::shared_ptr<Window>& window) : impl_(std::make_shared<Impl>()) {
    impl_->window = window;
}

EventDispatcher::~EventDispatcher() = default;

bool EventDispatcher::handlePointer(const PointerEvent& pe) {
    auto impl = impl_;  // handlers may drop the dispatcher
    // A missing timestamp means now.
    const double t = pe.timestamp ? *pe.timestamp : dispatch::Clock::now();
    if (pe.phase == PointerPhase::down) {
        auto window = impl->window.lock();
        // A down for a pointer that is already tracked is refused, as is any down once the window
        // is gone.
        if (!window || impl->find(pe.pointerId)) return false;
        // The probe holds only the touches already down; the new touch is created only after the
        // hit test finds a view.
        Event probe = impl->makeEvent(t);
        auto hit = window->hitTest(pe.location, &probe);
        if (!hit) return false;
        auto touch = std::make_shared<Touch>();
        touch->phase = TouchPhase::began;
        touch->locationInWindow = touch->previousLocationInWindow = pe.location;
        touch->view = hit;
        touch->window = window;
        touch->timestamp = t;
        // Example: a lift at t=1.0 at (10,10) with tap count 1, then a down at t=1.2 at (15,22):
        // 0.2 ≤ 0.35 and the distance 13 ≤ 20, so the new tap count is 2.
        const bool again = t - impl->lastUpTime <= multiTapInterval &&
                           std::hypot(pe.location.x - impl->lastUpLocation.x,
                                      pe.location.y - impl->lastUpLocation.y) <= multiTapDistance;
        touch->tapCount = again ? impl->lastTapCount + 1 : 1;
        impl->markOthersStationary(touch.get());
        impl->collectRecognizers(touch, hit);
        // The record is added before the event is built so the event lists the new touch.
        impl->records.push_back(TouchRecord{pe.pointerId, touch, hit, false});
        const Event event = impl->makeEvent(t);
        impl->deliver(impl->records.back(), event);
        return true;
    }

    auto* rec = impl->find(pe.pointerId);
    if (!rec) return false;
    auto touch = rec->touch;
    // The old location moves to previousLocationInWindow before the new one is stored.
    touch->previousLocationInWindow = touch->locationInWindow;
    touch->locationInWindow = pe.location;
    touch->timestamp = t;
    switch (pe.phase) {
        case PointerPhase::move: touch->phase = TouchPhase::moved; break;
        case PointerPhase::up: touch->phase = TouchPhase::ended; break;
        case PointerPhase::cancel: touch->phase = TouchPhase::cancelled; break;
        case PointerPhase::down: break;
    }
    impl->markOthersStationary(touch.get());
    const Event event = impl->makeEvent(t);
    impl->deliver(*rec, event);
    // Only ended touches update the tap state; a cancelled touch is removed without counting as a
    // lift.
    if (touch->isFinished()) {
        if (touch->phase == TouchPhase::ended) {
            impl->lastUpTime = t;
            impl->lastUpLocation = pe.location;
            impl->lastTapCount = touch->tapCount;
        }
        // finish runs after deliver so recognisers and the view see the final phase while the
        // record still exists.
        impl->finish(touch);
    }
    return true;
}

void EventDispatcher::cancelAllTouches() {
    // Ids are copied first because each cancel removes a record from the vector; find skips any
    // that a handler already removed.
    std::vector<int> ids;
    for (const auto& r : impl_->records) ids.push_back(r.pointerId);
    for (int id : ids) {
        auto* rec = impl_->find(id);
        if (!rec) continue;
        // The cancel keeps the touch's last location and uses the current time.
        handlePointer(PointerEvent{PointerPhase::cancel, rec->touch->locationInWindow, std::nullopt, id});
    }
}

std::vector<std::shared_ptr<Touch>> EventDispatcher::activeTouches() const {
    std::vector<std::shared_ptr<Touch>> out;
    for (const auto& r : impl_->records) out.push_back(r.touch);
    return out;
}

}  // namespace ui
