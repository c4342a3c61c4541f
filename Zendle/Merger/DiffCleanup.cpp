// Clean-ups of diff lists: merge, semantic (with its lossless boundary shifting and the
// overlap split) and efficiency.
#include <algorithm>
#include <span>
#include <vector>

#include "Zendle/Merger/DiffInternal.h"
#include "Zendle/Merger/DiffMatchPatch.h"

namespace zendle {

using namespace dmp_detail;

namespace {

bool endsWith(std::u16string_view s, std::u16string_view end) {
    return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}
bool startsWith(std::u16string_view s, std::u16string_view start) {
    return s.size() >= start.size() && s.substr(0, start.size()) == start;
}

// The blank-line tests of one buffer e1 + edit + e2 whose boundaries slide: the first
// equality is always a prefix of the buffer and the second a suffix, so the matches that lie
// wholly inside them are found once for all positions.
class SlidingBuffer {
public:
    // Holds `buf` (owned by the caller, who reuses its storage) for the lifetime of this object.
    explicit SlidingBuffer(const std::u16string& buf) : buf_(buf) {}

    std::u16string_view view() const { return buf_; }

    // "\n\r?\n$" in buf[0, p).
    bool blankEndInPrefix(Index p) {
        const std::u16string_view s = buf_;
        if (blankLineEndsAt(s.substr(0, static_cast<std::size_t>(p)), static_cast<std::size_t>(p))) return true;
        // The earliest blank line followed by a line terminator lies in every prefix that still
        // holds that terminator. Such a match ends just after a line feed; the line feeds are
        // visited from the start, only as far as the prefixes asked about reach.
        const auto up = static_cast<std::size_t>(p);
        while (firstInnerBlankEnd_ < 0 && forwardNext_ < s.size()) {
            const std::size_t q = findUnit(s, u'\n', forwardNext_);
            if (q == std::u16string_view::npos || q + 1 >= s.size()) {
                forwardNext_ = s.size();
                break;
            }
            if (q + 1 >= up) {
                forwardNext_ = q;  // not needed for this prefix; looked at again for a longer one
                break;
            }
            forwardNext_ = q + 1;
            if (blankLineEndsAt(s, q + 1) && isLineTerminator(s[q + 1])) firstInnerBlankEnd_ = static_cast<Index>(q + 1);
        }
        return firstInnerBlankEnd_ >= 0 && firstInnerBlankEnd_ < p;
    }
    // "^\r?\n\r?\n" in buf[p, end).
    bool blankStartInSuffix(Index p) {
        const std::u16string_view s = buf_;
        if (blankLineStartsAt(s.substr(static_cast<std::size_t>(p)), 0)) return true;
        // The latest blank line at a line start after a line terminator lies in every suffix
        // that still holds that terminator. Such a match starts at a line feed or at a carriage
        // return just before one; the line feeds are visited from the end, only as far as the
        // suffixes asked about reach.
        const auto up = static_cast<std::size_t>(p);
        while (lastInnerBlankStart_ < 0 && backwardEnd_ > 0) {
            const std::size_t q = findUnitBackward(s, u'\n', backwardEnd_);
            if (q == std::u16string_view::npos || q < 1) {
                backwardEnd_ = 0;
                break;
            }
            if (q <= up) {
                backwardEnd_ = q + 1;  // not needed for this suffix; looked at again for a longer one
                break;
            }
            backwardEnd_ = q;
            if (lineStartAt(s, q) && blankLineStartsAt(s, q)) {
                lastInnerBlankStart_ = static_cast<Index>(q);
            } else if (q >= 2 && s[q - 1] == u'\r' && lineStartAt(s, q - 1) && blankLineStartsAt(s, q - 1)) {
                lastInnerBlankStart_ = static_cast<Index>(q - 1);
            }
        }
        return lastInnerBlankStart_ > p;
    }

private:
    const std::u16string& buf_;
    std::size_t forwardNext_ = 1;      // where the search for the next line feed goes on
    std::size_t backwardEnd_ = buf_.size();  // the line feeds before this are not looked at yet
    Index firstInnerBlankEnd_ = -1;
    Index lastInnerBlankStart_ = -1;
};

}  // namespace

int DiffMatchPatch::diff_cleanupSemanticScore(std::u16string_view one, std::u16string_view two) const {
    if (one.empty() || two.empty()) return 6;  // edges are the best boundaries
    return boundaryScore(
        one.back(), two.front(), [&] { return hasBlankLineEnd(one); }, [&] { return hasBlankLineStart(two); });
}

void DiffMatchPatch::diff_cleanupMerge(Diffs& diffs) const {
    if (diffs.empty()) return;
    diffs.emplace_back(Operation::equal, std::u16string());  // closes the last run
    Diffs out;
    out.reserve(diffs.size());
    std::size_t countDelete = 0, countInsert = 0;
    std::u16string textDelete, textInsert;
    std::size_t runStart = 0;  // the edits gathered since the last equality: diffs[runStart, i)
    for (std::size_t i = 0; i < diffs.size(); ++i) {
        Diff& d = diffs[i];
        const auto run = [&] { return std::span<Diff>(diffs.data() + runStart, i - runStart); };
        switch (d.operation) {
            case Operation::insert:
                ++countInsert;
                break;
            case Operation::delete_:
                ++countDelete;
                break;
            case Operation::equal:
                if (countDelete + countInsert > 1) {
                    // The run's deleted and inserted texts, each joined in order.
                    for (Diff& r : run()) {
                        std::u16string& joined = r.operation == Operation::insert ? textInsert : textDelete;
                        if (joined.empty())
                            joined = std::move(r.text);
                        else
                            joined += r.text;
                    }
                    if (countDelete != 0 && countInsert != 0) {
                        // Factor out the common prefix, onto the equality before the run.
                        Index common = diff_commonPrefix(textInsert, textDelete);
                        if (common != 0) {
                            const auto c = static_cast<std::size_t>(common);
                            if (!out.empty() && out.back().operation == Operation::equal)
                                out.back().text.append(textInsert, 0, c);
                            else
                                out.insert(out.begin(), Diff(Operation::equal, textInsert.substr(0, c)));
                            textInsert.erase(0, c);
                            textDelete.erase(0, c);
                        }
                        // Factor out the common suffix, onto this equality.
                        common = diff_commonSuffix(textInsert, textDelete);
                        if (common != 0) {
                            const auto c = static_cast<std::size_t>(common);
                            d.text.insert(0, textInsert, textInsert.size() - c, c);
                            textInsert.erase(textInsert.size() - c);
                            textDelete.erase(textDelete.size() - c);
                        }
                    }
                    // One deletion, then one insertion, each when not empty.
                    if (!textDelete.empty()) out.emplace_back(Operation::delete_, std::move(textDelete));
                    if (!textInsert.empty()) out.emplace_back(Operation::insert, std::move(textInsert));
                    out.push_back(std::move(d));
                } else if (runStart == i && !out.empty() && out.back().operation == Operation::equal) {
                    // Join this equality onto the previous one.
                    out.back().text += d.text;
                } else {
                    for (Diff& r : run()) out.push_back(std::move(r));
                    out.push_back(std::move(d));
                }
                runStart = i + 1;
                countDelete = countInsert = 0;
                textDelete.clear();
                textInsert.clear();
                break;
        }
    }
    if (!out.empty() && out.back().text.empty()) out.pop_back();
    diffs = std::move(out);

    // Second pass: slide single edits surrounded by equalities over one of them, e.g.
    // A<ins>BA</ins>C -> <ins>AB</ins>AC.
    bool changes = false;
    std::size_t pointer = 1;
    while (pointer + 1 < diffs.size()) {
        Diff& prev = diffs[pointer - 1];
        Diff& cur = diffs[pointer];
        Diff& next = diffs[pointer + 1];
        if (prev.operation == Operation::equal && next.operation == Operation::equal) {
            if (endsWith(cur.text, prev.text)) {
                // Shift the edit over the previous equality.
                cur.text = prev.text + cur.text.substr(0, cur.text.size() - prev.text.size());
                next.text = prev.text + next.text;
                diffs.erase(diffs.begin() + static_cast<std::ptrdiff_t>(pointer - 1));
                changes = true;
            } else if (startsWith(cur.text, next.text)) {
                // Shift the edit over the next equality.
                prev.text += next.text;
                cur.text = cur.text.substr(next.text.size()) + next.text;
                diffs.erase(diffs.begin() + static_cast<std::ptrdiff_t>(pointer + 1));
                changes = true;
            }
        }
        ++pointer;
    }
    // A shift can make new merges possible.
    if (changes) diff_cleanupMerge(diffs);
}

void DiffMatchPatch::diff_cleanupSemantic(Diffs& diffs) const {
    bool changes = false;
    std::vector<std::size_t> equalities;  // indices of equalities
    bool hasLastEquality = false;
    std::u16string lastEquality;
    // Units inserted and deleted before and after the last equality.
    Index insertions1 = 0, deletions1 = 0, insertions2 = 0, deletions2 = 0;
    Index pointer = 0;
    while (pointer < static_cast<Index>(diffs.size())) {
        const Diff& d = diffs[static_cast<std::size_t>(pointer)];
        if (d.operation == Operation::equal) {
            equalities.push_back(static_cast<std::size_t>(pointer));
            insertions1 = insertions2;
            deletions1 = deletions2;
            insertions2 = deletions2 = 0;
            lastEquality = d.text;
            hasLastEquality = !lastEquality.empty();
        } else {
            if (d.operation == Operation::insert)
                insertions2 += len(d.text);
            else
                deletions2 += len(d.text);
            // An equality no longer than the edits on both of its sides is folded into them.
            const Index n = len(lastEquality);
            if (hasLastEquality && n <= std::max(insertions1, deletions1) && n <= std::max(insertions2, deletions2)) {
                const std::size_t at = equalities.back();
                diffs.insert(diffs.begin() + static_cast<std::ptrdiff_t>(at), Diff(Operation::delete_, lastEquality));
                diffs[at + 1].operation = Operation::insert;
                equalities.pop_back();  // the equality just folded
                if (!equalities.empty()) equalities.pop_back();  // the one before needs a new look
                pointer = equalities.empty() ? -1 : static_cast<Index>(equalities.back());
                insertions1 = deletions1 = insertions2 = deletions2 = 0;
                hasLastEquality = false;
                lastEquality.clear();
                changes = true;
            }
        }
        ++pointer;
    }

    if (changes) diff_cleanupMerge(diffs);
    diff_cleanupSemanticLossless(diffs);

    // Overlaps of a deletion and an insertion: <del>abcxxx</del><ins>xxxdef</ins> ->
    // <del>abc</del>xxx<ins>def</ins>, and <del>xxxabc</del><ins>defxxx</ins> ->
    // <ins>def</ins>xxx<del>abc</del>. Only when the overlap is at least half of one side.
    std::size_t p = 1;
    while (p < diffs.size()) {
        if (diffs[p - 1].operation == Operation::delete_ && diffs[p].operation == Operation::insert) {
            const std::u16string deletion = diffs[p - 1].text;
            const std::u16string insertion = diffs[p].text;
            const Index overlap1 = diff_commonOverlap(deletion, insertion);
            const Index overlap2 = diff_commonOverlap(insertion, deletion);
            const Index nd = len(deletion);
            const Index ni = len(insertion);
            if (overlap1 >= overlap2) {
                if (2 * overlap1 >= nd || 2 * overlap1 >= ni) {
                    const auto o = static_cast<std::size_t>(overlap1);
                    diffs.insert(diffs.begin() + static_cast<std::ptrdiff_t>(p),
                                 Diff(Operation::equal, insertion.substr(0, o)));
                    diffs[p - 1].text = deletion.substr(0, deletion.size() - o);
                    diffs[p + 1].text = insertion.substr(o);
                    ++p;
                }
            } else if (2 * overlap2 >= nd || 2 * overlap2 >= ni) {
                const auto o = static_cast<std::size_t>(overlap2);
                diffs.insert(diffs.begin() + static_cast<std::ptrdiff_t>(p),
                             Diff(Operation::equal, deletion.substr(0, o)));
                diffs[p - 1] = Diff(Operation::insert, insertion.substr(0, insertion.size() - o));
                diffs[p + 1] = Diff(Operation::delete_, deletion.substr(o));
                ++p;
            }
            ++p;
        }
        ++p;
    }
}

void DiffMatchPatch::diff_cleanupSemanticLossless(Diffs& diffs) const {
    std::size_t pointer = 1;
    std::u16string joined;  // eq1 + edit + eq2 of the current candidate, its storage reused
    // Single edits surrounded by equalities.
    while (pointer + 1 < diffs.size()) {
        if (diffs[pointer - 1].operation == Operation::equal && diffs[pointer + 1].operation == Operation::equal) {
            const std::u16string& eq1 = diffs[pointer - 1].text;
            const std::u16string& edit = diffs[pointer].text;
            const std::u16string& eq2 = diffs[pointer + 1].text;
            // Every candidate splits the same buffer eq1 + edit + eq2: the first equality is
            // buf[0, p), the edit buf[p, p + n), the second equality the rest.
            const Index n = len(edit);
            const Index commonOffset = diff_commonSuffix(eq1, edit);
            if (commonOffset == 0 && (n == 0 || eq2.empty() || edit.front() != eq2.front())) {
                // The edit cannot slide either way: its place is the only candidate.
                ++pointer;
                continue;
            }
            Index pos = len(eq1) - commonOffset;  // shifted as far left as it goes
            joined.clear();
            joined.reserve(eq1.size() + edit.size() + eq2.size());
            joined.append(eq1).append(edit).append(eq2);
            SlidingBuffer buffer(joined);
            const std::u16string_view s = buffer.view();
            const Index total = len(s);

            auto scoreAt = [&](Index p) {
                const auto up = static_cast<std::size_t>(p);
                const auto un = static_cast<std::size_t>(n);
                const std::u16string_view editView = s.substr(up, un);
                int score = 0;
                // Boundary between the first equality and the edit.
                if (p == 0 || n == 0)
                    score += 6;
                else
                    score += boundaryScore(
                        s[up - 1], s[up], [&] { return buffer.blankEndInPrefix(p); },
                        [&] { return hasBlankLineStart(editView); });
                // Boundary between the edit and the second equality.
                if (n == 0 || p + n == total)
                    score += 6;
                else
                    score += boundaryScore(
                        s[up + un - 1], s[up + un], [&] { return hasBlankLineEnd(editView); },
                        [&] { return buffer.blankStartInSuffix(p + n); });
                return score;
            };

            Index bestPos = pos;
            int bestScore = scoreAt(pos);
            // Step right while the edit's first unit equals the second equality's first unit;
            // a tie moves the edit to the right.
            while (n > 0 && pos + n < total && s[static_cast<std::size_t>(pos)] == s[static_cast<std::size_t>(pos + n)]) {
                ++pos;
                const int score = scoreAt(pos);
                if (score >= bestScore) {
                    bestScore = score;
                    bestPos = pos;
                }
            }

            if (bestPos != len(eq1)) {
                // The edit moved: write the best texts back.
                std::u16string bestEq1(s.substr(0, static_cast<std::size_t>(bestPos)));
                std::u16string bestEdit(s.substr(static_cast<std::size_t>(bestPos), static_cast<std::size_t>(n)));
                std::u16string bestEq2(s.substr(static_cast<std::size_t>(bestPos + n)));
                if (!bestEq1.empty()) {
                    diffs[pointer - 1].text = std::move(bestEq1);
                } else {
                    diffs.erase(diffs.begin() + static_cast<std::ptrdiff_t>(pointer - 1));
                    --pointer;
                }
                diffs[pointer].text = std::move(bestEdit);
                if (!bestEq2.empty()) {
                    diffs[pointer + 1].text = std::move(bestEq2);
                } else {
                    diffs.erase(diffs.begin() + static_cast<std::ptrdiff_t>(pointer + 1));
                    // The loop's step would skip the diff now at pointer + 1 otherwise.
                    if (pointer == 0) {
                        continue;
                    }
                    --pointer;
                }
            }
        }
        ++pointer;
    }
}

void DiffMatchPatch::diff_cleanupEfficiency(Diffs& diffs) const {
    bool changes = false;
    std::vector<std::size_t> equalities;
    bool hasLastEquality = false;
    std::u16string lastEquality;
    // Whether an insertion or deletion comes before and after the last equality.
    bool preIns = false, preDel = false, postIns = false, postDel = false;
    Index pointer = 0;
    while (pointer < static_cast<Index>(diffs.size())) {
        const Diff& d = diffs[static_cast<std::size_t>(pointer)];
        if (d.operation == Operation::equal) {
            if (len(d.text) < Diff_EditCost && (postIns || postDel)) {
                // A candidate equality.
                equalities.push_back(static_cast<std::size_t>(pointer));
                preIns = postIns;
                preDel = postDel;
                lastEquality = d.text;
                hasLastEquality = !lastEquality.empty();
            } else {
                // Not a candidate, and can never become one.
                equalities.clear();
                hasLastEquality = false;
                lastEquality.clear();
            }
            postIns = postDel = false;
        } else {
            if (d.operation == Operation::delete_)
                postDel = true;
            else
                postIns = true;
            // A short equality between edits is folded into them when edits of both kinds lie
            // on both of its sides, or when it is shorter than half an edit's cost and edits
            // lie on three of those four places.
            const int flags = int(preIns) + int(preDel) + int(postIns) + int(postDel);
            if (hasLastEquality &&
                ((preIns && preDel && postIns && postDel) || (2 * len(lastEquality) < Diff_EditCost && flags == 3))) {
                const std::size_t at = equalities.back();
                diffs.insert(diffs.begin() + static_cast<std::ptrdiff_t>(at), Diff(Operation::delete_, lastEquality));
                diffs[at + 1].operation = Operation::insert;
                equalities.pop_back();
                hasLastEquality = false;
                lastEquality.clear();
                if (preIns && preDel) {
                    // No changes made that could affect previous entries: keep going.
                    postIns = postDel = true;
                    equalities.clear();
                } else {
                    if (!equalities.empty()) equalities.pop_back();
                    pointer = equalities.empty() ? -1 : static_cast<Index>(equalities.back());
                    postIns = postDel = false;
                }
                changes = true;
            }
        }
        ++pointer;
    }
    if (changes) diff_cleanupMerge(diffs);
}

}  // namespace zendle
