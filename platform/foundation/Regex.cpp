// Regular expressions on ICU's RegexPattern / RegexMatcher over UTF-16 text.
#include "platform/foundation/Regex.h"

#include <climits>

#include <unicode/regex.h>
#include <unicode/unistr.h>
#include <unicode/utypes.h>

namespace fnd {

// Holds the pattern and options as given, the ICU pattern compiled once in make, and the capture
// group count cached there for numberOfCaptureGroups and replaceAll.
struct Regex::Impl {
    std::u16string pattern;
    unsigned options = 0;
    std::unique_ptr<icu::RegexPattern> compiled;  // shared read-only; a matcher per call
    std::size_t groupCount = 0;
};

namespace {

// Translates the option bits one at a time into ICU's flags; bits other than these seven are
// ignored.
uint32_t icuFlags(unsigned options) {
    uint32_t flags = 0;
    if (options & Regex::caseInsensitive) flags |= UREGEX_CASE_INSENSITIVE;
    if (options & Regex::allowCommentsAndWhitespace) flags |= UREGEX_COMMENTS;
    if (options & Regex::ignoreMetacharacters) flags |= UREGEX_LITERAL;
    if (options & Regex::dotMatchesLineSeparators) flags |= UREGEX_DOTALL;
    if (options & Regex::anchorsMatchLines) flags |= UREGEX_MULTILINE;
    if (options & Regex::useUnixLineSeparators) flags |= UREGEX_UNIX_LINES;
    if (options & Regex::useUnicodeWordBoundaries) flags |= UREGEX_UWORD;
    return flags;
}

// Runs the pattern over `range` of `text` (the whole text when absent) and hands each
// match to `f`, which returns false to stop. A range outside the text finds nothing.
template <typename F>
void forEachMatch(const icu::RegexPattern& pattern, std::u16string_view text, std::optional<Range> range, F f) {
    // ICU indexes text with int32_t, so a longer text gives no matches instead of overflowing the
    // casts below.
    if (text.size() > static_cast<std::size_t>(INT32_MAX)) return;
    const auto n = static_cast<Index>(text.size());
    const Range r = range.value_or(Range{0, n});
    // Written as length > n - location so the end is never computed out of range; with n = 10, {8,
    // 2} is accepted and {8, 3} rejected.
    if (r.location < 0 || r.length < 0 || r.location > n || r.length > n - r.location) return;

    // A read-only alias: no copy of the text.
    const icu::UnicodeString input(false, text.data() ? text.data() : u"", static_cast<int32_t>(n));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> m(pattern.matcher(input, status));
    if (U_FAILURE(status) || !m) return;
    // These two settings give matches() the bound rules its header states; region() below then
    // limits the search to r without shifting indexes, so every reported range is an offset into
    // the whole text.
    m->useAnchoringBounds(false);
    m->useTransparentBounds(false);
    m->region(r.location, r.end(), status);
    if (U_FAILURE(status)) return;

    const int32_t groups = m->groupCount();
    while (m->find(status) && U_SUCCESS(status)) {
        TextCheckingResult result;
        result.ranges.reserve(static_cast<std::size_t>(groups) + 1);
        for (int32_t g = 0; g <= groups; ++g) {
            const int32_t s = m->start(g, status);
            const int32_t e = m->end(g, status);
            // ICU reports a start of -1 for a group that took no part; resetting the status keeps
            // one failed group from ending the find loop.
            if (U_FAILURE(status) || s < 0) {
                status = U_ZERO_ERROR;
                result.ranges.push_back({NotFound, 0});
            } else {
                result.ranges.push_back({s, e - s});
            }
        }
        if (!f(result)) return;
    }
}

}  // namespace

Regex::Regex(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Regex::~Regex() = default;

std::shared_ptr<const Regex> Regex::make(std::u16string_view pattern, unsigned options, Error* error) {
    auto impl = std::make_unique<Impl>();
    impl->pattern = std::u16string(pattern);
    impl->options = options;

    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError{};
    // This UnicodeString copies the pattern, so the compiled pattern does not lean on
    // impl->pattern's buffer.
    const icu::UnicodeString source(impl->pattern.data(), static_cast<int32_t>(impl->pattern.size()));
    impl->compiled.reset(icu::RegexPattern::compile(source, icuFlags(options), parseError, status));
    // A failing status and a null result are treated alike; the error is built only when the
    // caller passed a slot for it.
    if (U_FAILURE(status) || !impl->compiled) {
        if (error) {
            const std::string text = u8(pattern);
            std::string reason = u_errorName(status);
            // The reason joins ICU's error name with the parse offset when ICU reports one, e.g.
            // "U_REGEX_RULE_SYNTAX at offset 3".
            if (parseError.offset >= 0) reason += " at offset " + std::to_string(parseError.offset);
            ValueDict info;
            info["NSInvalidValue"] = Value(text);
            info[Error::LocalizedDescriptionKey] = Value("The value \u201C" + text + "\u201D is invalid.");
            info[Error::LocalizedFailureReasonKey] = Value(reason);
            *error = Error("NSCocoaErrorDomain", 2048, std::move(info));
        }
        return nullptr;
    }
    // ICU's own matcher knows the group count; ask it once here.
    const icu::UnicodeString empty;
    // A matcher on empty text is enough to read the group count; if it cannot be made the count
    // stays 0, and replaceAll then finds no group for any $n with n above 0.
    std::unique_ptr<icu::RegexMatcher> probe(impl->compiled->matcher(empty, status));
    impl->groupCount = (U_SUCCESS(status) && probe) ? static_cast<std::size_t>(probe->groupCount()) : 0;
    return std::make_shared<const Regex>(std::move(impl));
}

const std::u16string& Regex::pattern() const { return impl_->pattern; }
unsigned Regex::options() const { return impl_->options; }
std::size_t Regex::numberOfCaptureGroups() const { return impl_->groupCount; }

std::vector<TextCheckingResult> Regex::matches(std::u16string_view text, std::optional<Range> range) const {
    std::vector<TextCheckingResult> out;
    forEachMatch(*impl_->compiled, text, range, [&](TextCheckingResult& r) {
        out.push_back(std::move(r));
        return true;
    });
    return out;
}

// The callback keeps the first match and stops, so the text after it is never searched.
std::optional<TextCheckingResult> Regex::firstMatch(std::u16string_view text, std::optional<Range> range) const {
    std::optional<TextCheckingResult> out;
    forEachMatch(*impl_->compiled, text, range, [&](TextCheckingResult& r) {
        out = std::move(r);
        return false;
    });
    return out;
}

// Counts matches without keeping their ranges.
std::size_t Regex::numberOfMatches(std::u16string_view text, std::optional<Range> range) const {
    std::size_t count = 0;
    forEachMatch(*impl_->compiled, text, range, [&](TextCheckingResult&) {
        ++count;
        return true;
    });
    return count;
}

std::u16string Regex::replaceAll(std::u16string_view text, std::u16string_view templ) const {
    // replaceAll always covers the whole text; the cached group count limits how many digits a $n
    // may take.
    const std::size_t groups = impl_->groupCount;
    std::u16string out;
    out.reserve(text.size());
    std::size_t last = 0;
    forEachMatch(*impl_->compiled, text, std::nullopt, [&](TextCheckingResult& m) {
        const Range whole = m.range(0);
        // Copies the text between the previous match's end and this one's start; e.g. pattern
        // (a)(b)? on "xay" with template "[$1$2]" gives "x[a]y", group 2 adding nothing.
        out.append(text.substr(last, static_cast<std::size_t>(whole.location) - last));
        // Template: "\x" is x taken literally; "$n" is group n, reading as many digits as
        // still name a group ("$12" with one group is group 1 then "2"); a group number
        // past the count, or a group that took no part, gives nothing; a "$" before no
        // digit is literal.
        for (std::size_t i = 0; i < templ.size(); ++i) {
            const char16_t c = templ[i];
            // A backslash as the template's last character has nothing to escape and falls through
            // to be copied as is.
            if (c == u'\\' && i + 1 < templ.size()) {
                out.push_back(templ[++i]);
            } else if (c == u'$' && i + 1 < templ.size() && templ[i + 1] >= u'0' && templ[i + 1] <= u'9') {
                std::size_t g = static_cast<std::size_t>(templ[++i] - u'0');
                while (i + 1 < templ.size() && templ[i + 1] >= u'0' && templ[i + 1] <= u'9') {
                    const std::size_t next = g * 10 + static_cast<std::size_t>(templ[i + 1] - u'0');
                    // Digits are taken greedily only while the number still names a group: with 12
                    // groups "$123" is group 12 followed by "3".
                    if (next > groups) break;
                    g = next;
                    ++i;
                }
                const Range gr = m.range(g);
                // g can still exceed the count when its first digit alone does, e.g. "$5" with two
                // groups; range() then gives NotFound as well and nothing is appended.
                if (g <= groups && gr.location != NotFound) {
                    out.append(text.substr(static_cast<std::size_t>(gr.location), static_cast<std::size_t>(gr.length)));
                }
            } else {
                out.push_back(c);
            }
        }
        last = static_cast<std::size_t>(whole.end());
        return true;
    });
    // Appends the tail after the last match; with no match this copies the whole text.
    out.append(text.substr(last));
    return out;
}

}  // namespace fnd
