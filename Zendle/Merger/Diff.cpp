// Diff computation: common prefix and suffix removal, containment, half-match split, line
// mode and Myers' middle-snake bisection, all within one deadline.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "Zendle/Merger/DiffInternal.h"
#include "Zendle/Merger/DiffMatchPatch.h"
#include "platform/dispatch/Dispatch.h"

namespace zendle {

using namespace dmp_detail;

namespace {

// The deadline of an unlimited diff: never reached, and never compared with the clock.
constexpr double kNoDeadline = std::numeric_limits<double>::infinity();

void append(Diffs& to, Diffs&& from) {
    if (to.empty()) {
        to = std::move(from);
        return;
    }
    to.reserve(to.size() + from.size());
    std::move(from.begin(), from.end(), std::back_inserter(to));
}

// A rough count of the lines of a text, to size the line table.
std::size_t estimateLines(std::u16string_view text) { return text.size() / 32 + 16; }

// The line table of the line mode: every distinct line of the two texts (views into them) with
// its index, entry 0 being the empty string that codes nothing. An open-addressing hash table maps
// a line to its index; a later entry for the same text (the rest of a text once the table is
// full) takes over the mapping, as the line array does in the reference algorithm.
class LineCoder {
public:
    explicit LineCoder(std::size_t expectedLines) {
        std::size_t capacity = 64;
        while (capacity < 2 * expectedLines) capacity <<= 1;
        slots_.assign(capacity, 0);
        lines_.reserve(expectedLines + 1);
        hashes_.reserve(expectedLines + 1);
        lines_.emplace_back();
        hashes_.push_back(0);
    }

    const std::vector<std::u16string_view>& lines() const { return lines_; }

    // Codes one text, one unit per line; when the table holds maxLines entries, the rest of the
    // text becomes one line.
    std::u16string munge(std::u16string_view text, std::size_t maxLines) {
        std::u16string chars;
        chars.reserve(estimateLines(text));
        maxLines = std::min<std::size_t>(maxLines, 65535);  // every index must fit one unit
        std::size_t lineStart = 0;
        while (lineStart < text.size()) {
            std::size_t lineEnd = findUnit(text, u'\n', lineStart);
            if (lineEnd == std::u16string_view::npos) lineEnd = text.size() - 1;
            std::u16string_view line = text.substr(lineStart, lineEnd + 1 - lineStart);
            std::uint64_t hash = hashOf(line);
            std::size_t slot = find(line, hash);
            if (slots_[slot] != 0) {
                chars.push_back(static_cast<char16_t>(slots_[slot]));
            } else {
                if (lines_.size() >= maxLines) {
                    // The table is full: the rest of the text is one line.
                    line = text.substr(lineStart);
                    lineEnd = text.size() - 1;
                    hash = hashOf(line);
                    slot = find(line, hash);
                }
                const std::size_t index = lines_.size();
                chars.push_back(static_cast<char16_t>(index));
                lines_.push_back(line);
                hashes_.push_back(hash);
                // A text already in the table (the rest of a full one) moves to the new index.
                const bool fresh = slots_[slot] == 0;
                slots_[slot] = static_cast<std::uint32_t>(index);
                if (fresh && 2 * ++used_ > slots_.size()) grow();
            }
            lineStart = lineEnd + 1;
        }
        return chars;
    }

private:
    static std::uint64_t hashOf(std::u16string_view s) {
        // Two independent multiply chains over 16 bytes a step, mixed at the end.
        std::uint64_t h1 = 0x9E3779B97F4A7C15ull ^ s.size();
        std::uint64_t h2 = 0xD6E8FEB86659FD93ull;
        const char16_t* p = s.data();
        const std::size_t n = s.size();
        std::size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            std::uint64_t w1, w2;
            std::memcpy(&w1, p + i, 8);
            std::memcpy(&w2, p + i + 4, 8);
            h1 = (h1 ^ w1) * 0xFF51AFD7ED558CCDull;
            h2 = (h2 ^ w2) * 0xC4CEB9FE1A85EC53ull;
            h1 ^= h1 >> 29;
            h2 ^= h2 >> 31;
        }
        // The last (up to) eight units, read as two words that may overlap what was hashed.
        std::uint64_t w1 = 0, w2 = 0;
        if (n >= 8) {
            std::memcpy(&w1, p + n - 8, 8);
            std::memcpy(&w2, p + n - 4, 8);
        } else if (n >= 4) {
            std::memcpy(&w1, p, 8);
            std::memcpy(&w2, p + n - 4, 8);
        } else {
            for (std::size_t k = 0; k < n; ++k) w1 |= static_cast<std::uint64_t>(p[k]) << (16 * k);
        }
        h1 = (h1 ^ w1) * 0xFF51AFD7ED558CCDull;
        h2 = (h2 ^ w2) * 0xC4CEB9FE1A85EC53ull;
        std::uint64_t h = (h1 ^ (h2 >> 32) ^ (h2 << 32)) * 0x9E3779B97F4A7C15ull;
        return h ^ (h >> 32);
    }

