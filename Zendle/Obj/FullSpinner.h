// The full-screen progress overlay's manager: the titles currently asked for, the title on
// screen, and the delayed actions of a show (an automatic step to the background, or a later
// re-show). Drawing the overlay belongs to the blurred spinner; this class keeps the state
// that callers rely on. Every show and hide runs on the main thread: called elsewhere, the
// work is queued on the main queue (user-initiated) in call order and the call returns at once.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zendle {

// A set of titles that any thread may add to (callers queue a title by inserting it before
// they show it); guarded by a lock.
class TitleSet {
public:
    void insert(const std::u16string& title);
    void erase(const std::u16string& title);
    void clear();
    bool contains(const std::u16string& title) const;
    bool empty() const;
    std::size_t size() const;
    // The first title in iteration order, none when empty.
    std::optional<std::u16string> first() const;
    std::vector<std::u16string> values() const;

private:
    mutable std::mutex mutex_;
    std::set<std::u16string> titles_;
};

class FullSpinner {
public:
    using Block = std::function<void()>;

    // The one process-wide instance, created on first use.
    static FullSpinner& shared();

    // Titles currently asked for, each as it was shown (with its percentage prefix).
    TitleSet titleSet;

    // Shows `title` (prefixed with "<progress>% - " for a progress of 0 to 100 when the title
    // holds no "%"). `tapBlock` runs when the overlay is tapped or goes to the background by
    // itself. A background delay above 0 hides the overlay after that many seconds and runs the
    // tap block. A re-show delay other than 0 (not immediate) shows the title now and, when
    // above 0 and there is no background delay, shows it again after that many seconds.
    void show(const std::u16string& title, int progress, bool immediate, Block tapBlock, double backgroundDelay,
              double reshowDelay);
    // Drops `title` (or every title with `all`) and cancels the pending delayed action; hides
    // the overlay when no title is left, else shows a remaining title when the overlay showed
    // the one just dropped.
    void hide(const std::u16string& title, bool all = false);
    // A tap on the overlay: hides it and runs the latest tap block. Main thread.
    void tap();

    // What the overlay shows now. Main thread.
    bool isVisible() const { return visible_; }
    const std::u16string& shownTitle() const { return shownTitle_; }
    bool hasPendingAction() const { return static_cast<bool>(delayedShowCancelBlock_); }

private:
    FullSpinner() = default;
    void showOnMain(const std::u16string& title, int progress, bool immediate, Block tapBlock,
                    double backgroundDelay, double reshowDelay);
    void hideOnMain(const std::u16string& title, bool all);
    void cancelPending();
    void present(const std::u16string& title);
    void dismiss();

    std::function<void()> delayedShowCancelBlock_;
    Block onTapBlock_;
    bool visible_ = false;
    std::u16string shownTitle_;
};

}  // namespace zendle
