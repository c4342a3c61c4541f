/*
 * Writes notes with chosen fields into a fresh store and checks which ids each predicate built by
 * Predicates selects when the store evaluates it. NoteFields carries the defaults, and each test
 * sets only the fields its cases turn on through designated initializers. store writes one note
 * per entry and keeps the handle in rlm, which select then filters over the stored notes. Ids come
 * back as a set, so the order the store returns them in is ignored. Two tests also inspect how a
 * built predicate's parts nest.
 */
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Zendle/Models/Predicates.h"
#include "Zendle/Models/Records.h"
#include "Zendle/Models/Rlm.h"
#include "tests/Zendle/Models/ModelsTestSupport.h"

using namespace zendle;
using zendle_test::StoreTest;

namespace {

using Ids = std::set<std::string>;

// The defaults mean an entry that gives no date, end date or delete date stores zero for each, so
// it reads as live and without an end date, and it is a plain note unless a type is given.
struct NoteFields {
    std::string id;
    std::string type = NoteType::note;
    double date = 0;
    double endDate = 0;
    std::u16string text;
    bool isDone = false;
    std::u16string repeatRule;
    std::int64_t deleteDate = 0;
    std::string meta;
};

}  // namespace

// Every predicate is evaluated by the store over stored notes, as its callers use it.
class PredicatesTest : public StoreTest {
protected:
    // Each call opens a new handle and overwrites rlm; ASSERT_TRUE returns from store early when
    // no handle is given, leaving nothing stored.
    void store(const std::vector<NoteFields>& fieldsList) {
        rlm = genRlm();
        ASSERT_TRUE(rlm);
        rlmWrite(rlm, [&] {
            for (const auto& s : fieldsList) {
                NoteR n;
                n.setId(s.id);
                n.setType(s.type);
                n.setDate(fnd::Date{s.date});
                n.setEndDate(fnd::Date{s.endDate});
                n.setText(s.text);
                n.setIsDone(s.isDone);
                n.setRepeatRule(s.repeatRule);
                n.setDeleteDate(s.deleteDate);
                n.setMeta(s.meta);
                rlm->add(odb::Object(NoteR::className, n.toValues()), true);
            }
        });
    }
    Ids select(const fnd::PredicatePtr& p) {
        Ids ids;
        // primaryKey is the note's id, so the result compares directly with the ids given to
        // store.
        for (const auto& o : rlmNotes(rlm).filter(p)) ids.insert(o.primaryKey());
        return ids;
    }
    odb::StorePtr rlm;
};

TEST_F(PredicatesTest, LiveAndMarkedAndDeletedBefore) {
    // A delete date of zero means live; any other value marks the note deleted.
    store({{.id = "live"}, {.id = "marked9", .deleteDate = 9}, {.id = "marked10", .deleteDate = 10}});
    EXPECT_EQ(select(notDeletedPredicate()), (Ids{"live"}));
    EXPECT_EQ(select(markedDeletedPredicate()), (Ids{"marked9", "marked10"}));
    // Whole seconds, strict: a note marked at exactly that second is not older.
    EXPECT_EQ(select(andPred({markedDeletedPredicate(), deletedBeforePredicate(fnd::Date{10.9})})), (Ids{"marked9"}));
}

