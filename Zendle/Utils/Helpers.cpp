/*
 * Implements the helpers of Helpers.h: tests of whether a note's text is a to-do list and whether
 * its lines are all marked, small text conversions, JSON wrappers, the test-build flag, URL
 * opening and link counting. The test-build answer is read from the environment and kept in an
 * atomic until it is reset. URLs go through a replaceable opener held under a mutex; with none
 * set, the desktop handler is spawned and reaped on a detached thread. detectLinks runs four
 * patterns built once on first use and counts their finds without overlap.
 */
#include "Zendle/Utils/Helpers.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/CloudKeyValueStore.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Regex.h"
#include "platform/foundation/Text.h"
#include "Zendle/Utils/Report.h"
#include "Zendle/Utils/String+.h"

// The spawned handler inherits the process's current environment through this POSIX variable.
extern char** environ;

namespace zendle {

// ---------------------------------------------------------------------------------------
// To-do tests

bool isTodoLineMarked(std::u16string_view line) {
    // A marker must open the line itself; leading spaces are not skipped, so an indented marked
    // line counts as unmarked.
    return fnd::hasPrefix(line, todoCheckedMarker) || fnd::hasPrefix(line, todoCheckedAltMarker) ||
           fnd::hasPrefix(line, todoCrossedMarker);
}

bool isTodos(std::u16string_view text) {
    const std::u16string t = trimmed(text, false, false, false, false, /*removeSpecialChars=*/true);
    if (t.empty()) return false;
    // Only the first line may be a "# " title, and it is skipped in the test below.
    const bool hasTitle = fnd::hasPrefix(t, u"# ");
    const auto lines = fnd::splitNewlines(t);
    bool tested = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto& line = lines[i];
        if (line.empty()) continue;
        if (i == 0 && hasTitle) continue;
        if (!fnd::hasPrefix(line, todoLinePrefix)) return false;
        tested = true;
    }
    // tested stays false when only a title and blank lines remain, so such a text is not a list.
    return tested;
}

// The crossed marker counts anywhere in the text, not only at a line start.
bool isTodoIncludeCrossed(std::u16string_view text) { return fnd::contains(text, todoCrossedMarker); }

std::pair<bool, int> isTodoAllMarked(std::u16string_view text) {
    const std::u16string t = trimmed(text);
    if (t.empty()) return {false, 0};
    const auto lines = fnd::splitNewlines(t);
    // The count includes blank lines: three lines with a blank one in the middle answer a count of
    // 3.
    const int count = static_cast<int>(lines.size());
    for (const auto& line : lines) {
        // Blank and whitespace-only lines are skipped, so they never stop a text from counting as
        // all marked.
        if (line.empty() || trimmed(line).empty()) continue;
        if (!isTodoLineMarked(line)) return {false, count};
    }
    return {true, count};
}

// ---------------------------------------------------------------------------------------
// Text helpers

std::optional<std::int64_t> numBeforeSpace(std::u16string_view text) {
    // Only the part before the first space is parsed, or the whole text when there is no space:
    // "12 apples" parses "12".
    std::u16string_view part = text.substr(0, std::min(text.find(u' '), text.size()));
    bool negative = false;
    if (!part.empty() && (part[0] == u'+' || part[0] == u'-')) {
        negative = part[0] == u'-';
        part.remove_prefix(1);
    }
    // A lone sign or a text starting with a space answers none.
    if (part.empty()) return std::nullopt;
    // Accumulate as a negative number so that the minimum value fits.
    std::int64_t value = 0;
    constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
    for (char16_t c : part) {
        if (c < u'0' || c > u'9') return std::nullopt;
        const int digit = c - u'0';
        // Refuses a digit that would take value * 10 - digit below the minimum; (lowest + digit) /
        // 10 rounds toward zero, giving the smallest value that still fits. "-9223372036854775808"
        // reaches the minimum exactly and is kept.
        if (value < (lowest + digit) / 10) return std::nullopt;
        value = value * 10 - digit;
    }
    if (!negative) {
        // The minimum has no positive counterpart, so "9223372036854775808" answers none.
        if (value == lowest) return std::nullopt;
        value = -value;
    }
    return value;
}

std::u16string wordToVertical(std::u16string_view word) {
    if (word.empty()) {
        er("Shouldn't have empty word");
        return std::u16string(word);
    }
    // Each grapheme goes on its own line: "ab" becomes a, a newline, b.
    return fnd::join(fnd::graphemes(word), u"\n");
}

bool isWordSeparator(const std::optional<std::u16string>& text) {
    if (!text) return false;
    // Only these exact one-character texts count; none answers false.
    return *text == u" " || *text == u"," || *text == u"." || *text == u";" || *text == u"\n";
}

