// Patches: made from diffs with unique context, padded and split for the matcher, and applied
// to a text that may differ from the one they were made from.
#include <algorithm>
#include <vector>

#include "Zendle/Merger/DiffInternal.h"
#include "Zendle/Merger/DiffMatchPatch.h"

namespace zendle {

using namespace dmp_detail;

namespace {

// A text held as two pieces, `first` then `second`, so that patch_make can look at the source
// text with the earlier patches applied without building it.
struct SplitText {
    std::u16string_view first;
    std::u16string_view second;

    Index size() const { return len(first) + len(second); }

    // The slice [a, b) with the clamps of dmp_detail::slice; a piece that straddles the two
    // parts is put together in scratch.
    std::u16string_view slice(Index a, Index b, std::u16string& scratch) const {
        const Index n = size();
        a = std::clamp<Index>(a, 0, n);
        b = std::clamp<Index>(b, 0, n);
        if (a > b) std::swap(a, b);
        const Index na = len(first);
        const auto u = [](Index v) { return static_cast<std::size_t>(v); };
        if (b <= na) return first.substr(u(a), u(b - a));
        if (a >= na) return second.substr(u(a - na), u(b - a));
        scratch.assign(first.substr(u(a)));
        scratch.append(second.substr(0, u(b - na)));
        return scratch;
    }

