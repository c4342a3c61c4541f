// Fuzzy matching: the best place of a pattern near an expected location (bitap with scores
// that weigh errors against distance).
#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "Zendle/Merger/DiffInternal.h"
#include "Zendle/Merger/DiffMatchPatch.h"

namespace zendle {

using namespace dmp_detail;

namespace {

// The pattern's alphabet: a direct table for ASCII units, a small open-addressed table for the
// rest (a pattern has at most 64 units).
class FastAlphabet {
public:
    explicit FastAlphabet(std::u16string_view pattern) {
        const std::size_t n = pattern.size();
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint64_t bit = std::uint64_t{1} << (n - i - 1);
            if (pattern[i] < kDirect) {
                direct_[pattern[i]] |= bit;
                continue;
            }
            Slot& slot = find(pattern[i]);
            slot.used = true;
            slot.key = pattern[i];
            slot.mask |= bit;
        }
    }
    std::uint64_t mask(char16_t c) const {
        if (c < kDirect) return direct_[c];
        std::size_t h = hash(c);
        while (slots_[h].used) {
            if (slots_[h].key == c) return slots_[h].mask;
            h = (h + 1) & (kSize - 1);
        }
        return 0;
    }

private:
    static constexpr std::size_t kSize = 128;
    static constexpr char16_t kDirect = 128;  // units below this have a direct entry
    struct Slot {
        bool used = false;
        char16_t key = 0;
        std::uint64_t mask = 0;
    };
    static std::size_t hash(char16_t c) { return (static_cast<std::uint32_t>(c) * 2654435761u >> 16) & (kSize - 1); }
    Slot& find(char16_t c) {
        std::size_t h = hash(c);
        while (slots_[h].used && slots_[h].key != c) h = (h + 1) & (kSize - 1);
        return slots_[h];
    }
    std::array<std::uint64_t, kDirect> direct_{};
    std::array<Slot, kSize> slots_{};
};

}  // namespace

Index DiffMatchPatch::match_main(std::u16string_view text, std::u16string_view pattern, Index loc) const {
    loc = std::clamp<Index>(loc, 0, len(text));
    if (text == pattern) return 0;  // shortcut (also covers two empty texts)
    if (text.empty()) return -1;
    if (loc + len(pattern) <= len(text) &&
        text.substr(static_cast<std::size_t>(loc), pattern.size()) == pattern) {
        return loc;  // a perfect match at the expected place (an empty pattern included)
    }
    return match_bitap(text, pattern, loc);
}

