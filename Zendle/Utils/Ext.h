// General extensions: readable error texts, regex matches over a whole text, small list
// operations, the ordered difference and merge of two sorted record lists, clamping, UUID
// and random helpers, and the task helpers (sleep in seconds, retrying an operation).
//
// Everything here works on values and may run on any thread; the in-place list operations
// change only the caller's own list. Misuse is reported through `er` where noted, otherwise
// answered with a fallback (none, false, the empty text, the unchanged list).
#pragma once

#include <algorithm>
#include <any>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/dispatch/Task.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Identifiers.h"
#include "platform/foundation/Regex.h"
#include "platform/foundation/Text.h"
#include "Zendle/Utils/Report.h"

namespace zendle {

// ---------------------------------------------------------------------------------------
// Errors

// The readable text of an error: its localized description, or "Error:" failure
// " Reason:" reason (or the failure alone), taken from the user info and else from the
// domain's registered user-info provider. In a test build (isTestFlightOrSimulator()) the
// text is preceded by "Domain: <domain> Code: <code> "; with no description at all the
// result is that prefix alone, in every build.
std::string desc(const fnd::Error& error);

// ---------------------------------------------------------------------------------------
// Regular expressions over a whole text (its full UTF-16 range, no matching options)

std::vector<fnd::TextCheckingResult> matches(const fnd::Regex& regex, std::u16string_view text);
std::optional<fnd::TextCheckingResult> firstMatch(const fnd::Regex& regex, std::u16string_view text);
// The text of capture group n of a match in `text`: none when the group's range is empty
// (a group that took no part has none), else substring(text, range), which may be none.
std::optional<std::u16string> group(const fnd::TextCheckingResult& match, int n, std::u16string_view text);

// ---------------------------------------------------------------------------------------
// Collections

namespace detail {
template <class C>
concept TextLike = std::is_convertible_v<const C&, std::u16string_view> ||
                   std::is_convertible_v<const C&, std::string_view>;
}  // namespace detail

// True when the collection is not empty. Texts are excluded on purpose: a text's hasVal
// (String+.h) looks at its trimmed form.
template <class C>
    requires(!detail::TextLike<C>) && requires(const C& c) { { c.empty() } -> std::convertible_to<bool>; }
bool hasVal(const C& c) {
    return !c.empty();
}

// The element at `index` when 0 <= index < size, else none.
template <class C>
auto safeAt(const C& c, std::ptrdiff_t index) -> std::optional<std::decay_t<decltype(*std::begin(c))>> {
    if (index < 0 || static_cast<std::size_t>(index) >= std::size(c)) return std::nullopt;
    auto it = std::begin(c);
    std::advance(it, index);
    return *it;
}

namespace detail {
template <class T>
decltype(auto) idOf(const T& e) {
    if constexpr (requires { e.id(); }) return e.id();
    else if constexpr (requires { e->id(); }) return e->id();
    else if constexpr (requires { e->id; }) return (e->id);
    else return (e.id);
}
}  // namespace detail

// The first element whose `id` equals `ident`, else none. Elements expose `id` as a data
// member or a member function (or are pointers to such).
template <class C, class Id>
auto id(const C& c, const Id& ident) -> std::optional<std::decay_t<decltype(*std::begin(c))>> {
    for (const auto& e : c)
        if (detail::idOf(e) == ident) return e;
    return std::nullopt;
}

template <class T, class U>
void add(std::vector<T>& v, U&& element) {
    v.push_back(std::forward<U>(element));
}

// Removes and returns the element at `index` when 0 <= index < count; else none, no change.
template <class T>
std::optional<T> tryRemove(std::vector<T>& v, std::ptrdiff_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= v.size()) return std::nullopt;
    T out = std::move(v[static_cast<std::size_t>(index)]);
    v.erase(v.begin() + index);
    return out;
}

// Removes the first element equal to `value`; tells whether one was removed. For a list of
// values of one type, equality must be defined between the element and the value type.
template <class T, class U>
    requires(!std::same_as<T, std::any>) && std::equality_comparable_with<const T&, const U&>
