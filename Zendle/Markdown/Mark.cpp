/*
 * Finds and strips meta mark lines. Each mark's accepted names (its key plus each distinct
 * localised form) are looked up once. Each text is then split on newlines, and each line is tested
 * against ":" + name + ": " for every name. allMarks drives both the name table and the stripping
 * of lines.
 */
#include "Zendle/Markdown/Mark.h"

#include "Zendle/Utils/Loc.h"
#include "platform/foundation/Text.h"

namespace zendle {

namespace {

// Must list the marks in enum order, because markNamesInAllLangs indexes its table by the enum
// value.
constexpr Mark allMarks[] = {Mark::pause,  Mark::id,          Mark::title,   Mark::fontSize,
                             Mark::tags,   Mark::source,      Mark::destination, Mark::address,
                             Mark::url,    Mark::original,    Mark::timezone};

// Splits on '\n' only and always yields at least one line: "" gives one empty line, and "a\n"
// gives "a" and "".
std::vector<std::u16string> splitLines(const std::u16string& text) {
    std::vector<std::u16string> lines;
    std::size_t start = 0;
    while (true) {
        auto nl = text.find(u'\n', start);
        if (nl == std::u16string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, nl - start));
        start = nl + 1;
    }
    return lines;
}

// The first name in table order whose prefix matches wins. ":title: " gives an empty value, and
// ":title:x" gives none.
std::optional<std::u16string> valueOfLine(Mark mark, const std::u16string& line) {
    for (const auto& name : markNamesInAllLangs(mark)) {
        std::u16string prefix = u":" + name + u": ";
        if (line.size() >= prefix.size() && line.compare(0, prefix.size(), prefix) == 0)
            return line.substr(prefix.size());
    }
    return std::nullopt;
}

}  // namespace

const char* markName(Mark mark) {
    switch (mark) {
        case Mark::pause: return "pause";
        case Mark::id: return "id";
        case Mark::title: return "title";
        case Mark::fontSize: return "fontSize";
        case Mark::tags: return "tags";
        case Mark::source: return "source";
        case Mark::destination: return "destination";
        case Mark::address: return "address";
        case Mark::url: return "url";
        case Mark::original: return "original";
        case Mark::timezone: return "timezone";
    }
    return "";
}

namespace {

std::vector<std::u16string> lookUpMarkNames(Mark mark) {
    std::vector<std::u16string> names{fnd::u16(markName(mark))};
    // Empty and already-listed names are skipped, so a translation equal to the key adds nothing.
    for (const char* lang : {"", "en", "zh-Hans", "zh-Hant"}) {
        auto t = localizedText(lang, markName(mark));
        bool seen = false;
        for (const auto& n : names) seen = seen || n == t;
        if (!seen && !t.empty()) names.push_back(t);
    }
    return names;
}

}  // namespace

const std::vector<std::u16string>& markNamesInAllLangs(Mark mark) {
    // The localisation tables do not change while the process runs: look the names up once.
    static const std::vector<std::vector<std::u16string>> all = [] {
        std::vector<std::vector<std::u16string>> v;
        for (Mark m : allMarks) v.push_back(lookUpMarkNames(m));
        return v;
    }();
    return all[static_cast<std::size_t>(mark)];
}

std::optional<std::u16string> markValueInText(Mark mark, const std::u16string& text) {
    if (text.empty()) return std::nullopt;
    for (const auto& line : splitLines(text))
        if (auto v = valueOfLine(mark, line)) return v;
    return std::nullopt;
}

std::u16string removingMarkLines(const std::u16string& text) {
    std::u16string out;
    bool first = true;
    // Kept lines are rejoined with '\n'. Example: "a\n:id: 3\n" gives "a\n", because the trailing
    // empty line is kept.
    for (const auto& line : splitLines(text)) {
        bool isMark = false;
        for (Mark m : allMarks) isMark = isMark || valueOfLine(m, line).has_value();
        if (isMark) continue;
        if (!first) out += u'\n';
        out += line;
        first = false;
    }
    return out;
}

}  // namespace zendle
