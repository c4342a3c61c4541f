// The days a repeating note repeats on, as one short text: "1 - 3, 5", "Mon, Wed".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zendle {

// 1 to 9: the localised words of "one" ... "nine" (in the forced interface language); any
// other number: its decimal digits, with "-" when negative.
std::u16string numberWord(std::int64_t n);

// `days` are weekdays 1 (Monday) to 7 (Sunday) or days of a month. Sorted ascending (duplicates
// kept), runs of consecutive values become "a - b" (three or more), "a, b" (two) or "a"; the
// separators carry blanks when `spaced`. With `useWords` the numbers are number words. When
// every run lies in 1 to 7 and the runs count fewer than `nameLimit` items (a single day counts
// 1, a pair or a range 2), each plain decimal day is written as its weekday name.
std::u16string repeatDaysText(std::vector<std::int64_t> days, bool useWords, std::int64_t nameLimit, bool spaced);

}  // namespace zendle
