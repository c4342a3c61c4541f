/*
 * Turns a list of day numbers into one short text by grouping sorted runs of consecutive values.
 * When every run lies in 1 to 7 and the runs count few enough items, each part that reads as a day
 * (plain digits, or a number word when words are on) becomes its weekday name. plainInteger and
 * the number-word lookup also read the separator parts back, so a separator must never read as a
 * number.
 */
#include "Zendle/Helper/RepeatDays.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "Zendle/Ext/Date+.h"
#include "Zendle/Utils/Loc.h"
#include "platform/foundation/Text.h"

namespace zendle {
namespace {

std::u16string digits(std::int64_t n) { return fnd::u16(std::to_string(n)); }

// The integer a part reads as when it is nothing but an optionally signed run of ASCII digits.
std::optional<std::int64_t> plainInteger(const std::u16string& part) {
    std::size_t i = 0;
    bool negative = false;
    // A lone sign with no digits gives none, so the unspaced dash part "-" is never taken for a
    // number.
    if (i < part.size() && (part[i] == u'-' || part[i] == u'+')) negative = part[i++] == u'-';
    if (i == part.size()) return std::nullopt;
    std::int64_t value = 0;
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    for (; i < part.size(); ++i) {
        char16_t c = part[i];
        if (c < u'0' || c > u'9') return std::nullopt;
        int digit = c - u'0';
        // Checked before multiplying, so value * 10 + digit never passes the int64 maximum:
        // "9223372036854775807" reads, and any larger magnitude gives none.
        if (value > (kMax - digit) / 10) return std::nullopt;  // not representable
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

}  // namespace

std::u16string numberWord(std::int64_t n) {
    static constexpr const char* kWords[] = {"one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
    if (n >= 1 && n <= 9) return loc(kWords[n - 1]);
    return digits(n);
}

std::u16string repeatDaysText(std::vector<std::int64_t> days, bool useWords, std::int64_t nameLimit, bool spaced) {
    const std::u16string sep = spaced ? u" " : u"";
    const std::u16string comma = u"," + sep;
    const std::u16string dash = sep + u"-" + sep;
    auto text = [useWords](std::int64_t n) { return useWords ? numberWord(n) : digits(n); };
    auto inWeek = [](std::int64_t n) { return n >= 1 && n <= 7; };

    std::sort(days.begin(), days.end());
    std::vector<std::u16string> parts;
    std::int64_t items = 0;
    bool allInWeek = true;
    for (std::size_t i = 0; i < days.size();) {
        std::size_t j = i;
        // The maximum check keeps days[j] + 1 from overflowing. Duplicates break a run: {2, 2}
        // gives "2, 2".
        while (j + 1 < days.size() && days[j] != std::numeric_limits<std::int64_t>::max() &&
               days[j + 1] == days[j] + 1) {
            ++j;
        }
        const std::int64_t a = days[i], b = days[j];
        allInWeek = allInWeek && inWeek(a) && inWeek(b);
        // Example: days {5, 1, 2, 3}, spaced, no words, sort to 1, 2, 3, 5. The run 1 to 3 adds
        // "1", " - ", "3", ", " and 2 items, and the run 5 adds "5", ", " and 1 item.
        if (j == i) {
            parts.insert(parts.end(), {text(a), comma});
            items += 1;
        } else if (j == i + 1) {
            parts.insert(parts.end(), {text(a), comma, text(b), comma});
            items += 2;
        } else {
            parts.insert(parts.end(), {text(a), dash, text(b), comma});
            items += 2;
        }
        i = j + 1;
    }
    // Every run ends with a comma part, so the last one is dropped. The example becomes "1 - 3,
    // 5", and empty days give "".
    if (!parts.empty() && parts.back().starts_with(u",")) parts.pop_back();

    // With the example's 3 items, names appear only when nameLimit is 4 or more. A nameLimit of 1
    // or less never names.
    if (allInWeek && items < nameLimit) {
        // A day written as a number word is named too: with words on, the names would otherwise
        // never appear («Every one, three» for Monday and Wednesday).
        auto wordValue = [&](const std::u16string& part) -> std::optional<std::int64_t> {
            if (!useWords) return std::nullopt;
            for (std::int64_t n = 1; n <= 7; ++n)
                if (part == numberWord(n)) return n;
            return std::nullopt;
        };
        for (auto& part : parts) {
            auto n = plainInteger(part);
            if (!n) n = wordValue(part);
            // Separators and values outside int are skipped. A part is replaced only when
            // weekdayName yields a name.
            if (!n || *n < std::numeric_limits<int>::min() || *n > std::numeric_limits<int>::max()) continue;
            if (auto name = weekdayName(static_cast<int>(*n))) part = *name;
        }
    }
    std::u16string out;
    for (const auto& part : parts) out += part;
    return out;
}

}  // namespace zendle
