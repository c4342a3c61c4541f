// The text-difference engine: diff lists and their clean-ups, the diff computation (Myers'
// O(ND) difference with middle-snake bisection, a half-match split and a line mode), fuzzy
// matching (bitap) and patches with context. Patches live only in memory: there is no text
// form of a patch list.
//
// Units: every length, offset, slice, comparison and search counts UTF-16 code units and
// compares them exactly, unit by unit: no normalisation, no grapheme grouping. A character
// outside the Basic Multilingual Plane is two units and may be split between two diffs; lone
// surrogates are ordinary units everywhere, the line mode included.
//
// Errors: the operations that can fail throw DiffMatchPatchError (empty domain, code 0, the
// message as description). Everything else never throws (except std::bad_alloc).
//
// Thread safety: an engine holds only its settings; the const operations may run on several
// threads at once. Diff and patch lists are plain values.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace zendle {

// Positions and lengths in UTF-16 code units; -1 means "not found" where an operation says so.
using Index = std::ptrdiff_t;

// The kind of a diff, in this order.
enum class Operation { delete_, insert, equal };

// "delete", "insert" or "equal".
const char* toString(Operation op);

// One run of text. Two diffs are equal when operation and text are equal.
struct Diff {
    Operation operation = Operation::equal;
    std::u16string text;

    Diff() = default;
    Diff(Operation op, std::u16string t) : operation(op), text(std::move(t)) {}
    bool operator==(const Diff&) const = default;
};

// A diff list: its equal and delete texts in order give the first text, its equal and insert
// texts the second.
using Diffs = std::vector<Diff>;

// One patch: a group of diffs with unchanged context around them.
struct Patch {
    Diffs diffs;        // the changes with their context, in order
    Index start1 = 0;   // offset of the patch in the text it was made from
    Index start2 = 0;   // offset of the patch in the text it produces
    Index length1 = 0;  // length of the patch's first text (its equal and delete diffs)
    Index length2 = 0;  // length of the patch's second text (its equal and insert diffs)

    bool operator==(const Patch&) const = default;
};

using Patches = std::vector<Patch>;

// The error of the engine: empty domain, code 0, the message as its description (what()).
class DiffMatchPatchError : public std::runtime_error {
public:
    explicit DiffMatchPatchError(const std::string& message) : std::runtime_error(message) {}
    std::string domain() const { return {}; }
    int code() const { return 0; }
    std::string description() const { return what(); }
};

// The messages of DiffMatchPatchError.
inline constexpr const char* kPatternTooLongMessage = "Pattern too long for this application.";
inline constexpr const char* kUnknownPatchMakeFormatMessage = "Unknown call format to patch_make.";

// A deadline: seconds on dispatch::Clock::monotonic() (which follows the manual clock in
// tests). Absent: diff_main derives it from Diff_Timeout.
using Deadline = std::optional<double>;

// The result of diff_linesToChars: each text with every line coded as one character whose
// code is the line's index in lineArray (entry 0 is the empty string and never used).
struct LinesToChars {
    std::u16string chars1;
    std::u16string chars2;
    std::vector<std::u16string> lineArray;
};

// Line table of the line mode: line -> index in the line array (heterogeneous look-up).
struct U16Hash {
    using is_transparent = void;
    std::size_t operator()(std::u16string_view s) const noexcept { return std::hash<std::u16string_view>{}(s); }
};
using LineHash = std::unordered_map<std::u16string, std::size_t, U16Hash, std::equal_to<>>;

// diff_halfMatch: {text1 prefix, text1 suffix, text2 prefix, text2 suffix, common middle};
// diff_halfMatchI: {longtext prefix, longtext suffix, shorttext prefix, shorttext suffix,
// common middle}.
using HalfMatch = std::array<std::u16string, 5>;

// The alphabet of a pattern: character -> bit mask with bit (pattern length - i - 1) set for
// every position i where the character occurs.
using MatchAlphabet = std::unordered_map<char16_t, std::uint64_t>;

// The result of patch_apply: the new text and one success flag per applied patch (the
// patches after splitting). sources[i] is the index, in the list given to patch_apply, of
// the patch that applied patch i was cut from (several pieces can share a source).
struct PatchApplyResult {
    std::u16string text;
    std::vector<bool> results;
    std::vector<std::size_t> sources;
};