    // The slot holding line, or the empty slot where it would go.
    std::size_t find(std::u16string_view line, std::uint64_t hash) const {
        const std::size_t mask = slots_.size() - 1;
        std::size_t slot = static_cast<std::size_t>(hash) & mask;
        while (slots_[slot] != 0) {
            const std::uint32_t index = slots_[slot];
            if (hashes_[index] == hash && lines_[index].size() == line.size() &&
                std::memcmp(lines_[index].data(), line.data(), line.size() * sizeof(char16_t)) == 0)
                return slot;
            slot = (slot + 1) & mask;
        }
        return slot;
    }

    void grow() {
        std::vector<std::uint32_t> old(slots_.size() * 2, 0);
        old.swap(slots_);
        const std::size_t mask = slots_.size() - 1;
        for (const std::uint32_t index : old) {
            if (index == 0) continue;
            std::size_t slot = static_cast<std::size_t>(hashes_[index]) & mask;
            while (slots_[slot] != 0) slot = (slot + 1) & mask;
            slots_[slot] = index;
        }
    }

    std::vector<std::uint32_t> slots_;  // 0: empty, else an index into lines_
    std::vector<std::u16string_view> lines_;
    std::vector<std::uint64_t> hashes_;
    std::size_t used_ = 0;
};

// Turns line-coded diff texts back into their lines.
void decodeLines(Diffs& diffs, const std::vector<std::u16string_view>& lines) {
    for (Diff& d : diffs) {
        std::size_t total = 0;
        for (const char16_t c : d.text)
            if (c < lines.size()) total += lines[c].size();
        std::u16string text;
        text.reserve(total);
        for (const char16_t c : d.text)
            if (c < lines.size()) text += lines[c];
        d.text = std::move(text);
    }
}

}  // namespace

const char* toString(Operation op) {
    switch (op) {
        case Operation::delete_: return "delete";
        case Operation::insert: return "insert";
        case Operation::equal: return "equal";
    }
    return "equal";
}

namespace dmp_detail {

double clockNow() { return dispatch::Clock::monotonic(); }

Diffs diffMain(const DiffMatchPatch& dmp, std::u16string_view text1, std::u16string_view text2, bool checklines,
               double deadline) {
    if (text1 == text2) {
        Diffs diffs;
        if (!text1.empty()) diffs.emplace_back(Operation::equal, std::u16string(text1));
        return diffs;
    }
    const Index prefixLength = dmp.diff_commonPrefix(text1, text2);
    const std::u16string_view prefix = text1.substr(0, static_cast<std::size_t>(prefixLength));
    text1.remove_prefix(static_cast<std::size_t>(prefixLength));
    text2.remove_prefix(static_cast<std::size_t>(prefixLength));

    const Index suffixLength = dmp.diff_commonSuffix(text1, text2);
    const std::u16string_view suffix = text1.substr(text1.size() - static_cast<std::size_t>(suffixLength));
    text1.remove_suffix(static_cast<std::size_t>(suffixLength));
    text2.remove_suffix(static_cast<std::size_t>(suffixLength));

    Diffs middle = dmp.diff_compute(text1, text2, checklines, deadline);
    Diffs diffs;
    diffs.reserve(middle.size() + 3);  // room for the closing entry diff_cleanupMerge adds
    if (!prefix.empty()) diffs.emplace_back(Operation::equal, std::u16string(prefix));
    std::move(middle.begin(), middle.end(), std::back_inserter(diffs));
    if (!suffix.empty()) diffs.emplace_back(Operation::equal, std::u16string(suffix));
    dmp.diff_cleanupMerge(diffs);
    return diffs;
}

}  // namespace dmp_detail