TEST_F(PredicatesTest, CalendarTitlesLookForTheTitleAfterAColon) {
    store({
        {.id = "home", .type = NoteType::calendar, .text = u"Dinner\n:source: Home"},
        {.id = "homeIcloud", .type = NoteType::calendar, .text = u"Run\n:source: iCloud - HOME"},
        {.id = "work", .type = NoteType::calendar, .text = u"Call\n:source: Work"},
        {.id = "noteType", .type = NoteType::note, .text = u":source: Home"},
        {.id = "noColon", .type = NoteType::calendar, .text = u"Home"},
    });
    EXPECT_EQ(select(calendarTitlesPredicate({})), Ids{}) << "no titles select nothing";
    // Matching ignores case and also finds the title after the "iCloud - " prefix, so "home"
    // selects both Home calendars; the plain note fails on type and the text without a ":source:"
    // line is never matched.
    EXPECT_EQ(select(calendarTitlesPredicate({u"home"})), (Ids{"home", "homeIcloud"}));
    // A title already in the iCloud form matches only that form, not the bare "Home".
    EXPECT_EQ(select(calendarTitlesPredicate({u"iCloud - Home"})), (Ids{"homeIcloud"}));
    EXPECT_EQ(select(calendarTitlesPredicate({u"Work", u"Home"})), (Ids{"home", "homeIcloud", "work"}));

    // A title already in the iCloud form adds one part, any other title two.
    auto parts = [](const fnd::PredicatePtr& p) { return p->subpredicates().at(1)->subpredicates().size(); };
    EXPECT_EQ(parts(calendarTitlesPredicate({u"iCloud - Home"})), 1u);
    // "Home" needs both its plain and iCloud forms; with "iCloud - Work" added that is two plus
    // one, three parts.
    EXPECT_EQ(parts(calendarTitlesPredicate({u"Home"})), 2u);
    EXPECT_EQ(parts(calendarTitlesPredicate({u"Home", u"iCloud - Work"})), 3u);
}

TEST_F(PredicatesTest, TodoPredicateNestsStateThenStartThenEnd) {
    const double start = 1000, end = 2000;
    store({
        {.id = "atStart", .type = NoteType::todo, .date = start},
        {.id = "inside", .type = NoteType::todo, .date = 1500},
        {.id = "atEnd", .type = NoteType::todo, .date = end},
        {.id = "afterEnd", .type = NoteType::todo, .date = end + 1},
        {.id = "doneInside", .type = NoteType::todo, .date = 1500, .isDone = true},
        {.id = "repeating", .type = NoteType::todo, .date = 1500, .repeatRule = u"every day"},
        {.id = "markedTodo", .type = NoteType::todo, .date = 1500, .deleteDate = 5},
        {.id = "plainNote", .date = 1500},
    });
    auto p = todoPredicate(TodoState::unfinished, fnd::Date{start}, fnd::Date{end});
    // ((type AND not done) AND after start) AND up to end
    ASSERT_EQ(p->kind(), fnd::Predicate::Kind::andPredicate);
    ASSERT_EQ(p->subpredicates().size(), 2u);
    const auto& level2 = p->subpredicates()[0];
    ASSERT_EQ(level2->kind(), fnd::Predicate::Kind::andPredicate);
    ASSERT_EQ(level2->subpredicates().size(), 2u);
    EXPECT_EQ(level2->subpredicates()[0]->kind(), fnd::Predicate::Kind::andPredicate);
    EXPECT_EQ(level2->subpredicates()[0]->subpredicates().size(), 2u);

    // The start bound is strict and the end bound inclusive, so atStart drops out while atEnd
    // stays. The unfinished state keeps repeating to-dos and does not look at the delete date, so
    // markedTodo stays too, while doneInside, afterEnd and the plain note fall out.
    EXPECT_EQ(select(p), (Ids{"inside", "atEnd", "repeating", "markedTodo"}));
    // With no state and no bounds only the type is checked.
    EXPECT_EQ(select(todoPredicate(TodoState::none)),
              (Ids{"atStart", "inside", "atEnd", "afterEnd", "doneInside", "repeating", "markedTodo"}))
        << "every to-do, marked deleted or not";
    EXPECT_EQ(select(todoPredicate(TodoState::finished)), (Ids{"doneInside"}));
    EXPECT_EQ(select(todoPredicate(TodoState::repeating)), (Ids{"repeating"}));
    // The third argument bounds the end, inclusively; at 1000 only atStart qualifies, every other
    // to-do being dated 1500 or later.
    EXPECT_EQ(select(todoPredicate(TodoState::none, std::nullopt, fnd::Date{start})), (Ids{"atStart"}));
}