// One loosely typed argument of the variant form of patch_make: absent, a text or a diff list.
struct PatchMakeArg {
    std::variant<std::monostate, std::u16string, Diffs> value;
    PatchMakeArg() = default;
    explicit PatchMakeArg(std::u16string text) : value(std::move(text)) {}
    explicit PatchMakeArg(Diffs diffs) : value(std::move(diffs)) {}
};

class DiffMatchPatch {
public:
    // Settings, with their defaults. No caller of the merge changes them.
    double Diff_Timeout = 1.0;           // seconds for one top-level diff_main; <= 0: no limit
    int Diff_EditCost = 4;               // cost of an empty edit (diff_cleanupEfficiency)
    double Match_Threshold = 0.5;        // worst accepted fuzzy-match score
    int Match_Distance = 1000;           // distance from the expected place that costs 1.0
    double Patch_DeleteThreshold = 0.5;  // worst accepted difference ratio for a large deletion
    int Patch_Margin = 4;                // context length around each patch
    int Match_MaxBits = 32;              // longest pattern the matcher takes (at most 64)

    // Sets the defaults. The boundary classes of diff_cleanupSemanticScore (not alphanumeric:
    // "[^a-zA-Z0-9]", white space "\s", line break "[\r\n]", blank line at an end of line
    // "\n\r?\n$", blank line at a start of line "^\r?\n\r?\n", all case-insensitive with
    // anchors matching at every line, as ICU matches them) are exact character tests built
    // into the engine, so nothing is compiled here and nothing can fail.
    DiffMatchPatch() = default;

    // ---- Diff computation ----

    // The diff list that turns text1 into text2. checklines allows the line mode for long
    // texts; deadline bounds the work (absent: now + Diff_Timeout, or in effect none when
    // Diff_Timeout <= 0). Past the deadline the result is coarser but still exact: its first
    // and second texts are text1 and text2.
    Diffs diff_main(std::u16string_view text1, std::u16string_view text2, bool checklines = true,
                    Deadline deadline = std::nullopt) const;
    // The core of diff_main for two texts with no common prefix or suffix: containment test,
    // single-character case, half-match split, line mode, else bisection.
    Diffs diff_compute(std::u16string_view text1, std::u16string_view text2, bool checklines,
                       double deadline) const;
    // A quick line-level diff, refined character by character in the replaced stretches.
    Diffs diff_lineMode(std::u16string_view text1, std::u16string_view text2, double deadline) const;
    // Myers' middle-snake search; a delete and insert pair when the deadline passes first.
    Diffs diff_bisect(std::u16string_view text1, std::u16string_view text2, double deadline) const;
    // Diffs text1[0, x) with text2[0, y) and the rests separately, and joins the two lists.
    Diffs diff_bisectSplit(std::u16string_view text1, std::u16string_view text2, Index x, Index y,
                           double deadline) const;
    // Codes every line of both texts as one character (text1 with at most 40,000 distinct
    // lines, then text2 with at most 65,535 in the shared array).
    LinesToChars diff_linesToChars(std::u16string_view text1, std::u16string_view text2) const;
    // Codes one text into line characters, extending lineArray and lineHash; when the array
    // is full (maxLines entries) the rest of the text becomes one line.
    std::u16string diff_linesToCharsMunge(std::u16string_view text, std::vector<std::u16string>& lineArray,
                                          LineHash& lineHash, std::size_t maxLines) const;
    // Turns the texts of a diff list back from line characters into lines, in place.
    void diff_charsToLines(Diffs& diffs, const std::vector<std::u16string>& lineArray) const;
    // A split of the two texts around a long common middle, or none (always none when
    // Diff_Timeout <= 0, so that unlimited time gives the optimal diff).
    std::optional<HalfMatch> diff_halfMatch(std::u16string_view text1, std::u16string_view text2) const;
    // One seed of diff_halfMatch: the quarter of longtext starting at i.
    std::optional<HalfMatch> diff_halfMatchI(std::u16string_view longtext, std::u16string_view shorttext,
                                             Index i) const;

    // ---- Operations on diff lists ----