bool remove(std::vector<T>& v, const U& value) {
    auto it = std::find_if(v.begin(), v.end(), [&](const T& e) { return e == value; });
    if (it == v.end()) return false;
    v.erase(it);
    return true;
}

// For a list of mixed values: each element that holds a U is compared with `value`, the
// first equal one is removed; elements of other types never match.
template <class U>
    requires std::equality_comparable<U>
bool remove(std::vector<std::any>& v, const U& value) {
    for (auto it = v.begin(); it != v.end(); ++it) {
        if (const U* held = std::any_cast<U>(&*it); held && *held == value) {
            v.erase(it);
            return true;
        }
    }
    return false;
}

// Removes one element for each value in turn; true when any removal happened.
template <class T, class U>
    requires requires(std::vector<T>& v, const U& u) { { zendle::remove(v, u) } -> std::same_as<bool>; }
bool remove(std::vector<T>& v, const std::vector<U>& values) {
    bool any = false;
    for (const auto& value : values) any = zendle::remove(v, value) || any;
    return any;
}

// Consecutive slices of `size` elements, the last one shorter. An empty list gives no
// slice; so does a size below 1.
template <class T>
std::vector<std::vector<T>> chunked(const std::vector<T>& v, std::ptrdiff_t size) {
    std::vector<std::vector<T>> out;
    if (size < 1) return out;
    const auto n = static_cast<std::size_t>(size);
    for (std::size_t i = 0; i < v.size(); i += n)
        out.emplace_back(v.begin() + static_cast<std::ptrdiff_t>(i),
                         v.begin() + static_cast<std::ptrdiff_t>(std::min(v.size(), i + n)));
    return out;
}

// The elements at from, from + interval, ... up to but not including `to`. Indices outside
// the list are skipped and an interval below 1 gives no element.
template <class T>
std::vector<T> subarray(const std::vector<T>& v, std::ptrdiff_t from, std::ptrdiff_t to, std::ptrdiff_t interval) {
    std::vector<T> out;
    if (interval < 1) return out;
    const auto count = static_cast<std::ptrdiff_t>(v.size());
    if (from < 0) from += ((-from + interval - 1) / interval) * interval;  // first index >= 0 on the stride
    for (std::ptrdiff_t i = from; i < to && i < count; i += interval) out.push_back(v[static_cast<std::size_t>(i)]);
    return out;
}

// Exchanges two elements in place when both indices lie in the list and differ. An index
// outside the list (negative or at/after the count) is reported and changes nothing.
template <class T>
void swap(std::vector<T>& v, std::ptrdiff_t idx1, std::ptrdiff_t idx2) {
    const auto count = static_cast<std::ptrdiff_t>(v.size());
    if (idx1 < 0 || idx2 < 0 || idx1 >= count || idx2 >= count) {
        er("swap outOfBount");
        return;
    }
    if (idx1 == idx2) return;
    using std::swap;
    swap(v[static_cast<std::size_t>(idx1)], v[static_cast<std::size_t>(idx2)]);
}

// A closed range of values, lower...upper.
template <class T>
struct ClosedRange {
    T lower;
    T upper;
};

// min(max(value, low), high): with low above high the answer is high. (Unlike std::clamp
// this is defined for every pair of bounds; qualify the call for std class types.)
template <class T>
T clamp(const T& value, const T& low, const T& high) {
    return std::min(std::max(value, low), high);
}
template <class T>
T clamp(const T& value, const ClosedRange<T>& range) {
    return clamp(value, range.lower, range.upper);
}