    // The first occurrence of a non-empty pattern starting at or after `from`, or npos.
    std::size_t find(std::u16string_view pattern, std::size_t from, std::u16string& scratch) const {
        constexpr std::size_t npos = std::u16string_view::npos;
        const std::size_t na = first.size();
        const std::size_t m = pattern.size();
        if (from <= na) {
            const std::size_t at = findUnits(first, pattern, from);
            if (at != npos) return at;
        }
        // Occurrences that start in the first part and end in the second.
        if (m >= 2 && na > 0 && !second.empty()) {
            const std::size_t lo = std::max(na >= m - 1 ? na - (m - 1) : 0, from);
            if (lo < na) {
                scratch.assign(first.substr(lo));
                scratch.append(second.substr(0, std::min(second.size(), m - 1)));
                const std::size_t at = findUnits(scratch, pattern, 0);
                if (at != npos && lo + at < na) return lo + at;
            }
        }
        const std::size_t at = findUnits(second, pattern, from > na ? from - na : 0);
        return at == npos ? npos : na + at;
    }
};

// Occurrences of pattern in text, counted from the left with each search going on after the
// end of the previous occurrence; an empty pattern has none. Stops counting at `enough`.
int countOccurrences(const SplitText& text, std::u16string_view pattern, int enough, std::u16string& scratch) {
    if (pattern.empty()) return 0;
    int count = 0;
    std::size_t from = 0;
    while (count < enough) {
        const auto at = text.find(pattern, from, scratch);
        if (at == std::u16string_view::npos) break;
        ++count;
        from = at + pattern.size();
    }
    return count;
}

// patch_addContext on a text held in two pieces.
void addContext(const DiffMatchPatch& dmp, Patch& patch, const SplitText& text) {
    if (text.size() == 0) return;
    std::u16string patternScratch, searchScratch, scratch;
    std::u16string_view pattern = text.slice(patch.start2, patch.start2 + patch.length1, patternScratch);
    Index padding = 0;
    // Widen the pattern until it is unique, without outgrowing what the matcher takes.
    while (countOccurrences(text, pattern, 2, searchScratch) >= 2 &&
           len(pattern) < static_cast<Index>(dmp.Match_MaxBits) - 2 * static_cast<Index>(dmp.Patch_Margin)) {
        padding += dmp.Patch_Margin;
        const Index from = std::max<Index>(0, patch.start2 - padding);
        pattern = text.slice(from, from + patch.length1 + 2 * padding, patternScratch);
        if (dmp.Patch_Margin <= 0) break;
    }
    // One more margin of context.
    padding += dmp.Patch_Margin;

    const std::u16string prefix(text.slice(std::max<Index>(0, patch.start2 - padding), patch.start2, scratch));
    const Index suffixStart = patch.start2 + patch.length1;
    const std::u16string suffix(suffixStart > text.size() ? std::u16string_view()
                                                          : text.slice(suffixStart, suffixStart + padding, scratch));
    const Index prefixLength = len(prefix);
    const Index suffixLength = len(suffix);
    if (!prefix.empty()) patch.diffs.insert(patch.diffs.begin(), Diff(Operation::equal, prefix));
    if (!suffix.empty()) patch.diffs.emplace_back(Operation::equal, suffix);

    patch.start1 -= prefixLength;
    patch.start2 -= prefixLength;
    patch.length1 += prefixLength + suffixLength;
    patch.length2 += prefixLength + suffixLength;
}

// Whether the equal and deleted texts of diffs, in order, are exactly text.
bool isFirstTextOf(std::u16string_view text, const Diffs& diffs) {
    std::size_t at = 0;
    for (const Diff& d : diffs) {
        if (d.operation == Operation::insert) continue;
        if (d.text.size() > text.size() - at || text.compare(at, d.text.size(), d.text) != 0) return false;
        at += d.text.size();
    }
    return at == text.size();
}

}  // namespace

void DiffMatchPatch::patch_addContext(Patch& patch, std::u16string_view text) const {
    addContext(*this, patch, SplitText{text, {}});
}

Patches DiffMatchPatch::patch_make(std::u16string_view text1, std::u16string_view text2) const {
    Diffs diffs = diff_main(text1, text2, true);
    if (diffs.size() > 2) {
        diff_cleanupSemantic(diffs);
        diff_cleanupEfficiency(diffs);
    }
    return patch_make(text1, diffs);
}

Patches DiffMatchPatch::patch_make(const Diffs& diffs) const { return patch_make(diff_text1(diffs), diffs); }

Patches DiffMatchPatch::patch_make(std::u16string_view text1, std::u16string_view /*text2*/,
                                   const Diffs& diffs) const {
    return patch_make(text1, diffs);
}

namespace {

// patch_make for a text that is not the first text of the diffs: the source text is edited
// diff by diff as the reference algorithm does.
Patches patchMakeByCopies(const DiffMatchPatch& dmp, std::u16string_view text1, const Diffs& diffs) {
    Patches patches;
    if (diffs.empty()) return patches;
    Patch patch;
    Index count1 = 0;  // position in the source text
    Index count2 = 0;  // position in the target text
    // The source text as it stands before the current patch, and with every diff so far
    // applied; each patch takes its context from the former.
    std::u16string prepatch(text1);
    std::u16string postpatch(text1);
    const Index margin2 = 2 * static_cast<Index>(dmp.Patch_Margin);
    for (std::size_t x = 0; x < diffs.size(); ++x) {
        const Diff& d = diffs[x];
        const Index n = len(d.text);
        if (patch.diffs.empty() && d.operation != Operation::equal) {
            // A new patch starts here.
            patch.start1 = count1;
            patch.start2 = count2;
        }
        switch (d.operation) {
            case Operation::insert: {
                patch.diffs.push_back(d);
                patch.length2 += n;
                const auto at = static_cast<std::size_t>(std::clamp<Index>(count2, 0, len(postpatch)));
                postpatch.insert(at, d.text);
                break;
            }
            case Operation::delete_: {
                patch.length1 += n;
                patch.diffs.push_back(d);
                const auto at = static_cast<std::size_t>(std::clamp<Index>(count2, 0, len(postpatch)));
                postpatch.erase(at, static_cast<std::size_t>(n));
                break;
            }
            case Operation::equal:
                if (n <= margin2 && !patch.diffs.empty() && x + 1 != diffs.size()) {
                    // A small equality inside a patch.
                    patch.diffs.push_back(d);
                    patch.length1 += n;
                    patch.length2 += n;
                }
                if (n >= margin2 && !patch.diffs.empty()) {
                    // Time for a new patch.
                    dmp.patch_addContext(patch, prepatch);
                    patches.push_back(std::move(patch));
                    patch = Patch();
                    // The next patch is made against the text with this one applied.
                    prepatch = postpatch;
                    count1 = count2;
                }
                break;
        }
        if (d.operation != Operation::insert) count1 += n;
        if (d.operation != Operation::delete_) count2 += n;
    }
    if (!patch.diffs.empty()) {
        dmp.patch_addContext(patch, prepatch);
        patches.push_back(std::move(patch));
    }
    return patches;
}

}  // namespace

Patches DiffMatchPatch::patch_make(std::u16string_view text1, const Diffs& diffs) const {
    Patches patches;
    if (diffs.empty()) return patches;
    if (!isFirstTextOf(text1, diffs)) return patchMakeByCopies(*this, text1, diffs);
    // With every diff so far applied, the source text is text2[0, count2) + text1[done1, end).
    // Each patch takes its context from that text as it stood when the patch began:
    // text2[0, pre2) + text1[pre1, end).
    const std::u16string text2 = diff_text2(diffs);
    const std::u16string_view target(text2);
    Patch patch;
    Index count1 = 0;  // position in the text the current patch is made against
    Index count2 = 0;  // position in the target text
    Index done1 = 0;   // position in text1
    Index pre1 = 0, pre2 = 0;
    const Index margin2 = 2 * static_cast<Index>(Patch_Margin);
    const auto u = [](Index v) { return static_cast<std::size_t>(v); };
    for (std::size_t x = 0; x < diffs.size(); ++x) {
        const Diff& d = diffs[x];
        const Index n = len(d.text);
        if (patch.diffs.empty() && d.operation != Operation::equal) {
            // A new patch starts here.
            patch.start1 = count1;
            patch.start2 = count2;
        }
        switch (d.operation) {
            case Operation::insert:
                patch.diffs.push_back(d);
                patch.length2 += n;
                break;
            case Operation::delete_:
                patch.length1 += n;
                patch.diffs.push_back(d);
                break;
            case Operation::equal:
                if (n <= margin2 && !patch.diffs.empty() && x + 1 != diffs.size()) {
                    // A small equality inside a patch.
                    patch.diffs.push_back(d);
                    patch.length1 += n;
                    patch.length2 += n;
                }
                if (n >= margin2 && !patch.diffs.empty()) {
                    // Time for a new patch.
                    addContext(*this, patch, SplitText{target.substr(0, u(pre2)), text1.substr(u(pre1))});
                    patches.push_back(std::move(patch));
                    patch = Patch();
                    // The next patch is made against the text with this one applied.
                    pre1 = done1;
                    pre2 = count2;
                    count1 = count2;
                }
                break;
        }
        if (d.operation != Operation::insert) {
            count1 += n;
            done1 += n;
        }
        if (d.operation != Operation::delete_) count2 += n;
    }
    if (!patch.diffs.empty()) {
        addContext(*this, patch, SplitText{target.substr(0, u(pre2)), text1.substr(u(pre1))});
        patches.push_back(std::move(patch));
    }
    return patches;
}

Patches DiffMatchPatch::patch_make(const PatchMakeArg& a, const PatchMakeArg& b, const PatchMakeArg& c) const {
    const auto* aText = std::get_if<std::u16string>(&a.value);
    const auto* aDiffs = std::get_if<Diffs>(&a.value);
    const auto* bText = std::get_if<std::u16string>(&b.value);
    const auto* bDiffs = std::get_if<Diffs>(&b.value);
    const bool bAbsent = std::holds_alternative<std::monostate>(b.value);
    const auto* cDiffs = std::get_if<Diffs>(&c.value);
    const bool cAbsent = std::holds_alternative<std::monostate>(c.value);

    if (aText && bText && cAbsent) return patch_make(std::u16string_view(*aText), std::u16string_view(*bText));
    if (aDiffs && bAbsent && cAbsent) return patch_make(*aDiffs);
    if (aText && bDiffs && cAbsent) return patch_make(std::u16string_view(*aText), *bDiffs);
    if (aText && bText && cDiffs) return patch_make(std::u16string_view(*aText), std::u16string_view(*bText), *cDiffs);
    throw DiffMatchPatchError(kUnknownPatchMakeFormatMessage);
}

Patches DiffMatchPatch::patch_deepCopy(const Patches& patches) const {
    return patches;  // patches and diffs are values: a copy shares nothing
}

std::u16string DiffMatchPatch::patch_addPadding(Patches& patches) const {
    const Index paddingLength = std::max(0, Patch_Margin);
    std::u16string padding;
    for (Index k = 1; k <= paddingLength; ++k) padding.push_back(static_cast<char16_t>(k));
    if (patches.empty()) return padding;

    // Bump all the patches forward.
    for (Patch& p : patches) {
        p.start1 += paddingLength;
        p.start2 += paddingLength;
    }

    // Padding at the start of the first patch.
    Patch& first = patches.front();
    if (first.diffs.empty() || first.diffs.front().operation != Operation::equal) {
        first.diffs.insert(first.diffs.begin(), Diff(Operation::equal, padding));
        first.start1 -= paddingLength;
        first.start2 -= paddingLength;
        first.length1 += paddingLength;
        first.length2 += paddingLength;
    } else if (paddingLength > len(first.diffs.front().text)) {
        // The leading equality grows to the padding length.
        std::u16string& text = first.diffs.front().text;
        const Index extra = paddingLength - len(text);
        text.insert(0, padding.substr(text.size()));
        first.start1 -= extra;
        first.start2 -= extra;
        first.length1 += extra;
        first.length2 += extra;
    }

    // Padding at the end of the last patch.
    Patch& last = patches.back();
    if (last.diffs.empty() || last.diffs.back().operation != Operation::equal) {
        last.diffs.emplace_back(Operation::equal, padding);
        last.length1 += paddingLength;
        last.length2 += paddingLength;
    } else if (paddingLength > len(last.diffs.back().text)) {
        std::u16string& text = last.diffs.back().text;
        const Index extra = paddingLength - len(text);
        text += padding.substr(0, static_cast<std::size_t>(extra));
        last.length1 += extra;
        last.length2 += extra;
    }
    return padding;
}

namespace {

// patch_splitMax that also tells, for every resulting patch, the index of the patch it came
// from.
void splitMax(const DiffMatchPatch& dmp, Patches& patches, std::vector<std::size_t>* sources) {
    const Index patchSize = dmp.Match_MaxBits;
    const Index margin = std::max(0, dmp.Patch_Margin);
    Patches out;
    out.reserve(patches.size());
    std::vector<std::size_t> outSources;
    for (std::size_t x = 0; x < patches.size(); ++x) {
        if (patches[x].length1 <= patchSize) {
            out.push_back(std::move(patches[x]));
            outSources.push_back(x);
            continue;
        }
        // Cut the big patch into pieces, front to back.
        Patch& big = patches[x];
        std::size_t front = 0;  // the big patch's diffs before `front` are used up
        Index start1 = big.start1;
        Index start2 = big.start2;
        std::u16string precontext;
        while (front < big.diffs.size()) {
            Patch patch;
            bool empty = true;
            patch.start1 = start1 - len(precontext);
            patch.start2 = start2 - len(precontext);
            if (!precontext.empty()) {
                patch.length1 = patch.length2 = len(precontext);
                patch.diffs.emplace_back(Operation::equal, precontext);
            }
            const std::size_t frontBefore = front;
            const Index lengthBefore = patch.length1;
            while (front < big.diffs.size() && patch.length1 < patchSize - margin) {
                Diff& d = big.diffs[front];
                const Index n = len(d.text);
                if (d.operation == Operation::insert) {
                    // Insertions are harmless: moved whole.
                    patch.length2 += n;
                    start2 += n;
                    patch.diffs.push_back(std::move(d));
                    ++front;
                    empty = false;
                } else if (d.operation == Operation::delete_ && patch.diffs.size() == 1 &&
                           patch.diffs.front().operation == Operation::equal && n > 2 * patchSize) {
                    // A very long deletion right after the context: moved whole, and placed by
                    // its first and last units when applied.
                    patch.length1 += n;
                    start1 += n;
                    empty = false;
                    patch.diffs.push_back(std::move(d));
                    ++front;
                } else {
                    // As much of a deletion or equality as still fits.
                    const Index take = std::min(n, patchSize - patch.length1 - margin);
                    const auto ut = static_cast<std::size_t>(std::max<Index>(0, take));
                    patch.length1 += static_cast<Index>(ut);
                    start1 += static_cast<Index>(ut);
                    if (d.operation == Operation::equal) {
                        patch.length2 += static_cast<Index>(ut);
                        start2 += static_cast<Index>(ut);
                    } else {
                        empty = false;
                    }
                    patch.diffs.emplace_back(d.operation, d.text.substr(0, ut));
                    if (ut == d.text.size())
                        ++front;
                    else
                        d.text.erase(0, ut);
                }
            }
            if (front == frontBefore && patch.length1 == lengthBefore) {
                // Settings where the context alone fills a piece: take the next diff whole so
                // that the split always ends.
                Diff& d = big.diffs[front];
                const Index n = len(d.text);
                if (d.operation != Operation::insert) {
                    patch.length1 += n;
                    start1 += n;
                }
                if (d.operation != Operation::delete_) {
                    patch.length2 += n;
                    start2 += n;
                }
                if (d.operation != Operation::equal) empty = false;
                patch.diffs.push_back(std::move(d));
                ++front;
            }
            // Context for the next piece: the end of this piece's second text.
            std::u16string text2 = dmp.diff_text2(patch.diffs);
            precontext = text2.substr(text2.size() - std::min<std::size_t>(text2.size(), static_cast<std::size_t>(margin)));
            // Context after this piece: the start of what remains of the big patch.
            std::u16string postcontext;
            for (std::size_t k = front; k < big.diffs.size() && static_cast<Index>(postcontext.size()) < margin; ++k) {
                if (big.diffs[k].operation != Operation::insert) postcontext += big.diffs[k].text;
            }
            if (static_cast<Index>(postcontext.size()) > margin) postcontext.resize(static_cast<std::size_t>(margin));
            if (!postcontext.empty()) {
                patch.length1 += len(postcontext);
                patch.length2 += len(postcontext);
                if (!patch.diffs.empty() && patch.diffs.back().operation == Operation::equal)
                    patch.diffs.back().text += postcontext;
                else
                    patch.diffs.emplace_back(Operation::equal, std::move(postcontext));
            }
            if (!empty) {
                out.push_back(std::move(patch));
                outSources.push_back(x);
            }
        }
    }
    patches = std::move(out);
    if (sources) *sources = std::move(outSources);
}

}  // namespace

void DiffMatchPatch::patch_splitMax(Patches& patches) const { splitMax(*this, patches, nullptr); }

PatchApplyResult DiffMatchPatch::patch_apply(const Patches& given, std::u16string_view source) const {
    PatchApplyResult result;
    if (given.empty()) {
        result.text = std::u16string(source);
        return result;
    }
    // Work on copies: padding and splitting change the patches.
    Patches patches = patch_deepCopy(given);
    const std::u16string padding = patch_addPadding(patches);
    std::u16string text;
    text.reserve(source.size() + 2 * padding.size());
    text += padding;
    text += source;
    text += padding;
    splitMax(*this, patches, &result.sources);

    const Index maxBits = Match_MaxBits;
    // The offset between where patches were expected and where they were found.
    Index delta = 0;
    result.results.assign(patches.size(), false);
    for (std::size_t x = 0; x < patches.size(); ++x) {
        const Patch& patch = patches[x];
        const Index expected = patch.start2 + delta;
        const std::u16string text1 = diff_text1(patch.diffs);
        const Index n1 = len(text1);
        Index start = -1;
        Index end = -1;
        if (maxBits > 0 && n1 > maxBits) {
            // A long deletion: place it by its first and last units.
            start = match_main(text, std::u16string_view(text1).substr(0, static_cast<std::size_t>(maxBits)), expected);
            if (start != -1) {
                end = match_main(text, std::u16string_view(text1).substr(static_cast<std::size_t>(n1 - maxBits)),
                                 expected + n1 - maxBits);
                if (end == -1 || start >= end) start = -1;  // no consistent place
            }
        } else {
            start = match_main(text, text1, expected);
        }

        if (start == -1) {
            // No place for this patch: skip it and correct the later expected places.
            result.results[x] = false;
            delta -= patch.length2 - patch.length1;
            continue;
        }
        result.results[x] = true;
        delta = start - expected;
        const std::u16string_view text2 =
            end == -1 ? slice(text, start, start + n1) : slice(text, start, end + maxBits);
        if (text1 == text2) {
            // A perfect match: put the patch's second text in place of its first.
            const std::u16string replacement = diff_text2(patch.diffs);
            const auto at = static_cast<std::size_t>(std::clamp<Index>(start, 0, len(text)));
            const auto count = std::min<std::size_t>(static_cast<std::size_t>(n1), text.size() - at);
            text.replace(at, count, replacement);
            continue;
        }
        // An imperfect match: map the patch's edits through a diff of the two first texts.
        Diffs diffs = diff_main(text1, text2, false);
        if (maxBits > 0 && n1 > maxBits &&
            static_cast<double>(diff_levenshtein(diffs)) / static_cast<double>(n1) > Patch_DeleteThreshold) {
            // The end points match, but the content between them differs too much.
            result.results[x] = false;
            continue;
        }
        diff_cleanupSemanticLossless(diffs);
        Index index1 = 0;
        for (const Diff& mod : patch.diffs) {
            Index index2 = 0;
            if (mod.operation != Operation::equal) index2 = diff_xIndex(diffs, index1);
            if (mod.operation == Operation::insert) {
                const auto at = static_cast<std::size_t>(std::clamp<Index>(start + index2, 0, len(text)));
                text.insert(at, mod.text);
            } else if (mod.operation == Operation::delete_) {
                const Index from = std::clamp<Index>(start + index2, 0, len(text));
                const Index to = std::clamp<Index>(start + diff_xIndex(diffs, index1 + len(mod.text)), 0, len(text));
                if (to > from) text.erase(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
            }
            if (mod.operation != Operation::delete_) index1 += len(mod.text);
        }
    }
    // Strip the padding.
    const Index pad = len(padding);
    const Index total = len(text);
    const Index from = std::min(pad, total);
    const Index to = std::max(from, total - pad);
    result.text = text.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
    return result;
}

}  // namespace zendle
