/*
 * Checks DataCo's read side: counts and lazy loading, timeline order and its reversed mapping,
 * lookups by id, filters, date ranges, and what each read answers off the main thread.
 * storeTimeline dates notes a minute apart going back from now, so result position i holds note i.
 * NotifCounter counts notification posts and keeps the last object. offMain runs a block on
 * another thread and joins it, so its effects can be checked right after. TearDown removes the
 * reverse-order option, so a test that sets it leaves later tests in the default order.
 */
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Zendle/Const/Options.h"
#include "Zendle/Const/UserSetting.h"
#include "Zendle/Ext/Calendar+.h"
#include "Zendle/Models/DataCo.h"
#include "Zendle/Models/Predicates.h"
#include "Zendle/Models/Rlm.h"
#include "Zendle/Utils/Notif.h"
#include "Zendle/Utils/NotifNames.h"
#include "platform/foundation/Text.h"
#include "tests/Zendle/Models/ModelsTestSupport.h"

using namespace zendle;
using zendle_test::LogCapture;
using zendle_test::StoreTest;

namespace {

// A note dated `secondsBack` before the fixture's start, titled `title`.
NoteR noteAt(const std::u16string& title, double secondsBack, const std::u16string& tags = u"") {
    NoteR n;
    n.setTitle(title);
    n.setText(u"body of " + title);
    n.setTags(tags);
    // A larger secondsBack gives an older date, which places the note later in the newest-first
    // order.
    n.setDate(fnd::Date::now().addingSeconds(-secondsBack));
    return n;
}

void store(const std::vector<NoteR>& notes) { zendle_test::storeNotes(notes); }

// `count` notes, newest first: note i is result position i and titled "n<i>".
std::vector<NoteR> storeTimeline(int count) {
    std::vector<NoteR> notes;
    // Note 0 is the newest, so note i sits at position i.
    for (int i = 0; i < count; ++i) notes.push_back(noteAt(fnd::u16("n" + std::to_string(i)), 60.0 * i));
    store(notes);
    return notes;
}

// Counts the posts of a notification and keeps the last object.
struct NotifCounter {
    explicit NotifCounter(const char* name)
        : token(addNotifObserver(name, [this](const fnd::Notification& n) {
              ++posts;
              last = n.object;
          })) {}
    int posts = 0;
    std::shared_ptr<void> last;
    NotifTokenPtr token;
};

// Runs the block on a thread other than the main thread and waits for it.
void offMain(const std::function<void()>& block) {
    std::thread t(block);
    // Joining makes the call synchronous, so effects on the calling side can be checked right
    // after.
    t.join();
}

}  // namespace

class DataCoTest : public zendle_test::DataCoStoreTest {
protected:
    void TearDown() override {
        // The option is removed before the base teardown so the next test's instance reads the
        // default order.
        removeOption(UserSetting::optReverseTimelineOrder, false);
        DataCoStoreTest::TearDown();
    }
};

TEST_F(DataCoTest, EmptyStoreLoadsAgainOnEveryReload) {
    NotifCounter counted(notifNoteCountUpdated);
    EXPECT_EQ(dc().totalCount(), 0);
    EXPECT_EQ(dc().lazyLoadCount(), 0);
    EXPECT_FALSE(dc().at(0, true).has_value());
    EXPECT_FALSE(dc().indexOfNote("nothing").has_value());
    settle();
    EXPECT_EQ(counted.posts, 1);
    ASSERT_NE(counted.last, nullptr);
    // The first post comes after settle and carries the count as an int, 0 here.
    EXPECT_EQ(*std::static_pointer_cast<int>(counted.last), 0);

    // No positive count recorded: each reload queries again.
    dc().reload("reloadData forceRefetch");
    dc().reload("reloadData forceRefetch");
    settle();
    EXPECT_EQ(counted.posts, 3);

    // Once a load counted notes, a reload leaves the live set alone.
    store({noteAt(u"one", 0)});
    dc().reload("first");
    settle();
    // Storing one note and reloading posts a count of 1; from then on a reload posts nothing, so
    // the total stays 4.
    EXPECT_EQ(counted.posts, 4);
    EXPECT_EQ(*std::static_pointer_cast<int>(counted.last), 1);
    dc().reload("again");
    settle();
    EXPECT_EQ(counted.posts, 4);
}

