/*
 * Implements the non-template helpers declared in Ext.h: the readable error text, whole-text regex
 * calls, UUID helpers, random texts and numbers, and the seconds-based task sleep. desc builds its
 * text through one describe routine, fed first from the error's own user info and then from the
 * domain's registered provider. The random helpers all draw through fnd::randomBelow so each value
 * is uniform over its range.
 */
#include "Zendle/Utils/Ext.h"

#include <cmath>
#include <limits>

#include "Zendle/Utils/Helpers.h"
#include "Zendle/Utils/Report.h"
#include "Zendle/Utils/String+.h"

namespace zendle {

namespace {

using Lookup = std::function<std::optional<std::string>(const std::string& key)>;

// The description from one source of user-info values: the localized description, else
// the failure text with its reason when there is one.
std::optional<std::string> describe(const Lookup& lookup) {
    // A description wins outright; the failure keys are read only when there is none.
    if (auto description = lookup(fnd::Error::LocalizedDescriptionKey)) return description;
    if (auto failure = lookup(fnd::Error::LocalizedFailureKey)) {
        if (auto reason = lookup(fnd::Error::LocalizedFailureReasonKey))
            return "Error:" + *failure + " Reason:" + *reason;
        return failure;
    }
    return std::nullopt;
}

}  // namespace

std::string desc(const fnd::Error& error) {
    const std::string prefix = "Domain: " + error.domain() + " Code: " + std::to_string(error.code()) + " ";

    // Only text values count: a key holding a value of another kind is treated as absent, so the
    // next key is tried.
    std::optional<std::string> description = describe([&](const std::string& key) -> std::optional<std::string> {
        auto it = error.userInfo().find(key);
        if (it == error.userInfo().end()) return std::nullopt;
        if (const std::string* text = it->second.asText()) return *text;
        return std::nullopt;
    });
    if (!description) {
        // The domain's provider is asked only when the user info gave nothing, and its answers are
        // used as they come.
        if (auto provider = fnd::Error::userInfoProvider(error.domain())) {
            description = describe([&](const std::string& key) { return provider(error, key); });
        }
    }
    if (!description) return prefix;
    // The domain and code prefix is shown only in test builds; other builds get the bare
    // description.
    return isTestFlightOrSimulator() ? prefix + *description : *description;
}

std::vector<fnd::TextCheckingResult> matches(const fnd::Regex& regex, std::u16string_view text) {
    // The range spans the whole UTF-16 length of the text.
    return regex.matches(text, fnd::Range{0, static_cast<fnd::Index>(text.size())});
}

std::optional<fnd::TextCheckingResult> firstMatch(const fnd::Regex& regex, std::u16string_view text) {
    return regex.firstMatch(text, fnd::Range{0, static_cast<fnd::Index>(text.size())});
}

std::optional<std::u16string> group(const fnd::TextCheckingResult& match, int n, std::u16string_view text) {
    // A negative group number is refused here because range takes an unsigned index.
    if (n < 0) return std::nullopt;
    const fnd::Range r = match.range(static_cast<std::size_t>(n));
    if (r.length < 1) return std::nullopt;
    return substring(text, r);
}

fnd::UUID emptyUUID() { return fnd::UUID::zero(); }

fnd::UUID newUUID() { return fnd::UUID::random(); }

// Two UUIDs are compared by their text forms, so only the all-zero UUID counts as having no value.
bool hasVal(const fnd::UUID& uuid) { return uuid.uuidString() != fnd::UUID::zero().uuidString(); }

std::string s(const fnd::UUID& uuid) { return uuid.uuidString(); }

std::string randomStringWithLength(std::ptrdiff_t len) {
    std::string out;
    if (len <= 0) return out;
    out.reserve(static_cast<std::size_t>(len));
    for (std::ptrdiff_t i = 0; i < len; ++i)
        out.push_back(kRandomAlphabet[fnd::randomBelow(static_cast<std::uint32_t>(kRandomAlphabet.size()))]);
    return out;
}

std::string uid(std::ptrdiff_t len) { return randomStringWithLength(len); }

std::string suid(std::ptrdiff_t len) { return randomStringWithLength(len); }

std::uint32_t unum(int len) {
    if (len < 1) {
        er("Expect len > 0");
        // The fallback spans the full unsigned 32-bit range, not a power of ten.
        return fnd::random32();
    }
    std::uint32_t bound = 1;
    // len 3 gives bound 1000 and an answer from 0 to 999; any len above 9 stops at 10^9, the
    // largest power of ten below 2^32.
    for (int i = 0; i < std::min(len, 9); ++i) bound *= 10;
    return fnd::randomBelow(bound);
}

void taskSleep(double secs) {
    // 1.5 seconds becomes 1.5e9 nanoseconds; NaN, infinities, zero and negatives become 0.
    double ns = std::isfinite(secs) && secs > 0 ? secs * 1e9 : 0;
    constexpr auto maxNs = std::numeric_limits<std::uint64_t>::max();
    // Clamping before the cast matters because converting a double at or above 2^64 to an unsigned
    // 64-bit integer is undefined.
    dispatch::Task::sleepNanoseconds(ns >= static_cast<double>(maxNs) ? maxNs : static_cast<std::uint64_t>(ns));
}

}  // namespace zendle
