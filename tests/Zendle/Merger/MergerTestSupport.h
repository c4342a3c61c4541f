// Shared pieces of the diff engine's tests: readable printing of diffs and short builders.
#pragma once

#include <ostream>
#include <string>

#include "Zendle/Merger/DiffMatchPatch.h"

namespace zendle {
inline void PrintTo(const Diff& d, std::ostream* os) {
    *os << toString(d.operation) << "(\"";
    for (char16_t c : d.text) {
        if (c >= 0x20 && c < 0x7F)
            *os << static_cast<char>(c);
        else
            *os << "\\u" << std::hex << static_cast<unsigned>(c) << std::dec;
    }
    *os << "\")";
}
}  // namespace zendle

namespace zendle_test {

inline zendle::Diff del(std::u16string t) { return zendle::Diff(zendle::Operation::delete_, std::move(t)); }
inline zendle::Diff ins(std::u16string t) { return zendle::Diff(zendle::Operation::insert, std::move(t)); }
inline zendle::Diff eq(std::u16string t) { return zendle::Diff(zendle::Operation::equal, std::move(t)); }

// An engine with no deadline, so that no result depends on the machine's speed.
inline zendle::DiffMatchPatch exact() {
    zendle::DiffMatchPatch dmp;
    dmp.Diff_Timeout = 0;
    return dmp;
}

}  // namespace zendle_test