    // Number of leading units equal in both texts.
    Index diff_commonPrefix(std::u16string_view text1, std::u16string_view text2) const;
    // Number of trailing units equal in both texts.
    Index diff_commonSuffix(std::u16string_view text1, std::u16string_view text2) const;
    // Length of the longest end of text1 that is a start of text2.
    Index diff_commonOverlap(std::u16string_view text1, std::u16string_view text2) const;
    // Removes semantically trivial equalities, then diff_cleanupSemanticLossless, then splits
    // overlaps of a delete and an insert into an equality.
    void diff_cleanupSemantic(Diffs& diffs) const;
    // Slides single edits between equalities to the best boundary (ties to the right).
    void diff_cleanupSemanticLossless(Diffs& diffs) const;
    // Quality of the boundary between two texts: 6 (an empty side), 5 blank line, 4 line
    // break, 3 end of sentence, 2 white space, 1 non-alphanumeric, 0 otherwise.
    int diff_cleanupSemanticScore(std::u16string_view one, std::u16string_view two) const;
    // Removes short equalities that cost more to keep than to fold into the edits.
    void diff_cleanupEfficiency(Diffs& diffs) const;
    // Joins like neighbours, orders delete before insert, factors common prefixes and
    // suffixes out of edit pairs, and slides single edits over neighbouring equalities.
    void diff_cleanupMerge(Diffs& diffs) const;
    // Maps a position in the first text to the matching position in the second.
    Index diff_xIndex(const Diffs& diffs, Index loc) const;
    // Number of inserted, deleted or substituted units.
    Index diff_levenshtein(const Diffs& diffs) const;
    // The first text (equal and delete diffs) and the second text (equal and insert diffs).
    std::u16string diff_text1(const Diffs& diffs) const;
    std::u16string diff_text2(const Diffs& diffs) const;

    // ---- Match ----

    // The best position of pattern in text near loc (clamped to the text), or -1. Throws
    // DiffMatchPatchError(kPatternTooLongMessage) when the fuzzy search is needed and the
    // pattern is longer than Match_MaxBits.
    Index match_main(std::u16string_view text, std::u16string_view pattern, Index loc) const;
    // The bitap fuzzy search; throws DiffMatchPatchError(kPatternTooLongMessage) when
    // Match_MaxBits is not 0 and the pattern is longer than Match_MaxBits.
    Index match_bitap(std::u16string_view text, std::u16string_view pattern, Index loc) const;
    // The alphabet of a pattern.
    MatchAlphabet match_alphabet(std::u16string_view pattern) const;

    // ---- Patch ----

    // Widens a patch, in place, with context from text until the context is unique (or the
    // pattern reaches Match_MaxBits - 2 * Patch_Margin), plus Patch_Margin more.
    void patch_addContext(Patch& patch, std::u16string_view text) const;
    // Diffs text1 against text2 (line mode allowed; semantic and efficiency clean-ups when the
    // list has more than two diffs) and cuts the result into patches.
    Patches patch_make(std::u16string_view text1, std::u16string_view text2) const;
    // Patches for a diff list; the source text is its first text.
    Patches patch_make(const Diffs& diffs) const;
    // Patches for a diff list over text1.
    Patches patch_make(std::u16string_view text1, const Diffs& diffs) const;
    // As the previous form; text2 is not used.
    Patches patch_make(std::u16string_view text1, std::u16string_view text2, const Diffs& diffs) const;
    // The loosely typed form: (text, text, absent), (diffs, absent, absent), (text, diffs,
    // absent) or (text, text, diffs); any other combination throws
    // DiffMatchPatchError(kUnknownPatchMakeFormatMessage).
    Patches patch_make(const PatchMakeArg& a, const PatchMakeArg& b = PatchMakeArg(),
                       const PatchMakeArg& c = PatchMakeArg()) const;
    // An independent copy of a patch list and its diffs.
    Patches patch_deepCopy(const Patches& patches) const;
    // Applies the patches to text with fuzzy placement, on padded and split copies (the given
    // patches are not changed). A patch that finds no place, or whose place differs too much,
    // is skipped with its flag false. Throws only what match_bitap throws (never with the
    // default settings).
    PatchApplyResult patch_apply(const Patches& patches, std::u16string_view text) const;
    // Adds the null padding (units 1 .. Patch_Margin) around a patch list, in place, and
    // returns the padding string.
    std::u16string patch_addPadding(Patches& patches) const;
    // Splits, in place, every patch whose first text is longer than Match_MaxBits.
    void patch_splitMax(Patches& patches) const;
};

}  // namespace zendle
