/*
 * Keeps the state of a full-screen spinner: a locked set of requested titles, the title on screen,
 * the latest tap block and at most one pending delayed action. show and hide hop to the main queue
 * when called from another thread. showOnMain prefixes and records the title, then either presents
 * it or schedules a background step or a re-show. hideOnMain cancels the pending action, drops
 * titles, and then dismisses the overlay or switches its title. Every delayed action is stored
 * through one cancel block, so a new one replaces the old.
 */
#include "Zendle/Obj/FullSpinner.h"

#include <utility>

#include "Zendle/Utils/Queues.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Text.h"

namespace zendle {

// ---- TitleSet ----

void TitleSet::insert(const std::u16string& title) {
    std::lock_guard<std::mutex> lock(mutex_);
    titles_.insert(title);
}
void TitleSet::erase(const std::u16string& title) {
    std::lock_guard<std::mutex> lock(mutex_);
    titles_.erase(title);
}
void TitleSet::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    titles_.clear();
}
bool TitleSet::contains(const std::u16string& title) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return titles_.count(title) > 0;
}
bool TitleSet::empty() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return titles_.empty();
}
std::size_t TitleSet::size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return titles_.size();
}
std::optional<std::u16string> TitleSet::first() const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (titles_.empty()) return std::nullopt;
    return *titles_.begin();
}
std::vector<std::u16string> TitleSet::values() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return {titles_.begin(), titles_.end()};
}

// ---- FullSpinner ----

FullSpinner& FullSpinner::shared() {
    // Never freed, so queued blocks that capture this stay valid.
    static FullSpinner* spinner = new FullSpinner();  // lives for the whole process
    return *spinner;
}

void FullSpinner::show(const std::u16string& title, int progress, bool immediate, Block tapBlock,
                       double backgroundDelay, double reshowDelay) {
    if (dispatch::MainLoop::isMainThread()) {
        showOnMain(title, progress, immediate, std::move(tapBlock), backgroundDelay, reshowDelay);
        return;
    }
    dispatch::Queue::main()->async(
        [this, title, progress, immediate, tapBlock = std::move(tapBlock), backgroundDelay, reshowDelay] {
            showOnMain(title, progress, immediate, tapBlock, backgroundDelay, reshowDelay);
        },
        dispatch::QoS::userInitiated);
}

void FullSpinner::hide(const std::u16string& title, bool all) {
    if (dispatch::MainLoop::isMainThread()) {
        hideOnMain(title, all);
        return;
    }
    dispatch::Queue::main()->async([this, title, all] { hideOnMain(title, all); }, dispatch::QoS::userInitiated);
}

void FullSpinner::tap() {
    dismiss();
    // The block is copied before it runs, so a block that calls show and replaces onTapBlock_ does
    // not destroy itself while running.
    if (auto block = onTapBlock_) block();
}

void FullSpinner::cancelPending() {
    if (auto cancel = std::exchange(delayedShowCancelBlock_, nullptr)) cancel();
}

void FullSpinner::present(const std::u16string& title) {
    visible_ = true;
    shownTitle_ = title;
}

void FullSpinner::dismiss() { visible_ = false; }

void FullSpinner::showOnMain(const std::u16string& title, int progress, bool immediate, Block tapBlock,
                             double backgroundDelay, double reshowDelay) {
    std::u16string finalTitle = title;
    // "Syncing" at 40 becomes "40% - Syncing"; a progress of -1 or 101, or a title holding "%",
    // stays as is. The prefixed text enters titleSet, so hide must get that same text.
    if (progress >= 0 && progress <= 100 && title.find(u'%') == std::u16string::npos)
        finalTitle = fnd::u16(std::to_string(progress)) + u"% - " + title;
    titleSet.insert(finalTitle);
    onTapBlock_ = tapBlock;

    // A negative re-show delay without a background delay only presents the title, leaving any
    // pending action in place.
    if (reshowDelay != 0 && !immediate) {
        present(finalTitle);
        if (backgroundDelay > 0) {
            cancelPending();
            delayedShowCancelBlock_ = delay(backgroundDelay, dispatch::Queue::main(), [this] {
                delayedShowCancelBlock_ = nullptr;
                dismiss();
                if (auto block = onTapBlock_) block();
            });
        } else if (reshowDelay > 0) {
            cancelPending();
            delayedShowCancelBlock_ = delay(reshowDelay, dispatch::Queue::main(),
                                            [this, finalTitle, progress, tapBlock, backgroundDelay] {
                                                delayedShowCancelBlock_ = nullptr;
                                                // immediate true and a re-show delay of 0 take the
                                                // plain path, so this cannot schedule again, and the
                                                // prefixed title holds "%" so it is not prefixed
                                                // twice.
                                                showOnMain(finalTitle, progress, true, tapBlock, backgroundDelay, 0);
                                            });
        }
        return;
    }
    cancelPending();
    present(finalTitle);
}

void FullSpinner::hideOnMain(const std::u16string& title, bool all) {
    cancelPending();
    if (all)
        titleSet.clear();
    else
        titleSet.erase(title);
    auto next = titleSet.first();
    if (!next) {
        dismiss();
        return;
    }
    // Only a dropped title that was on screen switches the overlay, to the smallest remaining
    // title in set order.
    if (shownTitle_ == title) present(*next);
}

}  // namespace zendle
