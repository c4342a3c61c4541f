/*
 * Builds the store query predicates from format strings and combines the parts with AND and OR.
 * Dates go in as date values through dateArg, except deletion dates, which are compared as whole
 * seconds. The two deletion tests are parsed once and shared by every query that adds them.
 */
#include "Zendle/Models/Predicates.h"

#include "platform/foundation/Text.h"

namespace zendle {

using fnd::Predicate;
using fnd::Value;

// Keeps fractional seconds, unlike deletedBeforePredicate, which truncates.
fnd::Value dateArg(fnd::Date d) { return Value(fnd::DateValue{d.secondsSince1970}); }

// Function-local static, parsed on the first call; every caller gets the same object.
const fnd::PredicatePtr& notDeletedPredicate() {
    static const fnd::PredicatePtr p = Predicate::parse(notDeletedFormat);
    return p;
}
const fnd::PredicatePtr& markedDeletedPredicate() {
    static const fnd::PredicatePtr p = Predicate::parse(markedDeletedFormat);
    return p;
}

fnd::PredicatePtr andPred(std::vector<fnd::PredicatePtr> parts) { return Predicate::andPredicate(std::move(parts)); }
fnd::PredicatePtr orPred(std::vector<fnd::PredicatePtr> parts) { return Predicate::orPredicate(std::move(parts)); }

namespace {
fnd::PredicatePtr calendarType() { return Predicate::parse("(type = %@)", {Value(NoteType::calendar)}); }
}  // namespace

// wholeSecs truncates toward zero to match the integer deleteDate, so 99.9 becomes 99.
fnd::PredicatePtr deletedBeforePredicate(fnd::Date t) {
    return Predicate::parse("deleteDate < %d", {Value(wholeSecs(t))});
}

// Both tests ignore case: the meta must contain calMultiDayFirst and the text must contain the
// given text.
fnd::PredicatePtr multiDayFirstPredicate(const std::u16string& text) {
    return andPred({calendarType(),
                    Predicate::parse("(meta CONTAINS[c] 'calMultiDayFirst' AND text CONTAINS[c] %@)", {Value(text)})});
}

// Each title matches ": title", plus ": iCloud - title" unless the title already starts with that
// prefix. "Work" tries both forms, and "iCloud - Home" tries one.
fnd::PredicatePtr calendarTitlesPredicate(const std::vector<std::u16string>& titles) {
    std::vector<fnd::PredicatePtr> parts;
    const std::u16string icloud = u"iCloud - ";
    for (const auto& t : titles) {
        parts.push_back(Predicate::parse("(text CONTAINS[c] %@)", {Value(u": " + t)}));
        if (t.compare(0, icloud.size(), icloud) != 0)
            parts.push_back(Predicate::parse("(text CONTAINS[c] %@)", {Value(u": " + icloud + t)}));
    }
    return andPred({calendarType(), orPred(std::move(parts))});
}

// An overlap test: an event is in range when it starts by the end and ends at or after the start.
fnd::PredicatePtr typeInRangePredicate(fnd::Date start, fnd::Date end) {
    return andPred({calendarType(), Predicate::parse("date <= %@", {dateArg(end)}),
                    Predicate::parse("endDate >= %@", {dateArg(start)})});
}

fnd::PredicatePtr typeFromDatePredicate(fnd::Date t) {
    return andPred({calendarType(), Predicate::parse("endDate >= %@", {dateArg(t)})});
}

// The whole-day form accepts dates within 12 hours either side of t, both ends included. The other
// form needs an exact match.
fnd::PredicatePtr dayRangePredicate(fnd::Date t, bool wholeDay) {
    if (wholeDay)
        return Predicate::parse("((date >= %@) AND (date <= %@))",
                                {dateArg(t.addingSeconds(-43200)), dateArg(t.addingSeconds(43200))});
    return Predicate::parse("date = %@", {dateArg(t)});
}

// The lower bound is excluded and the upper included, so ranges that share a bound never overlap.
// The repeating state has no done test.
fnd::PredicatePtr todoPredicate(TodoState state, std::optional<fnd::Date> from, std::optional<fnd::Date> to) {
    fnd::PredicatePtr p = Predicate::parse("(type = 'todo')");
    switch (state) {
        case TodoState::none: break;
        case TodoState::unfinished: p = andPred({p, Predicate::parse("(isDone = %@)", {Value(false)})}); break;
        case TodoState::finished: p = andPred({p, Predicate::parse("(isDone = %@)", {Value(true)})}); break;
        case TodoState::repeating: p = andPred({p, Predicate::parse("(repeatRule != '')")}); break;
    }
    if (from) p = andPred({p, Predicate::parse("date > %@", {dateArg(*from)})});
    if (to) p = andPred({p, Predicate::parse("date <= %@", {dateArg(*to)})});
    return p;
}

// There is no type test here; rules that begin with ":||: " are left out.
fnd::PredicatePtr repeatingDuePredicate(fnd::Date t) {
    return andPred({Predicate::parse("date <= %@", {dateArg(t)}), Predicate::parse("(repeatRule != '')"),
                    Predicate::parse("NOT (repeatRule beginswith %@)", {Value(":||: ")})});
}

}  // namespace zendle
