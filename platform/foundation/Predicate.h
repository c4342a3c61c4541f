// Predicates: conditions on objects, parsed from a small format language and evaluated
// in memory or turned into an SQL WHERE clause with bound parameters.
//
// Format: comparisons `keyPath OP value` joined by AND/&&, OR/||, NOT/! and parentheses
// (NOT binds tighter than AND, AND tighter than OR). OP is one of =, ==, !=, <>, <, <=, =<,
// >, >=, =>, CONTAINS, BEGINSWITH, ENDSWITH, IN (keywords in any case); =, ==, !=, <>,
// CONTAINS, BEGINSWITH, ENDSWITH and IN take the modifier [c] (case-insensitive by Unicode
// case folding). Values: %@ (the next argument, any Value), %d / %i / %ld / %lld (the next
// argument, an integer), quoted texts '…' or "…" (backslash escapes), numbers, YES/NO/
// TRUE/FALSE, NULL/NIL. TRUEPREDICATE and FALSEPREDICATE stand alone. A value on the left
// of a key path is accepted for the operators that can be turned around (`%@ IN tags` is
// `tags CONTAINS %@`). Arguments are never spliced into text: they stay bound values.
//
// Comparison rules (in memory and in SQL alike): integers, reals, booleans and dates are
// numbers (a date counts as its seconds since 1970); texts compare by Unicode scalar
// (ordinal) or, with [c], after case folding; null equals only null; values of different
// kinds are unequal and unordered (every ordering test on them is false). CONTAINS on a
// text looks for a substring, on an array for an equal element; IN takes an array (an
// equal element) or a text (a substring).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Value.h"

namespace fnd {

class Predicate;
using PredicatePtr = std::shared_ptr<const Predicate>;

class Predicate {
public:
    enum class Kind { truePredicate, falsePredicate, andPredicate, orPredicate, notPredicate, comparison };
    enum class Operator { equal, notEqual, less, lessOrEqual, greater, greaterOrEqual, contains, beginsWith, endsWith, in };

    // Throws fnd::Exception "NSInvalidArgumentException" on a bad format, a missing argument
    // or an argument of the wrong kind for %d.
    static PredicatePtr parse(std::string_view format, std::vector<Value> args = {});

    // AND of none is true, OR of none is false; a null element counts as true.
    static PredicatePtr andPredicate(std::vector<PredicatePtr> subpredicates);
    static PredicatePtr orPredicate(std::vector<PredicatePtr> subpredicates);
    static PredicatePtr notPredicate(PredicatePtr p);
    static PredicatePtr truePredicate();
    static PredicatePtr falsePredicate();
    static PredicatePtr comparison(std::string keyPath, Operator op, Value value, bool caseInsensitive = false);

    // Evaluates against an object through a key -> Value getter (a missing key gives null).
    bool evaluate(const std::function<Value(const std::string& key)>& get) const;

    // A WHERE clause with ? placeholders and the values to bind in order, or nullopt when a
    // part cannot be expressed with the same meaning (unknown key, [c] — SQLite cannot fold
    // Unicode case —, a text operator with a non-text argument); the caller then filters in
    // memory. `column` maps a key path to a column expression (nullopt: unknown key); it
    // should map only keys whose stored values are scalars. Bindings keep their Value kind:
    // booleans are bound as integers 0/1 and dates as REAL seconds since 1970 by the caller,
    // which must store dates the same way. Every comparison is two-valued (a NULL column
    // never makes a NOT or an AND unknown), so the clause selects exactly what evaluate does.
    struct Sql {
        std::string where;
        std::vector<Value> bindings;
    };
    std::optional<Sql> toSql(const std::function<std::optional<std::string>(const std::string&)>& column) const;

    // The platform-like printed form: `type BEGINSWITH[c] "note" OR title CONTAINS[c] "x"`,
    // `NOT (date > CAST(…, "NSDate") AND type == "calendar")`.
    std::string description() const;
    // Same structure and equal values (by Value equality: 1 and 1.0 differ).
    bool operator==(const Predicate& o) const;

    Kind kind() const { return kind_; }
    const std::vector<PredicatePtr>& subpredicates() const { return subs_; }
    const std::string& keyPath() const { return key_; }
    Operator op() const { return op_; }
    const Value& value() const { return value_; }
    bool caseInsensitive() const { return caseInsensitive_; }

private:
    Predicate() = default;

    Kind kind_ = Kind::truePredicate;
    std::vector<PredicatePtr> subs_;
    std::string key_;
    Operator op_ = Operator::equal;
    Value value_;
    bool caseInsensitive_ = false;
};

}  // namespace fnd
