// Fuzz target of the event phrase parser and the numeric date reader, fed with what outside input
// really reaches: a note's text. Each input is read twice, as UTF-8 turned into UTF-16 and as raw
// UTF-16 code units (little-endian byte pairs; lone surrogates included). Each reading goes to
//   - CalParser::parse without a reference date (starts that have passed may move forward) and with one,
//   - matchDatePhrase against the state the parse left and against the published last state,
// on the manual clock at a fixed moment in a fixed time zone. Nothing may throw, and the results
// keep their promises: an event always has at least one date, a description, and durations of a
// second or more; a numeric date found leaves a text no longer than the input; and every phrase
// expression compiled with its look-ahead guards finds exactly what its pattern without them
// finds. A hang is caught by libFuzzer's per-input time limit. The checks live in
// checkCalParserInput so that tests/Zendle/Parsers/CalParserCorpusTest.cpp runs the seed corpus
// through the very same code.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Zendle/Parsers/CalParser/CalParser.h"
#include "Zendle/Parsers/CalParser/DateWords.h"
#include "Zendle/Parsers/ParserMatch.h"
#include "Zendle/Parsers/PatternGuards.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/Text.h"

namespace zendle::fuzzing {

// Every broken expectation of one input (empty when the input behaved).
struct CalParserInputReport {
    std::vector<std::string> problems;
};

namespace calparserfuzz {

// The fixed moment: Wednesday 2026-12-16 15:00:00 UTC, 10:00 in New York.
constexpr double kReferenceSeconds = 1797433200.0;
constexpr const char* kTimeZone = "America/New_York";

inline std::string shown(std::u16string_view s) {
    std::string out = fnd::u8(s.substr(0, 60));
    return s.size() > 60 ? out + "..." : out;
}

inline std::u16string rawUnits(const std::uint8_t* data, std::size_t size) {
    std::u16string units;
    units.reserve(size / 2);
    for (std::size_t i = 0; i + 1 < size; i += 2)
        units.push_back(static_cast<char16_t>(data[i] | (static_cast<unsigned>(data[i + 1]) << 8)));
    return units;
}

inline void checkEvent(const CalEvent& event, const std::string& what, std::vector<std::string>& problems) {
    if (event.dates.empty()) problems.push_back(what + ": no date");
    if (!event.desc) problems.push_back(what + ": no description");
    for (double seconds : event.durationInSecs)
        if (!(seconds >= 1)) problems.push_back(what + ": duration " + std::to_string(seconds));
}

inline void checkDatePhrase(const std::optional<std::pair<DateInfo, std::u16string>>& found, std::u16string_view text,
                            const std::string& what, std::vector<std::string>& problems) {
    if (!found) return;
    if (found->second.size() > text.size()) problems.push_back(what + ": the text grew");
}

// The guarded expressions against their patterns compiled without guards (compiled once each), on
// the text as the parsers hand it to them: runs of spaces made one (on long runs the patterns
// backtrack for minutes, guarded or not).
inline void checkGuards(std::u16string text, const std::string& what, std::vector<std::string>& problems) {
    collapseSpaces(text);
    static std::vector<std::shared_ptr<const fnd::Regex>> plain;
    const auto expressions = guardedExpressions();
    for (std::size_t i = plain.size(); i < expressions.size(); ++i)
        plain.push_back(fnd::Regex::make(expressions[i].source, expressions[i].options));
    for (std::size_t i = 0; i < expressions.size(); ++i) {
        if (!plain[i] || !expressions[i].regex) continue;
        const auto a = plain[i]->matches(text), b = expressions[i].regex->matches(text);
        bool same = a.size() == b.size();
        for (std::size_t k = 0; same && k < a.size(); ++k) same = a[k].ranges == b[k].ranges;
        if (!same) problems.push_back(what + ": guards change the matches of " + shown(expressions[i].source));
    }
}

inline void checkText(const std::u16string& text, const std::string& what, std::vector<std::string>& problems) {
    try {
        const fnd::Date reference{kReferenceSeconds};
        checkEvent(CalParser::parse(text), what + " (now)", problems);
        CalParserState state;
        checkEvent(CalParser::parse(text, reference, state), what + " (reference date)", problems);
        checkDatePhrase(matchDatePhrase(text, state), text, what + " matchDatePhrase(state)", problems);
        checkDatePhrase(matchDatePhrase(text), text, what + " matchDatePhrase(last)", problems);
        checkGuards(text, what, problems);
    } catch (const std::exception& e) {
        problems.push_back(what + ": threw " + e.what() + " on \"" + shown(text) + "\"");
    } catch (...) {
        problems.push_back(what + ": threw a non-standard exception on \"" + shown(text) + "\"");
    }
}

}  // namespace calparserfuzz

// The manual clock at the fixed moment and the fixed time zone; the fuzz target's set-up (a test
// installs its own clock and sets the moment with dispatch::Clock::setDate).
inline void prepareCalParserFuzzing() {
    dispatch::Clock::installManual(calparserfuzz::kReferenceSeconds);
    fnd::TimeZone::setCurrentForTesting(std::string(calparserfuzz::kTimeZone));
}

inline CalParserInputReport checkCalParserInput(const std::uint8_t* data, std::size_t size) {
    CalParserInputReport report;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    calparserfuzz::checkText(fnd::u16(bytes), "utf-8", report.problems);
    calparserfuzz::checkText(calparserfuzz::rawUnits(data, size), "utf-16", report.problems);
    return report;
}

}  // namespace zendle::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool prepared = (zendle::fuzzing::prepareCalParserFuzzing(), true);
    (void)prepared;
    const zendle::fuzzing::CalParserInputReport report = zendle::fuzzing::checkCalParserInput(data, size);
    if (!report.problems.empty()) {
        for (const std::string& problem : report.problems) std::fprintf(stderr, "calparser_fuzz: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