// An insertion-ordered set: members are unique by ==, kept in the order they were put in.
// Lookups are linear; meant for small sets.
template <class T>
class OrderedSet {
public:
    OrderedSet() = default;
    OrderedSet(std::initializer_list<T> items) {
        for (const auto& item : items) append(item);
    }

    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    const T& operator[](std::size_t i) const { return items_[i]; }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }
    const std::vector<T>& elements() const { return items_; }

    std::optional<std::size_t> indexOf(const T& item) const {
        auto it = std::find(items_.begin(), items_.end(), item);
        if (it == items_.end()) return std::nullopt;
        return static_cast<std::size_t>(it - items_.begin());
    }
    bool contains(const T& item) const { return indexOf(item).has_value(); }

    // Appends when not a member; returns (inserted, index of the member).
    std::pair<bool, std::size_t> append(T item) {
        if (auto i = indexOf(item)) return {false, *i};
        items_.push_back(std::move(item));
        return {true, items_.size() - 1};
    }

    // Replaces an equal member (returning it and its index), or inserts the element at
    // `at` (clamped to the size) and returns none with the new index.
    std::pair<std::optional<T>, std::size_t> upsert(T item, std::size_t at) {
        if (auto i = indexOf(item)) {
            std::optional<T> old = std::move(items_[*i]);
            items_[*i] = std::move(item);
            return {std::move(old), *i};
        }
        at = std::min(at, items_.size());
        items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
        return {std::nullopt, at};
    }

    bool remove(const T& item) {
        auto i = indexOf(item);
        if (!i) return false;
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(*i));
        return true;
    }

private:
    std::vector<T> items_;
};

// ---------------------------------------------------------------------------------------
// Ordered records: two lists sorted by date and, among equal dates, by identifier (text
// order), ascending or descending. Records are seen only through the three functions.

template <class T>
struct OrderedDiff {
    std::vector<T> uniqueItemsFromSelf;
    std::vector<T> uniqueItemsFromOther;
    std::vector<std::pair<T, T>> conflictingItems;  // (element of self, element of other)
};

template <class T>
using IdValueFn = std::function<std::string(const T&)>;
template <class T>
using IntValueFn = std::function<std::int64_t(const T&)>;

// The merge walk of two sorted lists. Identifiers are matched only when the two elements
// meet at the same step: a record whose date differs between the lists is matched when
// nothing lies between its two places, and otherwise ends in BOTH unique lists. Callers
// that act on the unique lists must treat an identifier found in both as the same record.
template <class T>
OrderedDiff<T> orderedDiff(const std::vector<T>& self, const std::vector<T>& other, const IdValueFn<T>& idValue,
                           const IntValueFn<T>& dateValue, bool isAscending, const IntValueFn<T>& updateValue) {
    OrderedDiff<T> diff;
    if (self.empty()) {
        diff.uniqueItemsFromOther = other;
        return diff;
    }
    if (other.empty()) {
        diff.uniqueItemsFromSelf = self;
        return diff;
    }
    std::size_t i = 0, j = 0;
    while (i < self.size() && j < other.size()) {
        const T& a = self[i];
        const T& b = other[j];
        const std::string aId = idValue(a), bId = idValue(b);
        if (aId == bId) {
            if (updateValue(a) != updateValue(b)) diff.conflictingItems.emplace_back(a, b);
            ++i;
            ++j;
            continue;
        }
        const auto aDate = dateValue(a), bDate = dateValue(b);
        bool takeA;
        if (aDate != bDate) takeA = isAscending ? bDate > aDate : bDate < aDate;
        else takeA = isAscending ? !(bId < aId) : bId < aId;
        if (takeA) {
            diff.uniqueItemsFromSelf.push_back(a);
            ++i;
        } else {
            diff.uniqueItemsFromOther.push_back(b);
            ++j;
        }
    }
    diff.uniqueItemsFromSelf.insert(diff.uniqueItemsFromSelf.end(), self.begin() + static_cast<std::ptrdiff_t>(i),
                                    self.end());
    diff.uniqueItemsFromOther.insert(diff.uniqueItemsFromOther.end(), other.begin() + static_cast<std::ptrdiff_t>(j),
                                     other.end());
    return diff;
}