Index DiffMatchPatch::match_bitap(std::u16string_view text, std::u16string_view pattern, Index loc) const {
    // Masks are 64-bit integers.
    if ((Match_MaxBits != 0 && len(pattern) > Match_MaxBits) || pattern.size() > 64)
        throw DiffMatchPatchError(kPatternTooLongMessage);
    const Index patternLength = len(pattern);
    const Index textLength = len(text);
    if (patternLength == 0) return std::clamp<Index>(loc, 0, textLength);

    const FastAlphabet alphabet(pattern);

    // The score of a match with e errors at x: lower is better.
    auto score = [&](Index e, Index x) {
        const double accuracy = static_cast<double>(e) / static_cast<double>(patternLength);
        const Index proximity = std::llabs(loc - x);
        if (Match_Distance == 0) return proximity != 0 ? 1.0 : accuracy;
        return accuracy + static_cast<double>(proximity) / static_cast<double>(Match_Distance);
    };

    // The worst acceptable score, lowered by exact occurrences at or after loc.
    double threshold = Match_Threshold;
    Index bestLoc = find(text, pattern, loc);
    if (bestLoc != -1) {
        threshold = std::min(score(0, bestLoc), threshold);
        // The last occurrence that lies wholly in the stretch from loc + pattern length on.
        const Index from = loc + patternLength;
        if (from <= textLength) {
            const auto last = rfindUnits(text.substr(static_cast<std::size_t>(from)), pattern);
            if (last != std::u16string_view::npos)
                threshold = std::min(score(0, from + static_cast<Index>(last)), threshold);
        }
    }

    const std::uint64_t matchmask = std::uint64_t{1} << (patternLength - 1);
    bestLoc = -1;
    Index binMin, binMid;
    Index binMax = patternLength + textLength;
    // Rows hold the bit states of positions lo .. lo + size - 1. The reach of a round never
    // grows (binMax only shrinks), so every row lies within the one before it and within the
    // first: a round reads the previous row only inside it, and the units' masks are looked up
    // once, for the first round's positions.
    std::vector<std::uint64_t> lastRd, rd, charMasks;
    Index lastLo = 0, masksLo = 0;
    auto last = [&](Index j) -> std::uint64_t {
        assert(j >= lastLo && j - lastLo < static_cast<Index>(lastRd.size()));
        return lastRd[static_cast<std::size_t>(j - lastLo)];
    };

    for (Index d = 0; d < patternLength; ++d) {
        // How far from loc a match with d errors can still beat the threshold (binary search).
        binMin = 0;
        binMid = binMax;
        while (binMin < binMid) {
            if (score(d, loc + binMid) <= threshold)
                binMin = binMid;
            else
                binMax = binMid;
            binMid = (binMax - binMin) / 2 + binMin;
        }
        binMax = binMid;  // the next round cannot go further
        Index start = std::max<Index>(1, loc - binMid + 1);
        const Index finish = std::min(loc + binMid, textLength) + patternLength;

        // A match right of loc moves the row's end to the mirror place left of loc, which can
        // lie below start: the row is made wide enough for that too.
        const Index lo = std::max<Index>(1, std::min(start, 2 * loc - finish + 1));
        rd.assign(static_cast<std::size_t>(finish + 2 - lo), 0);
        auto at = [&](Index j) -> std::uint64_t& { return rd[static_cast<std::size_t>(j - lo)]; };
        at(finish + 1) = (std::uint64_t{1} << d) - 1;
        if (d == 0) {
            // Positions past the end of the text match nothing.
            masksLo = lo;
            charMasks.resize(static_cast<std::size_t>(finish + 1 - lo));
            for (Index j = lo; j <= finish; ++j)
                charMasks[static_cast<std::size_t>(j - lo)] =
                    (j - 1 < textLength) ? alphabet.mask(text[static_cast<std::size_t>(j - 1)]) : 0;
        }
        assert(lo >= masksLo && finish + 1 - masksLo <= static_cast<Index>(charMasks.size()));
        for (Index j = finish; j >= start; --j) {
            const std::uint64_t charMatch = charMasks[static_cast<std::size_t>(j - masksLo)];
            std::uint64_t value;
            if (d == 0) {
                value = ((at(j + 1) << 1) | 1) & charMatch;  // exact matches only
            } else {
                value = (((at(j + 1) << 1) | 1) & charMatch) | (((last(j + 1) | last(j)) << 1) | 1) | last(j + 1);
            }
            at(j) = value;
            if (value & matchmask) {
                const double s = score(d, j - 1);
                if (s <= threshold) {
                    // The best so far.
                    threshold = s;
                    bestLoc = j - 1;
                    if (bestLoc > loc) {
                        // Right of loc: only places no further from loc can still do as
                        // well, so the row goes on down to this match's mirror place.
                        start = std::max<Index>(1, 2 * loc - bestLoc);
                    } else {
                        break;  // already at or before loc: no closer match to the left
                    }
                }
            }
        }
        // No hope for a better match with more errors.
        if (score(d + 1, loc) > threshold) break;
        std::swap(lastRd, rd);
        lastLo = lo;
    }
    return bestLoc;
}

MatchAlphabet DiffMatchPatch::match_alphabet(std::u16string_view pattern) const {
    MatchAlphabet s;
    const std::size_t n = pattern.size();
    for (std::size_t i = 0; i < n && n - i - 1 < 64; ++i) s[pattern[i]] |= std::uint64_t{1} << (n - i - 1);
    return s;
}

}  // namespace zendle