Diffs DiffMatchPatch::diff_main(std::u16string_view text1, std::u16string_view text2, bool checklines,
                                Deadline deadline) const {
    double limit;
    if (deadline) {
        limit = *deadline;
    } else {
        limit = Diff_Timeout <= 0 ? kNoDeadline : clockNow() + Diff_Timeout;
    }
    return diffMain(*this, text1, text2, checklines, limit);
}

Diffs DiffMatchPatch::diff_compute(std::u16string_view text1, std::u16string_view text2, bool checklines,
                                   double deadline) const {
    if (text1.empty()) return {Diff(Operation::insert, std::u16string(text2))};
    if (text2.empty()) return {Diff(Operation::delete_, std::u16string(text1))};

    const bool text1Longer = text1.size() > text2.size();
    const std::u16string_view longtext = text1Longer ? text1 : text2;
    const std::u16string_view shorttext = text1Longer ? text2 : text1;
    const auto i = findUnits(longtext, shorttext);
    if (i != std::u16string_view::npos) {
        // The shorter text lies inside the longer one.
        const Operation op = text1Longer ? Operation::delete_ : Operation::insert;
        return {Diff(op, std::u16string(longtext.substr(0, i))), Diff(Operation::equal, std::u16string(shorttext)),
                Diff(op, std::u16string(longtext.substr(i + shorttext.size())))};
    }
    if (shorttext.size() == 1) {
        // A single unit that is not in the other text: no equality is possible.
        return {Diff(Operation::delete_, std::u16string(text1)), Diff(Operation::insert, std::u16string(text2))};
    }

    if (auto hm = diff_halfMatch(text1, text2)) {
        Diffs diffs = diffMain(*this, (*hm)[0], (*hm)[2], checklines, deadline);
        Diffs diffsB = diffMain(*this, (*hm)[1], (*hm)[3], checklines, deadline);
        diffs.emplace_back(Operation::equal, std::move((*hm)[4]));
        append(diffs, std::move(diffsB));
        return diffs;
    }

    if (checklines && text1.size() > 100 && text2.size() > 100) return diff_lineMode(text1, text2, deadline);
    return diff_bisect(text1, text2, deadline);
}

Diffs DiffMatchPatch::diff_lineMode(std::u16string_view text1, std::u16string_view text2, double deadline) const {
    Diffs diffs;
    {
        LineCoder coder(estimateLines(text1) + estimateLines(text2));
        const std::u16string chars1 = coder.munge(text1, 40000);
        const std::u16string chars2 = coder.munge(text2, 65535);
        diffs = diffMain(*this, chars1, chars2, false, deadline);
        decodeLines(diffs, coder.lines());
    }
    diff_cleanupSemantic(diffs);

    // Re-diff every replaced stretch (deletions and insertions between two equalities) unit by
    // unit. An empty equality at the end closes the last stretch.
    diffs.emplace_back(Operation::equal, std::u16string());
    Diffs out;
    out.reserve(diffs.size());
    std::size_t runStart = 0;  // index in `diffs` of the first edit of the current stretch
    Index countDelete = 0, countInsert = 0;
    std::u16string textDelete, textInsert;
    for (std::size_t p = 0; p < diffs.size(); ++p) {
        Diff& d = diffs[p];
        switch (d.operation) {
            case Operation::insert:
                if (countDelete + countInsert == 0) runStart = p;
                ++countInsert;
                textInsert += d.text;
                break;
            case Operation::delete_:
                if (countDelete + countInsert == 0) runStart = p;
                ++countDelete;
                textDelete += d.text;
                break;
            case Operation::equal:
                if (countDelete >= 1 && countInsert >= 1) {
                    append(out, diffMain(*this, textDelete, textInsert, false, deadline));
                } else if (countDelete + countInsert > 0) {
                    for (std::size_t k = runStart; k < p; ++k) out.push_back(std::move(diffs[k]));
                }
                if (p + 1 < diffs.size()) out.push_back(std::move(d));
                countDelete = countInsert = 0;
                textDelete.clear();
                textInsert.clear();
                break;
        }
    }
    return out;
}