std::u16string joinNums(std::u16string_view separator, const std::vector<std::int64_t>& numbers) {
    std::u16string out;
    for (auto n : numbers) {
        // The separator goes before every number, the first included: ", " with 1 and 2 gives ",
        // 1, 2".
        out += separator;
        out += fnd::u16(std::to_string(n));
    }
    return out;
}

std::u16string sanitizeInput(std::u16string_view text) {
    std::u16string out(text);
    // "1,000_000" becomes "1000000".
    std::erase(out, u'_');
    std::erase(out, u',');
    return out;
}

std::u16string nilToEmpty(const std::optional<std::u16string>& text) { return text.value_or(std::u16string()); }

// 180 degrees gives pi.
double degreesToRadians(double degrees) { return degrees * M_PI / 180.0; }

std::u16string scrambleText(std::u16string_view text) {
    // The largest code, 127 plus the addend, must stay below 256.
    static_assert(127 + kScrambleAddend < 256, "scrambled codes must stay below 256");
    std::u16string out;
    for (const auto& ch : fnd::graphemes(text)) {
        char16_t code = 0;
        // A CRLF grapheme becomes one newline code, a one-unit ASCII grapheme keeps its code, and
        // any other grapheme counts as 0 before the addend, so each grapheme gives exactly one
        // unit.
        if (ch == u"\r\n") code = u'\n';
        else if (ch.size() == 1 && ch[0] < 0x80) code = ch[0];
        out.push_back(static_cast<char16_t>(code + kScrambleAddend));
    }
    return out;
}

// ---------------------------------------------------------------------------------------
// JSON

std::optional<std::string> toJsonString(std::string_view bytes) {
    // The bytes come back unchanged as text only when they are valid UTF-8.
    if (!fnd::isValidUtf8(bytes)) return std::nullopt;
    return std::string(bytes);
}

std::optional<fnd::ValueDict> toJsonObj(std::string_view bytes) { return fnd::jsonObject(bytes); }

std::optional<std::string> toJsonData(const std::optional<fnd::ValueDict>& dict) {
    if (!dict) return std::nullopt;
    return fnd::jsonData(*dict);
}

// ---------------------------------------------------------------------------------------
// Environment and platform

namespace {
// -1: not decided yet; 0 / 1: the kept answer.
std::atomic<int> gTestBuild{-1};
}  // namespace

bool isTestFlightOrSimulator() {
    const int kept = gTestBuild.load();
    // A kept answer is returned without reading the environment again.
    if (kept >= 0) return kept == 1;
    const char* value = std::getenv("ZENDLE_TEST_BUILD");
    // An unset variable answers false without being kept, so later calls read the environment
    // again; only a set variable fixes the answer.
    if (!value) return false;
    // Only the exact value "1" means a test build.
    const bool answer = std::strcmp(value, "1") == 0;
    gTestBuild.store(answer ? 1 : 0);
    return answer;
}

void resetIsTestFlightOrSimulatorCache() { gTestBuild.store(-1); }