// Merges the sorted list `other` into `self` in place: a record met with the same
// identifier is replaced when the other's update value is greater (an equal or older one
// is dropped); other records are inserted at their sorted place, the rest appended.
// A record whose date differs between the lists may not meet its twin in the walk; instead
// of inserting it a second time, the newer version is kept once (the older one removed)
// and an equal or older incoming version is dropped, so identifiers stay unique.
template <class T>
void orderedUpsert(std::vector<T>& self, const std::vector<T>& other, const IdValueFn<T>& idValue,
                   const IntValueFn<T>& dateValue, bool isAscending, const IntValueFn<T>& updateValue) {
    if (self.empty()) {
        self = other;
        return;
    }
    if (other.empty()) return;

    std::unordered_set<std::string> ids;
    for (const auto& e : self) ids.insert(idValue(e));

    // Puts b at `pos` unless its identifier is already in self elsewhere; then the newer
    // version wins and sits at `pos`. Returns where the element that was at `pos` is now.
    auto place = [&](std::size_t pos, const T& b) -> std::size_t {
        const std::string bId = idValue(b);
        if (!ids.count(bId)) {
            self.insert(self.begin() + static_cast<std::ptrdiff_t>(pos), b);
            ids.insert(bId);
            return pos + 1;
        }
        auto it = std::find_if(self.begin(), self.end(), [&](const T& e) { return idValue(e) == bId; });
        const auto k = static_cast<std::size_t>(it - self.begin());
        if (!(updateValue(*it) < updateValue(b))) return pos;  // ours is as new or newer: drop b
        self.erase(it);
        if (k < pos) --pos;
        self.insert(self.begin() + static_cast<std::ptrdiff_t>(pos), b);
        return pos + 1;
    };

    std::size_t i = 0, j = 0;
    while (i < self.size() && j < other.size()) {
        const T& b = other[j];
        const std::string aId = idValue(self[i]), bId = idValue(b);
        if (aId == bId) {
            if (updateValue(self[i]) < updateValue(b)) self[i] = b;
            ++j;
            ++i;
            continue;
        }
        const auto aDate = dateValue(self[i]), bDate = dateValue(b);
        bool insertB;
        if (aDate != bDate) insertB = isAscending ? bDate < aDate : bDate > aDate;
        else insertB = isAscending ? bId < aId : bId > aId;
        if (insertB) {
            // a stays the element compared with the next b.
            i = place(i, b);
            ++j;
        } else {
            ++i;
        }
    }
    for (; j < other.size(); ++j) place(self.size(), other[j]);
}

// ---------------------------------------------------------------------------------------
// UUIDs

fnd::UUID emptyUUID();                 // the all-zero UUID: a missing identifier
fnd::UUID newUUID();                   // a fresh random UUID
bool hasVal(const fnd::UUID& uuid);    // text form differs from the all-zero UUID's
std::string s(const fnd::UUID& uuid);  // the standard text form

// ---------------------------------------------------------------------------------------
// Random values

// The 62 characters random texts draw from, in this order.
inline constexpr std::string_view kRandomAlphabet =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// len characters, each drawn uniformly from kRandomAlphabet; empty for len <= 0.
std::string randomStringWithLength(std::ptrdiff_t len);
std::string uid(std::ptrdiff_t len);
std::string suid(std::ptrdiff_t len);
// A uniformly random number below 10^len (len 1 to 9; len above 9 counts as 9). For len
// below 1 reports "Expect len > 0" and answers a value of the full unsigned 32-bit range.
std::uint32_t unum(int len);

// ---------------------------------------------------------------------------------------
// Tasks

// Suspends the calling task for `secs` seconds on the clock (a nanosecond sleep, fractions
// of a nanosecond dropped; a negative or non-finite count sleeps 0). Throws
// dispatch::CancellationError when the task is or gets cancelled.
void taskSleep(double secs);

// Starts a task that runs `operation` (a callable returning a value or throwing) with
// retries: up to maxRetryCount failures are dropped, each followed by a sleep of
// retryDelay seconds (a cancellation during the sleep ends the task with the cancellation
// error); then the task checks for cancellation and runs the operation one last time,
// whose value or error ends the task. The operation runs at most maxRetryCount + 1 times.
template <class F>
auto taskRetrying(dispatch::TaskPriority priority, int maxRetryCount, double retryDelay, F operation)
    -> dispatch::TaskOf<std::invoke_result_t<F&>> {
    return dispatch::Task::start(
        [maxRetryCount, retryDelay, op = std::move(operation)]() mutable -> std::invoke_result_t<F&> {
            for (int attempt = 0; attempt < maxRetryCount; ++attempt) {
                try {
                    return op();
                } catch (...) {
                    // The error of a failed attempt is dropped.
                }
                taskSleep(retryDelay);
            }
            dispatch::Task::checkCancellation();
            return op();
        },
        priority);
}

}  // namespace zendle