namespace {

// Myers' middle snake of text1 and text2 in integers of type I (wide enough for n1 + n2 + 2).
// Returns whether the paths met, with the split point in x and y; false when the deadline passed
// first or the paths never met. The two diagonal arrays live in one buffer of the calling thread,
// which a deeper bisection may reuse once this one has returned.
template <typename I>
bool middleSnake(std::u16string_view text1, std::u16string_view text2, double deadline, Index& x, Index& y) {
    const I n1 = static_cast<I>(text1.size());
    const I n2 = static_cast<I>(text2.size());
    const I maxD = static_cast<I>((n1 + n2 + 1) / 2);
    const I vOffset = maxD;
    const I vLength = 2 * maxD;
    thread_local std::vector<I> buffer;
    // Two spare entries per array so that no read can leave it; the algorithm never uses them.
    const std::size_t arrayLength = static_cast<std::size_t>(vLength) + 2;
    if (buffer.size() < 2 * arrayLength) buffer.resize(2 * arrayLength);
    I* v1 = buffer.data();
    I* v2 = v1 + arrayLength;
    std::fill(v1, v1 + 2 * arrayLength, I(-1));
    v1[vOffset + 1] = 0;
    v2[vOffset + 1] = 0;
    const I delta = n1 - n2;
    // With an odd delta the forward path meets the reverse one; with an even delta the reverse.
    const bool front = (delta % 2 != 0);
    const bool timed = deadline != std::numeric_limits<double>::infinity();
    I k1start = 0, k1end = 0, k2start = 0, k2end = 0;
    const char16_t* a = text1.data();
    const char16_t* b = text2.data();
    const char16_t* aEnd = a + n1;
    const char16_t* bEnd = b + n2;

    for (I d = 0; d < maxD; ++d) {
        if (timed && clockNow() > deadline) break;

        for (I k1 = -d + k1start; k1 <= d - k1end; k1 += 2) {
            const I k1Offset = vOffset + k1;
            I x1;
            if (k1 == -d || (k1 != d && v1[k1Offset - 1] < v1[k1Offset + 1]))
                x1 = v1[k1Offset + 1];
            else
                x1 = v1[k1Offset - 1] + 1;
            I y1 = x1 - k1;
            if (x1 < n1 && y1 < n2 && a[x1] == b[y1]) {
                const I run = static_cast<I>(1 + matchForward(a + x1 + 1, b + y1 + 1,
                                                              static_cast<std::size_t>(std::min(n1 - x1, n2 - y1) - 1)));
                x1 += run;
                y1 += run;
            }
            v1[k1Offset] = x1;
            if (x1 > n1) {
                k1end += 2;  // ran off the right of the graph
            } else if (y1 > n2) {
                k1start += 2;  // ran off the bottom of the graph
            } else if (front) {
                const I k2Offset = vOffset + delta - k1;
                if (k2Offset >= 0 && k2Offset < vLength && v2[k2Offset] != -1) {
                    const I x2 = n1 - v2[k2Offset];
                    if (x1 >= x2) {
                        x = x1;
                        y = y1;
                        return true;
                    }
                }
            }
        }

        for (I k2 = -d + k2start; k2 <= d - k2end; k2 += 2) {
            const I k2Offset = vOffset + k2;
            I x2;
            if (k2 == -d || (k2 != d && v2[k2Offset - 1] < v2[k2Offset + 1]))
                x2 = v2[k2Offset + 1];
            else
                x2 = v2[k2Offset - 1] + 1;
            I y2 = x2 - k2;
            if (x2 < n1 && y2 < n2 && aEnd[-x2 - 1] == bEnd[-y2 - 1]) {
                const I run = static_cast<I>(1 + matchBackward(aEnd - x2 - 1, bEnd - y2 - 1,
                                                               static_cast<std::size_t>(std::min(n1 - x2, n2 - y2) - 1)));
                x2 += run;
                y2 += run;
            }
            v2[k2Offset] = x2;
            if (x2 > n1) {
                k2end += 2;
            } else if (y2 > n2) {
                k2start += 2;
            } else if (!front) {
                const I k1Offset = vOffset + delta - k2;
                if (k1Offset >= 0 && k1Offset < vLength && v1[k1Offset] != -1) {
                    const I x1 = v1[k1Offset];
                    const I y1 = vOffset + x1 - k1Offset;
                    if (x1 >= n1 - x2) {
                        x = x1;
                        y = y1;
                        return true;
                    }
                }
            }
        }
    }
    return false;
}

}  // namespace