namespace {

// Starts the desktop's URL handler with the URL as its only argument (no shell involved)
// and reaps it in the background.
void launchWithDesktopHandler(const fnd::URL& url) {
    std::string program = "xdg-open";
    std::string arg = url.absoluteString();
    // argv needs mutable char pointers, which the two local strings supply for as long as the
    // spawn call runs.
    char* argv[] = {program.data(), arg.data(), nullptr};
    pid_t pid = 0;
    // posix_spawnp searches PATH for the program and returns an error number instead of setting
    // errno, hence strerror(rc).
    const int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) {
        er("openUrl could not start xdg-open: " + std::string(std::strerror(rc)));
        return;
    }
    std::thread([pid] {
        int status = 0;
        // Waiting on a detached thread reaps the child so it does not stay a zombie; the wait is
        // retried when a signal interrupts it.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

std::mutex gOpenerMutex;
UrlOpener gOpener;  // empty: the desktop handler

UrlOpener currentOpener() {
    std::lock_guard lock(gOpenerMutex);
    // The opener is copied under the lock and called after the lock is released, so an opener that
    // calls setUrlOpener does not block on the mutex.
    return gOpener ? gOpener : UrlOpener(launchWithDesktopHandler);
}

}  // namespace

UrlOpener setUrlOpener(UrlOpener opener) {
    std::lock_guard lock(gOpenerMutex);
    // Hands back the previous opener; passing an empty one brings back the desktop handler.
    std::swap(gOpener, opener);
    return opener;
}

bool openUrl(const std::optional<fnd::URL>& url) {
    // A URL with no scheme is refused before any opener runs.
    if (!url || url->scheme().empty()) return false;
    // The opener runs on the main thread, directly when already there and otherwise posted
    // asynchronously; true means only that it was handed over.
    if (dispatch::isMainThread()) {
        currentOpener()(*url);
    } else {
        dispatch::Queue::main()->async([u = *url] { currentOpener()(u); }, dispatch::QoS::userInitiated);
    }
    return true;
}

bool openUrl(std::string_view text) { return openUrl(fnd::URL::parse(text)); }

namespace {

struct Detectors {
    std::shared_ptr<const fnd::Regex> link, email, phone, address;
    // ok is false when any of the four patterns failed to build, and detectLinks then answers 0.
    bool ok() const { return link && email && phone && address; }
};

const Detectors& detectors() {
    // Built once on first use; C++ runs a function-local static initializer only once, even when
    // first calls race.
    static const Detectors d = [] {
        Detectors out;
        // Scheme URLs, "www." hosts and bare host names with a common top-level domain;
        // trailing sentence punctuation is not part of the link.
        out.link = fnd::Regex::make(
            u"(?<![\\w@.])(?:[a-zA-Z][a-zA-Z0-9+.-]*://[^\\s<>\"]*[^\\s<>\".,;:!?)\\]'}]"
            u"|www\\.[^\\s<>\"]*[^\\s<>\".,;:!?)\\]'}]"
            u"|(?:[a-zA-Z0-9-]+\\.)+(?:com|org|net|edu|gov|io|co|info|biz|app|dev|me|uk|de|cn|jp|fr|ru|us|ca|au|tv)"
            u"(?![\\w-])(?:/[^\\s<>\"]*[^\\s<>\".,;:!?)\\]'}])?)");
        out.email = fnd::Regex::make(u"(?<![\\w.%+-])[A-Za-z0-9._%+-]+@[A-Za-z0-9-]+(?:\\.[A-Za-z0-9-]+)*\\.[A-Za-z]{2,}");
        // Digit groups with optional country code and area code in parentheses; the digit
        // count is checked afterwards.
        out.phone = fnd::Regex::make(
            u"(?<![\\w+\\-./])(?:\\+\\d{1,3}[ .-]?)?(?:\\(\\d{1,4}\\)[ .-]?)?\\d{2,5}(?:[ .-]?\\d{2,5}){1,4}(?![\\w\\-/])");
        out.address = fnd::Regex::make(
            u"\\b\\d{1,5}[ ]+(?:[A-Z][A-Za-z'-]*[ ]+){1,4}"
            u"(?:Street|St|Avenue|Ave|Road|Rd|Boulevard|Blvd|Lane|Ln|Drive|Dr|Court|Ct|Place|Pl|Way|Terrace|Square|Sq)\\b");
        return out;
    }();
    return d;
}

bool looksLikeDate(std::u16string_view s) {
    // The whole text must match: a four-digit group before two short groups, or two short groups
    // before two to four digits, joined by dash, dot or slash.
    static const auto date = fnd::Regex::make(u"^\\d{4}[-./]\\d{1,2}[-./]\\d{1,2}$|^\\d{1,2}[-./]\\d{1,2}[-./]\\d{2,4}$");
    return date && date->firstMatch(s).has_value();
}

}  // namespace

int detectLinks(std::u16string_view text) {
    const Detectors& d = detectors();
    if (!d.ok()) return 0;
    std::vector<fnd::Range> found;
    auto collect = [&](const fnd::Regex& regex, auto&& accept) {
        for (const auto& m : regex.matches(text)) {
            const fnd::Range r = m.range();
            // Match ranges are UTF-16 offsets into the text, so substr takes them directly for the
            // accept test.
            if (accept(text.substr(static_cast<std::size_t>(r.location), static_cast<std::size_t>(r.length))))
                found.push_back(r);
        }
    };
    auto any = [](std::u16string_view) { return true; };
    collect(*d.link, any);
    collect(*d.email, any);
    collect(*d.address, any);
    collect(*d.phone, [](std::u16string_view s) {
        const auto digits = std::count_if(s.begin(), s.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
        // The phone pattern is loose, so a find counts only with 7 to 15 digits and when it is not
        // shaped like a date.
        return digits >= 7 && digits <= 15 && !looksLikeDate(s);
    });
    // Overlapping finds count once: the earliest, and among those the longest, wins.
    std::sort(found.begin(), found.end(), [](const fnd::Range& a, const fnd::Range& b) {
        // Equal starts put the longer range first, so it is the one kept.
        return a.location != b.location ? a.location < b.location : a.length > b.length;
    });
    int count = 0;
    fnd::Index end = 0;
    for (const auto& r : found) {
        // Finds at (0,10), (0,4), (5,3) and (12,2) keep (0,10) and (12,2); the two inside the
        // first are skipped, answering 2.
        if (r.location < end) continue;
        ++count;
        end = r.end();
    }
    return count;
}

// Asks the shared cloud key-value store to synchronize.
void syncKeyValueStore() { fnd::CloudKeyValueStore::shared()->synchronize(); }

// The desktop application has no alternate icons, so it always shows its primary one.
void resetAppIcon() {}

}  // namespace zendle
