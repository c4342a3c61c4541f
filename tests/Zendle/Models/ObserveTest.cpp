/*
 * Checks that notes written or removed on the background queue reach an observer of DataCo's
 * current result set as position-level changes, and that a filter change moves that observer to
 * the filtered set. The current set is ordered newest first, so each expected position below
 * follows from the dates given to noteAt. TimelineObserver registers on the current set when it is
 * built and again on each notifShouldUpdateRlmNotif, collecting changes until takeChanges empties
 * its list. Each step writes, calls settle(), then takes the collected changes, so each check
 * covers a single write.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Zendle/Models/DataCo.h"
#include "Zendle/Models/Rlm.h"
#include "Zendle/Models/RlmWrite.h"
#include "Zendle/Utils/Notif.h"
#include "Zendle/Utils/NotifNames.h"
#include "Zendle/Utils/Queues.h"
#include "platform/foundation/Text.h"
#include "tests/Zendle/Models/ModelsTestSupport.h"

using namespace zendle;
using zendle_test::StoreTest;

namespace {

using Positions = std::vector<std::size_t>;

// Dates the note secondsBack seconds before now, so a larger value sorts later in the newest-first
// set and a negative one, as for "newest", lands in the future ahead of every stored note. Tags
// default to none, which keeps the note out of a tags filter.
NoteR noteAt(const std::u16string& title, double secondsBack, const std::u16string& tags = u"") {
    NoteR n;
    n.setTitle(title);
    n.setTags(tags);
    n.setDate(fnd::Date::now().addingSeconds(-secondsBack));
    return n;
}

// A user's write from the background queue, as the screens queue theirs.
void writeFromBg(NoteR note) {
    // The note is captured by value so the queued lambda owns its own copy; mutable makes that
    // copy non-const inside the call.
    toBg([note]() mutable { _rlmAdd("observe test", note, true, std::nullopt, false); });
}

void removeFromBg(const std::string& id) {
    // Opens its own store handle on the background queue and looks the note up there; an id that
    // is no longer stored leaves the write empty.
    toBg([id] {
        auto rlm = genRlm();
        rlmWrite(rlm, [&] {
            if (auto o = rlm->object(NoteR::className, id)) rlm->remove(*o);
        });
    });
}

// The timeline's side: observes DataCo's current set and registers anew whenever the set to
// observe changes.
struct TimelineObserver {
    // The first registration happens here, so registrations starts at 1 and each filter change
    // that posts notifShouldUpdateRlmNotif adds one.
    TimelineObserver() {
        registerObserver();
        notif = addNotifObserver(notifShouldUpdateRlmNotif, [this](const fnd::Notification&) { registerObserver(); });
    }
    // Each call overwrites token, so the observer holds only the token for the latest set;
    // ASSERT_TRUE returns from this void member on failure, leaving the previous token in place.
    void registerObserver() {
        ++registrations;
        auto set = DataCo::shared().currentResults();
        ASSERT_TRUE(set.has_value());
        token = set->observe([this](const odb::Change& c) { changes.push_back(c); });
    }
    // std::exchange hands back everything collected and leaves an empty list, so each take covers
    // only what arrived since the previous one.
    std::vector<odb::Change> takeChanges() { return std::exchange(changes, {}); }

    int registrations = 0;
    odb::NotificationTokenPtr token;
    NotifTokenPtr notif;
    std::vector<odb::Change> changes;
};

}  // namespace

class ObserveTest : public zendle_test::DataCoStoreTest {
protected:
    // Dates of 0, 100 and 200 seconds back give the newest-first order a, b, c at positions 0, 1,
    // 2; a and c carry the work tag that the filter test selects on.
    std::vector<NoteR> storeThree() {
        std::vector<NoteR> notes{noteAt(u"a", 0, u"work"), noteAt(u"b", 100), noteAt(u"c", 200, u"work")};
        auto rlm = genRlm();
        rlmWrite(rlm, [&] {
            for (auto& n : notes) rlm->add(odb::Object(NoteR::className, n.toValues()), true);
        });
        return notes;
    }
};

TEST_F(ObserveTest, BackgroundWritesReachTheMainThreadObserver) {
    auto notes = storeThree();
    ASSERT_EQ(DataCo::shared().totalCount(), 3);
    TimelineObserver timeline;
    settle();
    // Building the observer yields exactly one change of kind initial before any write.
    auto initial = timeline.takeChanges();
    ASSERT_EQ(initial.size(), 1u);
    EXPECT_EQ(initial[0].kind, odb::Change::Kind::initial);

    // Insert between a and b.
    NoteR mid = noteAt(u"mid", 50);
    // mid is 50 seconds back, between a at 0 and b at 100, so it lands at position 1 and shifts b
    // and c to 2 and 3.
    writeFromBg(mid);
    settle();
    auto changes = timeline.takeChanges();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].kind, odb::Change::Kind::update);
    EXPECT_EQ(changes[0].insertions, Positions{1});
    EXPECT_TRUE(changes[0].deletions.empty());
    EXPECT_TRUE(changes[0].modifications.empty());
    EXPECT_EQ(DataCo::shared().at(1, true)->id(), mid.id()) << "the live set follows without a reload";

    // Update in place (old position 3: c).
    NoteR c = notes[2];
    c.setText(u"edited");
    // Writing c again with new text keeps its date, so it stays at position 3 and is reported as a
    // modification rather than a move.
    writeFromBg(c);
    settle();
    changes = timeline.takeChanges();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].modifications, Positions{3});
    EXPECT_TRUE(changes[0].insertions.empty());

    // A mark leaves the live set like a removal; a removal too.
    NoteR a = notes[0];
    a.setDeleteDate(nowSecs());
    // a stays stored but now has a delete date, so it leaves the live set from position 0 and the
    // set reads mid, b, c.
    writeFromBg(a);
    settle();
    changes = timeline.takeChanges();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].deletions, Positions{0});

    removeFromBg(notes[1].id());  // b, now at position 1
    settle();
    changes = timeline.takeChanges();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].deletions, Positions{1});
    // After both removals only mid and c remain, hence the count of two.
    EXPECT_EQ(DataCo::shared().totalCount(), 2);

    // A date move is a move: deleted from the old place, inserted at the new one.
    NoteR moved = mid;
    // Pushing mid to 1000 seconds back puts it behind c at 200, so it leaves position 0 and
    // reappears at 1, reported as one deletion and one insertion.
    moved.setDate(fnd::Date::now().addingSeconds(-1000));
    writeFromBg(moved);
    settle();
    changes = timeline.takeChanges();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].deletions.size(), 1u);
    EXPECT_EQ(changes[0].insertions.size(), 1u);
    EXPECT_EQ(DataCo::shared().at(1, true)->id(), mid.id());
}

TEST_F(ObserveTest, AFilterChangeMovesTheObserverToTheFilteredSet) {
    storeThree();
    ASSERT_EQ(DataCo::shared().totalCount(), 3);
    TimelineObserver timeline;
    settle();
    timeline.takeChanges();

    // Only a and c carry the work tag, so the filtered set holds two; the filter change posts the
    // notification that makes the observer register a second time and get a fresh initial change.
    DataCo::shared().setFilter(fnd::Predicate::parse("tags CONTAINS %@", {fnd::Value(std::string("work"))}));
    settle();
    EXPECT_EQ(timeline.registrations, 2);
    auto changes = timeline.takeChanges();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].kind, odb::Change::Kind::initial);
    EXPECT_EQ(DataCo::shared().count(), 2);

    // Only writes inside the filter reach the observer.
    writeFromBg(noteAt(u"home", 10, u"home"));
    settle();
    EXPECT_TRUE(timeline.takeChanges().empty());
    // work2 at 150 seconds back sorts between a (0) and c (200) in the filtered set, hence
    // position 1; the home note written before it is outside the filter and produced no change.
    writeFromBg(noteAt(u"work2", 150, u"work"));
    settle();
    changes = timeline.takeChanges();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].insertions, Positions{1});
    EXPECT_EQ(DataCo::shared().count(), 3);

    // Cleared: back to the whole set (five notes now).
    DataCo::shared().setFilter(nullptr);
    settle();
    EXPECT_EQ(timeline.registrations, 3);
    timeline.takeChanges();
    // Clearing posts the notification again for a third registration on the whole set of a, b, c,
    // home and work2; a note ten seconds in the future sorts ahead of all of them at position 0
    // and brings the count to six.
    writeFromBg(noteAt(u"newest", -10));
    settle();
    changes = timeline.takeChanges();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].insertions, Positions{0});
    EXPECT_EQ(DataCo::shared().count(), 6);
}