Diffs DiffMatchPatch::diff_bisect(std::u16string_view text1, std::u16string_view text2, double deadline) const {
    Index x = 0, y = 0;
    const bool met = text1.size() + text2.size() < (std::size_t{1} << 30)
                         ? middleSnake<std::int32_t>(text1, text2, deadline, x, y)
                         : middleSnake<Index>(text1, text2, deadline, x, y);
    if (met) return diff_bisectSplit(text1, text2, x, y, deadline);
    // Out of time, or no common path: the whole texts are replaced.
    return {Diff(Operation::delete_, std::u16string(text1)), Diff(Operation::insert, std::u16string(text2))};
}

Diffs DiffMatchPatch::diff_bisectSplit(std::u16string_view text1, std::u16string_view text2, Index x, Index y,
                                       double deadline) const {
    x = std::clamp<Index>(x, 0, len(text1));
    y = std::clamp<Index>(y, 0, len(text2));
    Diffs diffs = diffMain(*this, text1.substr(0, static_cast<std::size_t>(x)),
                           text2.substr(0, static_cast<std::size_t>(y)), false, deadline);
    append(diffs, diffMain(*this, text1.substr(static_cast<std::size_t>(x)), text2.substr(static_cast<std::size_t>(y)),
                           false, deadline));
    return diffs;
}

LinesToChars DiffMatchPatch::diff_linesToChars(std::u16string_view text1, std::u16string_view text2) const {
    LinesToChars out;
    LineCoder coder(estimateLines(text1) + estimateLines(text2));
    out.chars1 = coder.munge(text1, 40000);
    out.chars2 = coder.munge(text2, 65535);
    // Entry 0 is never a line, so that no line is coded as unit 0.
    out.lineArray.assign(coder.lines().begin(), coder.lines().end());
    return out;
}

std::u16string DiffMatchPatch::diff_linesToCharsMunge(std::u16string_view text, std::vector<std::u16string>& lineArray,
                                                      LineHash& lineHash, std::size_t maxLines) const {
    std::u16string chars;
    // Every index must fit one UTF-16 unit.
    maxLines = std::min<std::size_t>(maxLines, 65535);
    std::size_t lineStart = 0;
    while (lineStart < text.size()) {
        std::size_t lineEnd = findUnit(text, u'\n', lineStart);
        if (lineEnd == std::u16string_view::npos) lineEnd = text.size() - 1;
        std::u16string_view line = text.substr(lineStart, lineEnd + 1 - lineStart);
        auto found = lineHash.find(line);
        if (found != lineHash.end()) {
            chars.push_back(static_cast<char16_t>(found->second));
        } else {
            if (lineArray.size() >= maxLines) {
                // The array is full: the rest of the text is one line.
                line = text.substr(lineStart);
                lineEnd = text.size() - 1;
            }
            const std::size_t index = lineArray.size();
            chars.push_back(static_cast<char16_t>(index));
            lineArray.emplace_back(line);
            lineHash.insert_or_assign(std::u16string(line), index);
        }
        lineStart = lineEnd + 1;
    }
    return chars;
}