TEST_F(PredicatesTest, DayRangeIncludesBothEnds) {
    // The edge notes sit exactly 43200 seconds either side of t, and the too-early and too-late
    // notes one second further out.
    const double t = 1797412502;
    store({
        {.id = "lowEdge", .date = t - 43200},
        {.id = "tooEarly", .date = t - 43201},
        {.id = "highEdge", .date = t + 43200},
        {.id = "tooLate", .date = t + 43201},
        {.id = "exact", .date = t},
    });
    // With the flag true both edges at exactly 43200 seconds are in range, while the notes one
    // second beyond are not.
    EXPECT_EQ(select(dayRangePredicate(fnd::Date{t}, true)), (Ids{"lowEdge", "highEdge", "exact"}));
    // With the flag false none of the four edge notes is in range, only the note at t.
    EXPECT_EQ(select(dayRangePredicate(fnd::Date{t}, false)), (Ids{"exact"}));
}

TEST_F(PredicatesTest, TypeInRangeAndFromDate) {
    const double s = 10000, e = 20000;
    store({
        {.id = "endsInside", .type = NoteType::calendar, .date = 5000, .endDate = 15000},
        {.id = "spansAll", .type = NoteType::calendar, .date = 5000, .endDate = 30000},
        {.id = "touchesStart", .type = NoteType::calendar, .date = 5000, .endDate = s},
        {.id = "startsAtEnd", .type = NoteType::calendar, .date = e, .endDate = 25000},
        {.id = "before", .type = NoteType::calendar, .date = 5000, .endDate = 9999},
        {.id = "after", .type = NoteType::calendar, .date = e + 1, .endDate = 25000},
        {.id = "noEndDate", .type = NoteType::calendar, .date = 15000},
        {.id = "journalInside", .type = NoteType::journal, .date = 15000, .endDate = 16000},
    });
    // A calendar note is in range when its end date is at or after s and its date at or before e,
    // so touchesStart and startsAtEnd count at the boundaries. noEndDate fails because its end
    // date of zero is before s, and the journal note fails on type.
    EXPECT_EQ(select(typeInRangePredicate(fnd::Date{s}, fnd::Date{e})),
              (Ids{"endsInside", "spansAll", "touchesStart", "startsAtEnd"}));
    // Without an upper bound only the end date is checked, which adds after (ending at 25000),
    // while before (ending at 9999) and noEndDate still fail.
    EXPECT_EQ(select(typeFromDatePredicate(fnd::Date{s})),
              (Ids{"endsInside", "spansAll", "touchesStart", "startsAtEnd", "after"}));
}

TEST_F(PredicatesTest, RepeatingDueSkipsPausedAndFutureNotes) {
    const double t = 50000;
    store({
        {.id = "due", .date = t - 1, .repeatRule = u"every day"},
        {.id = "dueNow", .date = t, .repeatRule = u"every week"},
        {.id = "future", .date = t + 1, .repeatRule = u"every day"},
        {.id = "paused", .date = t - 1, .repeatRule = u":||: every day"},
        {.id = "pausedLookalike", .date = t - 1, .repeatRule = u":||every day"},
        {.id = "noRule", .date = t - 1},
    });
    // A note is due when its date is at or before t and it has a rule that does not start with the
    // ":||: " pause marker. ":||every day" lacks the marker's closing colon and space, so it
    // counts as due; the future note and the note without a rule do not.
    EXPECT_EQ(select(repeatingDuePredicate(fnd::Date{t})), (Ids{"due", "dueNow", "pausedLookalike"}));
}

TEST_F(PredicatesTest, MultiDayFirstIgnoresCase) {
    store({
        {.id = "first", .type = NoteType::calendar, .text = u"Trip to Oslo", .meta = "allDay,CALMULTIDAYFIRST"},
        {.id = "later", .type = NoteType::calendar, .text = u"Trip to Oslo", .meta = "calMultiDay"},
        {.id = "otherType", .type = NoteType::note, .text = u"Trip to Oslo", .meta = "calMultiDayFirst"},
    });
    // Both the text and the meta flag match regardless of case, so "CALMULTIDAYFIRST" counts; a
    // meta holding only calMultiDay does not, and the note of type note is skipped.
    EXPECT_EQ(select(multiDayFirstPredicate(u"trip TO oslo")), (Ids{"first"}));
    EXPECT_EQ(select(multiDayFirstPredicate(u"Bergen")), Ids{});
}
