// Look-ahead guards that make ICU reject long alternations quickly, and space runs that keep
// what they took.
//
// ICU tries the branches of an alternation one after the other, and with case-insensitive
// matching each branch compares through case folding. The phrase expressions have alternations
// of dozens of words at nearly every step and start with optional parts, so every position of
// the text walks through hundreds of branches before it fails. A run of branches that can only
// begin with a known set of characters gets a look-ahead for that set, so that at a position
// where none of them stands the whole run fails at once:
//
//   (jan|feb|mar)      becomes   ((?=[jfm])(?:jan|feb|mar))
//   (jan|feb|mar|)     becomes   ((?=[jfm])(?:jan|feb|mar)|)
//
// A branch that can match nothing, or whose first character cannot be told, ends a run; the
// branches keep their order, so the branch taken is the one taken before.
//
// The look-ahead only repeats what every branch requires of its first character, so the
// expression matches exactly what it matched before, with the same groups: look-aheads and
// (?:) groups take no group number. Under case-insensitive matching the set is closed over case
// by ICU, and the characters whose full case folding is longer than one character (ß, ligatures,
// a few Greek letters) are added to every set, because ICU may match them against a branch that
// begins with a different letter. Look-behinds are left as they are, and a pattern
// this reader does not understand (inline flags, back-references, \Q, \x and the like) is
// returned unchanged.
//
// The expressions also put optional space runs side by side with optional words between them
// (` * *(date|time)? *(on|at)? *`), and ICU tries every way of sharing the spaces out among the
// runs before a position fails. A greedy run of spaces becomes possessive (` *+`) where what
// follows it, through the ends of the groups around it, must take a character and cannot take a
// space first: giving spaces back could then never lead to a match, so the matches and groups
// stay the same.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Regex.h"

namespace zendle {

// The pattern with guards before the runs of at least `minBranches` branches, and its space
// runs possessive where that changes nothing.
std::u16string guardAlternations(std::u16string_view pattern, bool caseInsensitive, std::size_t minBranches = 3);

// Compiles the pattern with its guards (null, reported, when it does not compile) and keeps it
// in the list below.
std::shared_ptr<const fnd::Regex> toGuardedRegex(std::u16string_view pattern, unsigned options);

struct GuardedExpression {
    std::u16string source;  // the pattern as written, without guards
    unsigned options;
    std::shared_ptr<const fnd::Regex> regex;
};
// Every expression compiled by toGuardedRegex so far.
std::vector<GuardedExpression> guardedExpressions();

}  // namespace zendle