void DiffMatchPatch::diff_charsToLines(Diffs& diffs, const std::vector<std::u16string>& lineArray) const {
    for (Diff& d : diffs) {
        std::u16string text;
        for (char16_t c : d.text) {
            if (c < lineArray.size()) text += lineArray[c];
        }
        d.text = std::move(text);
    }
}

std::optional<HalfMatch> DiffMatchPatch::diff_halfMatch(std::u16string_view text1, std::u16string_view text2) const {
    // With unlimited time the optimal diff is preferred to a quick split.
    if (Diff_Timeout <= 0) return std::nullopt;
    const bool text1Longer = text1.size() > text2.size();
    const std::u16string_view longtext = text1Longer ? text1 : text2;
    const std::u16string_view shorttext = text1Longer ? text2 : text1;
    if (longtext.size() < 4 || shorttext.size() * 2 < longtext.size()) return std::nullopt;

    // Seeds at the second and at the third quarter of the longer text.
    auto hm1 = diff_halfMatchI(longtext, shorttext, (len(longtext) + 3) / 4);
    auto hm2 = diff_halfMatchI(longtext, shorttext, (len(longtext) + 1) / 2);
    std::optional<HalfMatch> hm;
    if (!hm1 && !hm2) return std::nullopt;
    if (!hm2)
        hm = std::move(hm1);
    else if (!hm1)
        hm = std::move(hm2);
    else
        hm = (*hm1)[4].size() > (*hm2)[4].size() ? std::move(hm1) : std::move(hm2);

    if (text1Longer) return hm;
    return HalfMatch{std::move((*hm)[2]), std::move((*hm)[3]), std::move((*hm)[0]), std::move((*hm)[1]),
                     std::move((*hm)[4])};
}

std::optional<HalfMatch> DiffMatchPatch::diff_halfMatchI(std::u16string_view longtext, std::u16string_view shorttext,
                                                         Index i) const {
    if (i < 0 || i > len(longtext)) return std::nullopt;
    const std::size_t ui = static_cast<std::size_t>(i);
    const std::u16string_view seed = longtext.substr(ui, longtext.size() / 4);
    Index bestCommon = 0;  // length of the best common stretch
    Index bestLongA = 0, bestLongB = 0, bestShortA = 0, bestShortB = 0, bestCommonStart = 0;
    bool any = false;
    Index j = -1;
    while ((j = find(shorttext, seed, j + 1)) != -1) {
        const std::size_t uj = static_cast<std::size_t>(j);
        const Index prefixLength = diff_commonPrefix(longtext.substr(ui), shorttext.substr(uj));
        const Index suffixLength = diff_commonSuffix(longtext.substr(0, ui), shorttext.substr(0, uj));
        if (bestCommon < suffixLength + prefixLength) {
            any = true;
            bestCommon = suffixLength + prefixLength;
            bestCommonStart = j - suffixLength;
            bestLongA = i - suffixLength;
            bestLongB = i + prefixLength;
            bestShortA = j - suffixLength;
            bestShortB = j + prefixLength;
        }
        if (seed.empty() && j >= len(shorttext)) break;
    }
    if (!any || bestCommon * 2 < len(longtext)) return std::nullopt;
    auto u = [](Index v) { return static_cast<std::size_t>(v); };
    return HalfMatch{std::u16string(longtext.substr(0, u(bestLongA))), std::u16string(longtext.substr(u(bestLongB))),
                     std::u16string(shorttext.substr(0, u(bestShortA))), std::u16string(shorttext.substr(u(bestShortB))),
                     std::u16string(shorttext.substr(u(bestCommonStart), u(bestCommon)))};
}

