// The shared predicates of note queries.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Zendle/Models/Records.h"
#include "platform/foundation/Predicate.h"

namespace zendle {

// A deleteDate of 0 marks a live note, and a positive one a note marked deleted.
inline constexpr const char* notDeletedFormat = "deleteDate = 0";
inline constexpr const char* markedDeletedFormat = "deleteDate > 0";
const fnd::PredicatePtr& notDeletedPredicate();
const fnd::PredicatePtr& markedDeletedPredicate();

// Each combines all the parts given, in order, into one predicate.
fnd::PredicatePtr andPred(std::vector<fnd::PredicatePtr> parts);
fnd::PredicatePtr orPred(std::vector<fnd::PredicatePtr> parts);

// "deleteDate < %d" with T in whole seconds.
fnd::PredicatePtr deletedBeforePredicate(fnd::Date t);
fnd::PredicatePtr multiDayFirstPredicate(const std::u16string& text);
fnd::PredicatePtr calendarTitlesPredicate(const std::vector<std::u16string>& titles);
// Matches calendar notes whose span overlaps start to end, both ends included.
fnd::PredicatePtr typeInRangePredicate(fnd::Date start, fnd::Date end);
fnd::PredicatePtr typeFromDatePredicate(fnd::Date t);
fnd::PredicatePtr dayRangePredicate(fnd::Date t, bool wholeDay);
// Omitted bounds leave the date open on that side.
fnd::PredicatePtr todoPredicate(TodoState state, std::optional<fnd::Date> from = std::nullopt,
                                std::optional<fnd::Date> to = std::nullopt);
fnd::PredicatePtr repeatingDuePredicate(fnd::Date t);

// A time point as a predicate argument.
fnd::Value dateArg(fnd::Date d);

}  // namespace zendle