TEST_F(DataCoTest, LazyLoadingGrowsByUnitsNeverPastTheCount) {
    storeTimeline(100);
    EXPECT_EQ(dc().totalCount(), 100);
    // The first load covers 90 of the 100 rows.
    EXPECT_EQ(dc().lazyLoadCount(), 90);
    EXPECT_FALSE(dc().checkLazyLoad(60)) << "90 - 30 = 60 is not below 60";
    EXPECT_EQ(dc().lazyLoadTotal(), 90);
    // Row 61 is past 90 - 30, so the total grows by 90 to 180 and is then capped at the count of
    // 100.
    EXPECT_TRUE(dc().checkLazyLoad(61));
    EXPECT_EQ(dc().lazyLoadTotal(), 100) << "capped at the count, not 180";
    EXPECT_EQ(dc().lazyLoadCount(), 100);
    EXPECT_FALSE(dc().checkLazyLoad(99));
    // maxSeenIdx keeps the highest row passed to checkLazyLoad, 99 here.
    EXPECT_EQ(dc().maxSeenIdx(), 99);

    // The timeline may raise a total, never lower it.
    dc().setLazyLoadTotal(50);
    EXPECT_EQ(dc().lazyLoadTotal(), 100);
    dc().setLazyLoadTotal(300);
    EXPECT_EQ(dc().lazyLoadTotal(), 300);
}

TEST_F(DataCoTest, RowsInTimelineOrder) {
    auto notes = storeTimeline(5);
    // Equal dates fall back to title, then text, both descending.
    NoteR a = noteAt(u"a", 1000), b = noteAt(u"b", 1000), a2 = noteAt(u"a", 1000);
    b.setDate(a.date());
    a2.setDate(a.date());
    a2.setText(u"zz");
    store({a, b, a2});
    EXPECT_EQ(dc().totalCount(), 8);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(dc().at(i, true)->id(), notes[static_cast<std::size_t>(i)].id()) << i;
    EXPECT_EQ(dc().at(5, true)->id(), b.id());
    EXPECT_EQ(dc().at(6, true)->id(), a2.id());
    EXPECT_EQ(dc().at(7, true)->id(), a.id());
    EXPECT_FALSE(dc().at(8, true).has_value());
    EXPECT_FALSE(dc().at(-1, true).has_value());

    // With false the row comes back as a managed object; with true, as a detached copy.
    auto managed = dc().at(0, false);
    ASSERT_TRUE(managed.has_value());
    EXPECT_TRUE(managed->isManaged());
    EXPECT_FALSE(dc().at(0, true)->isManaged());
}

TEST_F(DataCoTest, ReverseOrderMapsTheLoadedRowsUpsideDown) {
    auto notes = storeTimeline(100);
    dc().setReverseTimelineOrderForTesting(true);
    ASSERT_EQ(dc().totalCount(), 100);
    struct Case {
        int row, position;
    } cases[] = {{0, 89}, {89, 0}, {95, 4}, {99, 0}};
    for (auto c : cases) {
        EXPECT_EQ(dc().reverseIdx(c.row), c.position) << c.row;
        EXPECT_EQ(dc().at(c.row, true)->id(), notes[static_cast<std::size_t>(c.position)].id()) << c.row;
    }
    // Lookups by id turn a position back into a row.
    EXPECT_EQ(dc().indexOfNote(notes[89].id()), 0);
    // notes[4] is position 4, and 89 - 4 gives row 85.
    EXPECT_EQ(dc().indexOfNote(notes[4].id()), 85);
    auto found = dc().noteById(notes[0].id());
    ASSERT_TRUE(found.has_value());
    // noteById answers the row: position 0 maps to row 89.
    EXPECT_EQ(found->second, 89);
    EXPECT_EQ(dc().idx(notes[0].id()), 0) << "idx answers a result position, never mapped";

    // In reverse order the seen row is mapped before the lazy-load test: row 0 is position 89.
    EXPECT_TRUE(dc().checkLazyLoad(0));
    EXPECT_EQ(dc().lazyLoadTotal(), 100);
}