// ---- Measures on texts and diff lists ----

Index DiffMatchPatch::diff_commonPrefix(std::u16string_view text1, std::u16string_view text2) const {
    return static_cast<Index>(matchForward(text1.data(), text2.data(), std::min(text1.size(), text2.size())));
}

Index DiffMatchPatch::diff_commonSuffix(std::u16string_view text1, std::u16string_view text2) const {
    return static_cast<Index>(matchBackward(text1.data() + text1.size(), text2.data() + text2.size(),
                                            std::min(text1.size(), text2.size())));
}

Index DiffMatchPatch::diff_commonOverlap(std::u16string_view text1, std::u16string_view text2) const {
    const std::size_t n1 = text1.size();
    const std::size_t n2 = text2.size();
    if (n1 == 0 || n2 == 0) return 0;
    // Keep the end of text1 and the start of text2, both as long as the shorter.
    if (n1 > n2)
        text1 = text1.substr(n1 - n2);
    else if (n1 < n2)
        text2 = text2.substr(0, n1);
    const std::size_t textLength = std::min(n1, n2);
    if (text1 == text2) return static_cast<Index>(textLength);

    // Grow a candidate end of text1 and look it up in text2; each hit is a lower bound.
    std::size_t best = 0;
    std::size_t length = 1;
    while (length <= textLength) {
        const std::u16string_view pattern = text1.substr(textLength - length);
        const auto found = findUnits(text2, pattern);
        if (found == std::u16string_view::npos) return static_cast<Index>(best);
        length += found;
        if (length > textLength) break;
        if (found == 0 || text1.substr(textLength - length) == text2.substr(0, length)) {
            best = length;
            ++length;
        }
    }
    return static_cast<Index>(best);
}

Index DiffMatchPatch::diff_xIndex(const Diffs& diffs, Index loc) const {
    Index chars1 = 0, chars2 = 0, lastChars1 = 0, lastChars2 = 0;
    std::size_t x = 0;
    for (; x < diffs.size(); ++x) {
        const Index n = len(diffs[x].text);
        if (diffs[x].operation != Operation::insert) chars1 += n;
        if (diffs[x].operation != Operation::delete_) chars2 += n;
        if (chars1 > loc) break;  // overshot the location
        lastChars1 = chars1;
        lastChars2 = chars2;
    }
    // A location inside a deletion maps to where the deletion was.
    if (x != diffs.size() && diffs[x].operation == Operation::delete_) return lastChars2;
    return lastChars2 + (loc - lastChars1);
}

Index DiffMatchPatch::diff_levenshtein(const Diffs& diffs) const {
    Index levenshtein = 0, insertions = 0, deletions = 0;
    for (const Diff& d : diffs) {
        switch (d.operation) {
            case Operation::insert: insertions += len(d.text); break;
            case Operation::delete_: deletions += len(d.text); break;
            case Operation::equal:
                // A deletion and an insertion side by side count as substitutions.
                levenshtein += std::max(insertions, deletions);
                insertions = deletions = 0;
                break;
        }
    }
    return levenshtein + std::max(insertions, deletions);
}

std::u16string DiffMatchPatch::diff_text1(const Diffs& diffs) const {
    std::size_t total = 0;
    for (const Diff& d : diffs)
        if (d.operation != Operation::insert) total += d.text.size();
    std::u16string text;
    text.reserve(total);
    for (const Diff& d : diffs)
        if (d.operation != Operation::insert) text += d.text;
    return text;
}

std::u16string DiffMatchPatch::diff_text2(const Diffs& diffs) const {
    std::size_t total = 0;
    for (const Diff& d : diffs)
        if (d.operation != Operation::delete_) total += d.text.size();
    std::u16string text;
    text.reserve(total);
    for (const Diff& d : diffs)
        if (d.operation != Operation::delete_) text += d.text;
    return text;
}

}  // namespace zendle
