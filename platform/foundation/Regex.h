// Regular expressions with ICU's syntax and match rules, over UTF-16 text.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/Text.h"

namespace fnd {

// One match: range(0) is the whole match, range(n) capture group n; a group that took no
// part has {NotFound, 0}.
struct TextCheckingResult {
    std::vector<Range> ranges;
    Range range(std::size_t group = 0) const {
        return group < ranges.size() ? ranges[group] : Range{NotFound, 0};
    }
    std::size_t numberOfRanges() const { return ranges.size(); }
};

class Regex {
public:
    // The platform's option values, combinable with |.
    enum Options : unsigned {
        caseInsensitive = 1,
        allowCommentsAndWhitespace = 2,
        ignoreMetacharacters = 4,
        dotMatchesLineSeparators = 8,
        anchorsMatchLines = 16,
        useUnixLineSeparators = 32,
        useUnicodeWordBoundaries = 64,
    };

    // Compiles the pattern; on failure returns null and, when given, fills `error`
    // (domain "NSCocoaErrorDomain", code 2048, user info: NSLocalizedDescription
    // "The value “<pattern>” is invalid.", NSLocalizedFailureReason with ICU's error name and
    // offset, NSInvalidValue the pattern).
    static std::shared_ptr<const Regex> make(std::u16string_view pattern, unsigned options = 0,
                                             Error* error = nullptr);

    const std::u16string& pattern() const;
    unsigned options() const;
    std::size_t numberOfCaptureGroups() const;

    // All matches in `range` of `text` (the whole text when range is nullopt). No anchoring
    // bounds: ^ and $ match only at the real text ends (or lines with anchorsMatchLines).
    // Opaque bounds: \b and look-ahead do not see past the range (ICU's look-behind still
    // does). A range outside the text finds nothing. Empty matches step on by one position.
    std::vector<TextCheckingResult> matches(std::u16string_view text, std::optional<Range> range = {}) const;
    std::optional<TextCheckingResult> firstMatch(std::u16string_view text, std::optional<Range> range = {}) const;
    std::size_t numberOfMatches(std::u16string_view text, std::optional<Range> range = {}) const;
    // Replaces every match in the whole text with the template: "$n" is group n (as many
    // digits as still name a group: "$12" with one group is group 1 then "2"; a group past
    // the count or one that took no part gives nothing), "\x" is x literally, a "$" before
    // no digit is literal.
    std::u16string replaceAll(std::u16string_view text, std::u16string_view templ) const;

    // Safe to use from several threads at once.
    ~Regex();
    struct Impl;
    explicit Regex(std::unique_ptr<Impl> impl);

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace fnd
