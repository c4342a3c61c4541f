// Gesture recognisers: state machines fed with touches by the event dispatch, calling their
// targets on state changes. Subclasses: TapGestureRecognizer, LongPressGestureRecognizer,
// PanGestureRecognizer, SwipeGestureRecognizer, PinchGestureRecognizer.
//
// Discrete gestures (tap, swipe) go from possible to ended (recognised) or failed; continuous
// ones (long press, pan, pinch) go possible -> began -> changed... -> ended or cancelled, or
// fail before beginning. Targets run on began, changed, ended and cancelled. Among the
// recognisers that share a touch sequence, the first to recognise makes the others that are
// still possible fail, unless a delegate lets the two recognise simultaneously; a recogniser
// that began keeps later ones from recognising. A recogniser that requires another to fail
// waits, when ready, until that one fails (then it recognises) or recognises (then it fails).
// Time-based decisions run as delayed blocks on the main queue, so the manual clock drives them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Geometry.h"

namespace ui {

class View;
class Touch;
class Event;
class GestureRecognizer;
class EventDispatcher;

enum class GestureState { possible, began, changed, ended, cancelled, failed };
// The platform's name for a discrete gesture's ended state.
inline constexpr GestureState GestureRecognized = GestureState::ended;

class GestureRecognizerDelegate {
public:
    virtual ~GestureRecognizerDelegate() = default;
    virtual bool gestureRecognizerShouldBegin(GestureRecognizer&) { return true; }
    virtual bool shouldReceiveTouch(GestureRecognizer&, const Touch&) { return true; }
    virtual bool shouldRecognizeSimultaneouslyWith(GestureRecognizer&, GestureRecognizer&) { return false; }
};

namespace detail {
// The recognisers that share one touch sequence (kept by the event dispatch).
struct GestureSequence {
    std::vector<std::weak_ptr<GestureRecognizer>> members;
    // Set while the dispatch delivers an event (terminal recognisers are reset after it).
    bool delivering = false;
    // Called when a member that cancels touches in its view recognises.
    std::function<void(GestureRecognizer&)> onRecognized;
};
}  // namespace detail

class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
public:
    using Action = std::function<void(GestureRecognizer&)>;

    explicit GestureRecognizer(Action action = nullptr);
    virtual ~GestureRecognizer();

    void addTarget(Action action);
    void removeAllTargets();
    GestureState state() const { return state_; }
    std::shared_ptr<View> view() const { return view_.lock(); }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool on);  // disabling a recognising gesture cancels it
    bool cancelsTouchesInView = true;
    bool delaysTouchesBegan = false;  // stored
    bool delaysTouchesEnded = true;   // stored
    std::string name;
    std::weak_ptr<GestureRecognizerDelegate> delegate;

    // This recogniser recognises only after `other` failed.
    void requireGestureRecognizerToFail(const std::shared_ptr<GestureRecognizer>& other);

    // The location of the gesture (its touches' centroid) in `view` (null: the window). After
    // the touches ended: where they were last.
    virtual gfx::Point locationInView(const View* view) const;
    gfx::Point locationOfTouch(std::size_t index, const View* view) const;
    std::size_t numberOfTouches() const;

    // Fed by the event dispatch (touches_ already holds the touches for began; it still holds
    // them during ended and cancelled).
    virtual void touchesBegan(const std::vector<std::shared_ptr<Touch>>& touches, const Event& event);
    virtual void touchesMoved(const std::vector<std::shared_ptr<Touch>>& touches, const Event& event);
    virtual void touchesEnded(const std::vector<std::shared_ptr<Touch>>& touches, const Event& event);
    // Default: cancelled when it began, else failed.
    virtual void touchesCancelled(const std::vector<std::shared_ptr<Touch>>& touches, const Event& event);
    // Back to possible, forgetting the touches; pending delayed decisions are dropped.
    virtual void reset();

    // Set by View::addGestureRecognizer / removeGestureRecognizer.
    void setView(const std::shared_ptr<View>& view) { view_ = view; }

protected:
    // Moves to a new state and calls the targets as the platform does (see the top).
    void setState(GestureState s);
    // Runs `block` on the main queue after `seconds` unless the recogniser was reset meanwhile.
    void afterDelay(double seconds, std::function<void()> block);
    // Whether it is ready to recognise but waits for another recogniser to fail.
    bool isAwaitingFailure() const { return pendingState_.has_value(); }
    gfx::Point centroidInWindow() const;
    // A window-space vector expressed in `view`'s coordinates at window point `at`.
    static gfx::Point vectorInView(gfx::Point vector, gfx::Point at, const View* view);
    static gfx::Point windowToView(gfx::Point p, const View* view);

    std::vector<std::shared_ptr<Touch>> touches_;

private:
    friend class EventDispatcher;
    bool canRecognizeWith(GestureRecognizer& other);
    void requiredRecognizerFinished(bool failed);

    GestureState state_ = GestureState::possible;
    std::weak_ptr<View> view_;
    bool enabled_ = true;
    std::vector<Action> targets_;
    std::vector<std::weak_ptr<GestureRecognizer>> requiredToFail_;
    std::vector<std::weak_ptr<GestureRecognizer>> dependents_;
    std::optional<GestureState> pendingState_;
    std::shared_ptr<detail::GestureSequence> sequence_;
    std::uint64_t generation_ = 0;
    gfx::Point lastCentroid_;
};

}  // namespace ui