TEST_F(DataCoTest, TheOrderSettingIsReadWhenTheInstanceIsMade) {
    EXPECT_FALSE(dc().isReverseTimelineOrder());
    setOptionValue(1, UserSetting::optReverseTimelineOrder, false);
    // Only a fresh instance from resetForTesting reads the changed option.
    EXPECT_FALSE(dc().isReverseTimelineOrder()) << "a later change waits for the next launch";
    DataCo::resetForTesting();
    EXPECT_TRUE(dc().isReverseTimelineOrder());
}

TEST_F(DataCoTest, LookupsByIdCoverTheWholeSet) {
    auto notes = storeTimeline(200);
    ASSERT_EQ(dc().lazyLoadCount(), 90);
    const std::string& far = notes[150].id();
    auto found = dc().noteById(far);
    // Position 150 lies beyond the 90 loaded rows, yet is found, and as a detached copy.
    ASSERT_TRUE(found.has_value()) << "found outside the loaded rows";
    EXPECT_EQ(found->first.id(), far);
    EXPECT_EQ(found->second, 150);
    EXPECT_FALSE(found->first.isManaged());

    // The search ignores case, idx does not.
    std::string upper = far;
    for (auto& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    // An id with no lowercase letters stays the same when upper-cased, so the case check is
    // skipped.
    if (upper != far) {
        EXPECT_EQ(dc().indexOfNote(upper), 150);
        EXPECT_FALSE(dc().idx(upper).has_value());
    }
    EXPECT_EQ(dc().idx(far), 150);
    EXPECT_FALSE(dc().noteById("missing-id").has_value());

    // A hint that holds the id is answered as is; a wrong hint falls back to the search.
    EXPECT_EQ(dc().indexOfNote(notes[3].id(), 3), 3);
    EXPECT_EQ(dc().indexOfNote(notes[3].id(), 7), 3);

    LogCapture log;
    auto viaRow = dc().atOrId(3, notes[3].id());
    ASSERT_TRUE(viaRow.has_value());
    EXPECT_EQ(viaRow->second, 3);
    // Row 4 holds a different id, so the id wins and one mismatch line is logged.
    auto mismatch = dc().atOrId(4, notes[3].id());
    ASSERT_TRUE(mismatch.has_value());
    EXPECT_EQ(mismatch->second, 3);
    EXPECT_EQ(log.count("DataCo atOrId not match - idx:4 id:" + notes[3].id()), 1u);

    auto withPath = dc().noteAndIndexPath(ui::IndexPath(2, 9), notes[120].id());
    ASSERT_TRUE(withPath.has_value());
    // The given path (2, 9) is ignored; the answer is section 0 at the note's position, 120.
    EXPECT_EQ(withPath->second, ui::IndexPath(0, 120));
    EXPECT_EQ(withPath->first.id(), notes[120].id());
    EXPECT_FALSE(dc().noteAndIndexPath(std::nullopt, "missing").has_value());
}

TEST_F(DataCoTest, FilterChangesPostOnceAndNarrowTheCurrentSet) {
    std::vector<NoteR> notes;
    for (int i = 0; i < 10; ++i)
        notes.push_back(noteAt(fnd::u16("n" + std::to_string(i)), 60.0 * i, i % 2 ? u"work" : u"home"));
    store(notes);
    NotifCounter posted(notifShouldUpdateRlmNotif);

    auto work = [] { return fnd::Predicate::parse("tags CONTAINS %@", {fnd::Value(std::string("work"))}); };
    // Clearing when no filter is set changes nothing and posts nothing.
    dc().setFilter(nullptr);  // clearing an absent filter
    settle();
    EXPECT_EQ(posted.posts, 0);

    dc().setFilter(work());
    settle();
    EXPECT_EQ(posted.posts, 1);
    ASSERT_TRUE(dc().filterResults().has_value()) << "the load ran first";
    EXPECT_EQ(dc().lastFilterCount(), 5);
    EXPECT_EQ(dc().count(), 5);
    EXPECT_EQ(dc().totalCount(), 10);
    EXPECT_EQ(dc().at(0, true)->id(), notes[1].id());
    EXPECT_EQ(dc().idx(notes[3].id()), 1);
    EXPECT_FALSE(dc().idx(notes[2].id()).has_value());

    // A new predicate equal to the current one posts nothing; passing true as the second argument
    // posts anyway.
    dc().setFilter(work());  // an equal predicate made anew
    settle();
    EXPECT_EQ(posted.posts, 1);
    dc().setFilter(work(), true);
    settle();
    EXPECT_EQ(posted.posts, 2);

    dc().setFilterLazyLoadTotal(120);
    dc().setFilter(nullptr);
    settle();
    EXPECT_EQ(posted.posts, 3);
    EXPECT_FALSE(dc().filterResults().has_value());
    EXPECT_EQ(dc().count(), 10);
    // The filter's loaded total set above outlives the clearing of the filter.
    EXPECT_EQ(dc().filterLazyLoadTotal(), 120) << "clearing keeps the filter's loaded total";

    // From another thread the change hops to the main thread.
    offMain([&] { dc().setFilter(work()); });
    EXPECT_FALSE(dc().filterResults().has_value());
    settle();
    EXPECT_TRUE(dc().filterResults().has_value());
    EXPECT_EQ(posted.posts, 4);
}

TEST_F(DataCoTest, NotesInRangeTakeWholeDaysEarliestFirst) {
    const fnd::Date day = startOfDay(fnd::Date::now());
    auto at = [&](const std::u16string& title, double offset, const std::u16string& tags = u"") {
        NoteR n = noteAt(title, 0, tags);
        n.setDate(day.addingSeconds(offset));
        return n;
    };
    NoteR deleted = at(u"deleted", 3600);
    deleted.setDeleteDate(nowSecs());
    NoteR lastSecond = at(u"last", 86399, u"x");
    // Offsets are seconds from the start of today: -1 is yesterday, 86399 is the last second of
    // today, and 86400 is tomorrow. The deleted note falls inside today yet is never returned.
    store({at(u"before", -1), at(u"noon", 43200, u"x"), at(u"dawn", 0), lastSecond, at(u"next", 86400), deleted});

    auto titles = [](const std::vector<NoteR>& notes) {
        std::vector<std::u16string> out;
        for (auto& n : notes) out.push_back(n.title());
        return out;
    };
    // A start alone (late in the day) covers that whole day.
    EXPECT_EQ(titles(dc().detachedNotesInRange(day.addingSeconds(50000), std::nullopt)),
              (std::vector<std::u16string>{u"dawn", u"noon", u"last"}));
    // An end at the start of tomorrow takes that whole day, so "next" is included along with
    // "before".
    EXPECT_EQ(titles(dc().detachedNotesInRange(day.addingSeconds(-10), day.addingSeconds(86400))),
              (std::vector<std::u16string>{u"before", u"dawn", u"noon", u"last", u"next"}));
    auto tagged = fnd::Predicate::parse("tags CONTAINS %@", {fnd::Value(std::string("x"))});
    EXPECT_EQ(titles(dc().detachedNotesInRange(day, std::nullopt, tagged)),
              (std::vector<std::u16string>{u"noon", u"last"}));
    // No start: today.
    auto today = dc().notesInRange(std::nullopt, std::nullopt);
    ASSERT_TRUE(today.has_value());
    EXPECT_EQ(today->count(), 3u);
}

TEST_F(DataCoTest, OffMainReadsAnswerTheCachedCounts) {
    storeTimeline(100);
    ASSERT_EQ(dc().totalCount(), 100);

    struct Case {
        const char* name;
        std::function<void()> call;
        std::vector<std::string> messages;
    };
    int answer = -1;
    std::optional<NoteR> note;
    std::optional<int> position{7};
    // The starting values are not what the calls return, so the empty answers below show the calls
    // did reach them.
    bool loaded = true;
    // totalCount and count only log and answer the cached count. The other four calls fail the
    // main-thread check, log a second line, and answer empty, false, or 0.
    std::vector<Case> cases = {
        {"totalCount", [&] { answer = dc().totalCount(); }, {"totalCount called from non-main thread"}},
        {"count", [&] { answer = dc().count(); }, {"totalCount called from non-main thread"}},
        {"at", [&] { note = dc().at(0, true); }, {"Assert on Main Thread failed!!", "at should be called on main"}},
        {"reverseIdx", [&] { answer = dc().reverseIdx(3); },
         {"Assert on Main Thread failed!!", "reverseIdx should be called on main"}},
        {"idx", [&] { position = dc().idx("x"); }, {"Assert on Main Thread failed!!", "idx should be called on main"}},
        {"checkLazyLoad", [&] { loaded = dc().checkLazyLoad(80); },
         {"Assert on Main Thread failed!!", "checkLazyLoad should be called on main"}},
    };
    for (auto& c : cases) {
        LogCapture log;
        offMain(c.call);
        for (auto& m : c.messages) EXPECT_EQ(log.count(m), 1u) << c.name << ": " << m;
    }
    EXPECT_FALSE(note.has_value());
    EXPECT_FALSE(position.has_value());
    EXPECT_FALSE(loaded);
    // checkLazyLoad(80) off the main thread leaves the loaded total at 90.
    EXPECT_EQ(dc().lazyLoadTotal(), 90) << "nothing loaded off the main thread";

    offMain([&] { answer = dc().totalCount(); });
    EXPECT_EQ(answer, 100);
    offMain([&] { answer = dc().reverseIdx(3); });
    EXPECT_EQ(answer, 0);

    // With a filter, the filter's cached count.
    dc().setFilter(fnd::Predicate::parse("title BEGINSWITH %@", {fnd::Value(std::string("n1"))}));
    settle();
    // "n1" and "n10" through "n19" begin with "n1", giving 11 notes.
    ASSERT_EQ(dc().count(), 11);  // n1, n10 ... n19
    {
        LogCapture log;
        // With a filter set, count and lazyLoadCount answer the filter's cached count of 11 off
        // the main thread, each logging once.
        offMain([&] { answer = dc().count(); });
        EXPECT_EQ(answer, 11);
        EXPECT_EQ(log.count("filterResults called from non-main thread"), 1u);
        offMain([&] { answer = dc().lazyLoadCount(); });
        EXPECT_EQ(answer, 11);
        EXPECT_EQ(log.count("lazyLoadCount called from non-main thread"), 1u);
    }
}

TEST_F(DataCoTest, MissingResultsLoadOnFirstUse) {
    storeTimeline(3);
    NotifCounter counted(notifNoteCountUpdated);
    // at() without results asks for a load and answers none this time.
    EXPECT_FALSE(dc().at(0, true).has_value());
    ASSERT_TRUE(dc().results().has_value());
    EXPECT_TRUE(dc().at(0, true).has_value());
    EXPECT_EQ(dc().lastNoteCount(), 3);
    settle();
    // The load posts the count notification once, after settle.
    EXPECT_EQ(counted.posts, 1);
}
