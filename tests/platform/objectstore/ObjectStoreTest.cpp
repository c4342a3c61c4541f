/*
 * Checks the SQLite-backed object store from schema creation to on-disk indexes. Every test opens
 * a Configuration from config(), which points at a file in the test home named after the test and
 * the gtest iteration, with the single Item type. Writes go inside begin/commit or write(), reads
 * go through object() and Results, and changes reach observers later on the main loop. Store::open
 * hands out one handle per thread and file, and objects and results are tied to the thread that
 * made them. RawFile opens the same file through sqlite3 to check indexes, query plans and
 * SQLite's own ORDER BY.
 */
#include "platform/objectstore/ObjectStore.h"

#include <random>
#include <thread>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Files.h"
#include "tests/support/TestSupport.h"

using fnd::Value;
using odb::Change;
using odb::Configuration;
using odb::Object;
using odb::Property;
using odb::PropertyType;
using odb::Store;

namespace {

// The one Item type; the entries for count and date, the two ending in true, are the ones that get
// single-property indexes in the compound-index test, and blob reads back null when it is left
// out.
odb::Schema itemSchema() {
    return {{{"Item",
              {{"title", PropertyType::text},
               {"count", PropertyType::integer, false, true},
               {"score", PropertyType::real},
               {"done", PropertyType::boolean},
               {"date", PropertyType::date, false, true},
               {"blob", PropertyType::data, true}}}}};
}

// Files are named per run of the whole program, so repeated runs start from fresh files.
int gRun = 0;
struct RunCounter : ::testing::EmptyTestEventListener {
    // gtest calls this as each iteration starts (0, 1, ... under repeat), before that iteration's
    // tests.
    void OnTestIterationStart(const ::testing::UnitTest&, int iteration) override { gRun = iteration; }
};
[[maybe_unused]] const bool gRunCounter = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new RunCounter);
    return true;
}();

Configuration config(const std::string& name, std::uint64_t version = 1) {
    Configuration c;
    // For example the first iteration of the reopen test uses testHome()/reopen-0.odb.
    c.path = zendle_test::testHome() + "/" + name + "-" + std::to_string(gRun) + ".odb";
    c.schemaVersion = version;
    c.schema = itemSchema();
    return c;
}

// id, title, count and date only; the other properties fall back to their defaults.
fnd::ValueDict item(const std::string& id, const std::string& title, int count, double date = 0) {
    return {{"id", id}, {"title", title}, {"count", count}, {"date", fnd::DateValue{date}}};
}

// Primary keys in the order the results yield them.
std::vector<std::string> ids(const odb::Results& r) {
    std::vector<std::string> out;
    for (auto o : r) out.push_back(o.primaryKey());
    return out;
}

TEST(ObjectStore, SchemaCreateReopenAndTypedValues) {
    auto c = config("reopen");
    {
        auto s = Store::open(c);
        s->write([&] {
            s->create("Item", {{"id", "a"}, {"title", "Hello"}, {"count", 3}, {"score", 1.5}, {"done", true},
                               {"date", fnd::DateValue{100}}, {"blob", fnd::DataValue{"\x01\x02"}}});
            s->create("Item", {{"id", "b"}});  // missing fields take defaults
        });
    }
    auto s = Store::open(c);
    auto a = s->object("Item", "a");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->get("title"), Value("Hello"));
    EXPECT_EQ(a->get("count"), Value(3));
    EXPECT_EQ(a->get("score"), Value(1.5));
    EXPECT_EQ(a->get("done"), Value(true));
    EXPECT_EQ(a->get("date"), Value(fnd::DateValue{100}));
    EXPECT_EQ(a->get("blob"), Value(fnd::DataValue{"\x01\x02"}));
    auto b = s->object("Item", "b");
    // Left-out text reads empty and integers read 0, while blob reads null.
    EXPECT_EQ(b->get("title"), Value(""));
    EXPECT_EQ(b->get("count"), Value(0));
    EXPECT_TRUE(b->get("blob").isNull());
    EXPECT_FALSE(s->object("Item", "zzz"));
    // A lower configured version than the stored one is refused; bad names are refused.
    EXPECT_THROW(Store::open(config("reopen", 0)), fnd::Exception);
    auto bad = config("bad");
    // A property name holding a quote and SQL must be refused at open rather than reach a
    // statement.
    bad.schema.types[0].properties.push_back({"x\"; DROP TABLE Item; --", PropertyType::text});
    EXPECT_THROW(Store::open(bad), fnd::Exception);
    // Wrong kinds and nulls for non-optional properties are refused.
    s->beginWrite();
    EXPECT_THROW(s->create("Item", {{"id", "c"}, {"count", "three"}}), fnd::Exception);
    EXPECT_THROW(s->create("Item", {{"id", "c"}, {"title", nullptr}}), fnd::Exception);
    // Cancelled so the handle is not left inside a transaction.
    s->cancelWrite();
}

TEST(ObjectStore, MigrationRenamesTransformsAndDeletes) {
    auto c = config("migrate", 13);
    {
        auto s = Store::open(c);
        s->write([&] {
            s->create("Item", item("a", "first", 2));
            s->create("Item", item("b", "second", 5));
            s->create("Item", item("gone", "x", 0));
        });
    }
    auto c2 = config("migrate", 14);
    auto& props = c2.schema.types[0].properties;
    // The schema now says name; renameProperty in the block carries title's data into it, so b
    // still reads "second".
    props[0].name = "name";                                 // title -> name
    props.push_back({"doubled", PropertyType::integer});    // new, computed
    int runs = 0;
    c2.migrationBlock = [&](odb::Migration& m, std::uint64_t oldVersion) {
        ++runs;
        EXPECT_EQ(oldVersion, 13u);
        m.renameProperty("Item", "title", "name");
        // Each call gets the old row's values, still keyed by title, and the object in the new
        // schema.
        m.enumerateObjects("Item", [&](const fnd::ValueDict& old, Object* now) {
            ASSERT_NE(now, nullptr);
            EXPECT_TRUE(old.count("title"));
            if (old.at("id") == Value("gone")) {
                m.deleteObject(*now);
                return;
            }
            // For b, count 5 gives doubled 10.
            now->set("doubled", *old.at("count").asInt() * 2);
        });
    };
    {
        auto s = Store::open(c2);
        EXPECT_EQ(runs, 1);
        auto a = s->object("Item", "b");
        ASSERT_TRUE(a);
        EXPECT_EQ(a->get("name"), Value("second"));
        EXPECT_EQ(a->get("doubled"), Value(10));
        EXPECT_FALSE(a->values().count("title"));
        EXPECT_FALSE(s->object("Item", "gone"));
    }
    // The stored version already equals 14, so the block is not run.
    Store::open(c2);  // same version: no second run
    EXPECT_EQ(runs, 1);
}

TEST(ObjectStore, WriteCommitCancelAndExceptionRollback) {
    auto s = Store::open(config("tx"));
    // Creating outside a write transaction throws.
    EXPECT_THROW(s->create("Item", item("a", "t", 1)), fnd::Exception);  // outside a transaction
    s->beginWrite();
    EXPECT_TRUE(s->isInWriteTransaction());
    EXPECT_THROW(s->beginWrite(), fnd::Exception);  // no nesting
    s->create("Item", item("a", "t", 1));
    s->commitWrite();
    EXPECT_FALSE(s->isInWriteTransaction());

    s->beginWrite();
    s->create("Item", item("b", "t", 1));
    EXPECT_EQ(s->objects("Item").count(), 2u);  // visible inside the transaction
    s->cancelWrite();
    EXPECT_EQ(s->objects("Item").count(), 1u);

    // write rolls back on an exception and rethrows it unchanged, so the title stays "t".
    EXPECT_THROW(s->write([&] {
        s->object("Item", "a")->set("title", Value("changed"));
        throw std::runtime_error("boom");
    }),
                 std::runtime_error);
    EXPECT_FALSE(s->isInWriteTransaction());
    EXPECT_EQ(s->object("Item", "a")->get("title"), Value("t"));
    // Setting on a managed object outside a transaction throws.
    EXPECT_THROW(s->object("Item", "a")->set("title", Value("x")), fnd::Exception);
}

TEST(ObjectStore, AddOverwritesAllCreateChangesNamedFields) {
    auto s = Store::open(config("upsert"));
    s->write([&] { s->create("Item", {{"id", "a"}, {"title", "T"}, {"count", 7}, {"score", 2.5}}); });
    // create on an existing id changes only the named fields: count becomes 8, title and score
    // stay.
    s->write([&] { s->create("Item", {{"id", "a"}, {"count", 8}}); });
    auto a = s->object("Item", "a");
    EXPECT_EQ(a->get("title"), Value("T"));
    EXPECT_EQ(a->get("count"), Value(8));
    EXPECT_EQ(a->get("score"), Value(2.5));

    auto detached = a->detached();
    EXPECT_FALSE(detached.isManaged());
    detached.set("title", Value("D"));
    EXPECT_EQ(a->get("title"), Value("T"));  // the copy is apart from the row
    // add with true replaces the whole row, so properties left out return to their defaults.
    s->write([&] { s->add(Object("Item", {{"id", "a"}, {"title", "New"}}), true); });
    EXPECT_EQ(a->get("title"), Value("New"));
    EXPECT_EQ(a->get("count"), Value(0));  // every property overwritten
    EXPECT_EQ(a->get("score"), Value(0.0));
    s->beginWrite();
    // With false, both add and create refuse an id that already exists; an unknown property is
    // refused too.
    EXPECT_THROW(s->add(Object("Item", {{"id", "a"}}), false), fnd::Exception);
    EXPECT_THROW(s->create("Item", {{"id", "a"}}, false), fnd::Exception);
    EXPECT_THROW(s->create("Item", {{"id", "a"}, {"nope", 1}}), fnd::Exception);
    s->remove(*a);
    s->commitWrite();
    // Removing and committing invalidates the object; reads then throw.
    EXPECT_TRUE(a->isInvalidated());
    EXPECT_THROW(a->get("title"), fnd::Exception);
}

TEST(ObjectStore, QueriesFilterAndSortByKeys) {
    auto s = Store::open(config("query"));
    s->write([&] {
        s->create("Item", item("a", "pear", 2, 30));
        s->create("Item", item("b", "Apple", 1, 10));
        s->create("Item", item("c", "apricot", 2, 20));
        s->create("Item", item("d", "fig", 3, 10));
    });
    auto all = s->objects("Item");
    EXPECT_EQ(ids(all), (std::vector<std::string>{"a", "b", "c", "d"}));  // insertion order
    auto sorted = all.sorted({{"count", false}, {"date", true}});
    // count descending, then date ascending: d (3), then c (2, date 20) before a (2, date 30),
    // then b (1).
    EXPECT_EQ(ids(sorted), (std::vector<std::string>{"d", "c", "a", "b"}));
    // Matches "Apple" and "apricot" regardless of case.
    auto ap = all.filter(fnd::Predicate::parse("title BEGINSWITH[c] %@", {Value("ap")})).sorted({{"title", true}});
    EXPECT_EQ(ids(ap), (std::vector<std::string>{"b", "c"}));
    auto dated = all.filter(fnd::Predicate::parse("(date >= %@) AND (date <= %@) AND NOT (id IN %@)",
                                                  {Value(fnd::DateValue{10}), Value(fnd::DateValue{20}),
                                                   Value(fnd::ValueArray{Value("d")})}));
    // Dates 10 to 20 take b, c and d; the NOT IN clause drops d.
    EXPECT_EQ(ids(dated), (std::vector<std::string>{"b", "c"}));
    // count > 1 leaves a (date 30), c (20) and d (10); date descending gives a, c, d.
    auto over = all.filter(fnd::Predicate::parse("count > %d", {Value(1)})).sorted({{"date", false}, {"title", true}});
    EXPECT_EQ(over.count(), 3u);
    EXPECT_EQ(over.first()->primaryKey(), "a");
    EXPECT_EQ(over.last()->primaryKey(), "d");
    EXPECT_EQ(over[1].primaryKey(), "c");
    // Only three results, so index 3 throws.
    EXPECT_THROW(over[3], fnd::Exception);
    EXPECT_FALSE(all.filter(fnd::Predicate::falsePredicate()).first());
    // The unknown sort key throws by the time the results are counted.
    EXPECT_THROW(all.sorted({{"nope", true}}).count(), fnd::Exception);
}

TEST(ObjectStore, LiveResultsFollowCommitsFromOtherThreads) {
    auto c = config("live");
    auto s = Store::open(c);
    auto twos = s->objects("Item").filter(fnd::Predicate::parse("count = %d", {Value(2)}));
    EXPECT_EQ(twos.count(), 0u);
    s->write([&] { s->create("Item", item("a", "t", 2)); });
    // The results re-run on each count, so the commit shows without a new query.
    EXPECT_EQ(twos.count(), 1u);
    auto q = dispatch::Queue::makeSerial("writer");
    // c is captured by value; the queue's thread opens a handle of its own, and drain waits for
    // its commit.
    q->async([c] {
        auto bg = Store::open(c);
        bg->write([&] { bg->create("Item", item("b", "t", 2)); });
    });
    q->drain();
    EXPECT_EQ(twos.count(), 2u);
    s->write([&] { s->object("Item", "a")->set("count", Value(3)); });
    // a's count moves to 3, so it leaves the filter and only b is left.
    EXPECT_EQ(ids(twos), (std::vector<std::string>{"b"}));
}

TEST(ObjectStore, HandleIsBoundToItsThread) {
    auto c = config("thread");
    auto s = Store::open(c);
    s->write([&] { s->create("Item", item("a", "t", 1)); });
    auto a = *s->object("Item", "a");
    auto results = s->objects("Item");
    auto detached = a.detached();
    int thrown = 0;
    std::string title;
    std::thread t([&] {
        // Each of the three touches the main thread's handle or its objects from another thread,
        // so each throws.
        for (auto f : std::vector<std::function<void()>>{[&] { s->beginWrite(); }, [&] { a.get("title"); },
                                                           [&] { results.count(); }}) {
            try {
                f();
            } catch (const fnd::Exception&) {
                ++thrown;
            }
        }
        // A detached copy can still be read on another thread.
        title = *detached.get("title").asText();
        EXPECT_NE(Store::open(c).get(), s.get());  // another thread gets its own handle
    });
    t.join();
    EXPECT_EQ(thrown, 3);
    EXPECT_EQ(title, "t");
    EXPECT_EQ(Store::open(c).get(), s.get());  // same thread: same handle
}

TEST(ObjectStore, InvalidateDropsObjects) {
    auto s = Store::open(config("invalidate"));
    s->write([&] { s->create("Item", item("a", "t", 1)); });
    auto a = *s->object("Item", "a");
    s->beginWrite();
    // Invalidating inside a write ends the transaction and marks both store and object invalid.
    s->invalidate();
    EXPECT_FALSE(s->isInWriteTransaction());
    EXPECT_TRUE(s->isInvalidated());
    EXPECT_TRUE(a.isInvalidated());
    // Fetching again makes the store valid once more, while the old object stays invalid.
    EXPECT_FALSE(s->object("Item", "a")->isInvalidated());
    EXPECT_FALSE(s->isInvalidated());
}

struct Seen {
    std::vector<Change> changes;
};

TEST(ObjectStore, ObservationDeliversIndexSets) {
    auto c = config("observe");
    auto s = Store::open(c);
    s->write([&] {
        s->create("Item", item("a", "t", 1, 10));
        s->create("Item", item("b", "t", 1, 20));
    });
    // Ordered by date: a (10), b (20).
    auto ones = s->objects("Item").filter(fnd::Predicate::parse("count = %d", {Value(1)})).sorted({{"date", true}});
    Seen seen;
    auto token = ones.observe([&](const Change& ch) { seen.changes.push_back(ch); });
    EXPECT_TRUE(seen.changes.empty());  // delivered later on the main loop
    dispatch::MainLoop::drain();
    ASSERT_EQ(seen.changes.size(), 1u);
    EXPECT_EQ(seen.changes[0].kind, Change::Kind::initial);

    using V = std::vector<std::size_t>;
    struct Case {
        const char* name;
        std::function<void()> write;
        V deletions, insertions, modifications;
    };
    // Traced on [a 10, b 20]: c at 15 lands at 1; b sits at 2; a leaving gives [c, b]; a coming
    // back lands at 0; a moving to 30 is a deletion at 0 and an insertion at 2; c's removal
    // deletes index 0 of [c, b, a]; z has count 9 and stays outside.
    std::vector<Case> cases = {
        {"insert", [&] { s->create("Item", item("c", "t", 1, 15)); }, {}, {1}, {}},
        {"update", [&] { s->object("Item", "b")->set("title", Value("u")); }, {}, {}, {2}},
        {"leaves filter", [&] { s->object("Item", "a")->set("count", Value(5)); }, {0}, {}, {}},
        {"enters filter", [&] { s->object("Item", "a")->set("count", Value(1)); }, {}, {0}, {}},
        {"moves", [&] { s->object("Item", "a")->set("date", Value(fnd::DateValue{30})); }, {0}, {2}, {}},
        {"delete", [&] { s->remove(*s->object("Item", "c")); }, {0}, {}, {}},
        {"other type of change elsewhere", [&] { s->create("Item", item("z", "t", 9)); }, {}, {}, {}},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.name);
        seen.changes.clear();
        s->write(k.write);
        dispatch::MainLoop::drain();
        // No expected indexes means the observer must not be called at all.
        if (k.deletions.empty() && k.insertions.empty() && k.modifications.empty()) {
            EXPECT_TRUE(seen.changes.empty());
            continue;
        }
        ASSERT_EQ(seen.changes.size(), 1u);
        EXPECT_EQ(seen.changes[0].kind, Change::Kind::update);
        EXPECT_EQ(seen.changes[0].deletions, k.deletions);
        EXPECT_EQ(seen.changes[0].insertions, k.insertions);
        EXPECT_EQ(seen.changes[0].modifications, k.modifications);
    }

    // A commit from a background thread reaches the main-thread observer.
    seen.changes.clear();
    auto q = dispatch::Queue::makeSerial("writer");
    q->async([c] {
        auto bg = Store::open(c);
        bg->write([&] { bg->create("Item", item("d", "t", 1, 5)); });
    });
    q->drain();
    dispatch::MainLoop::drain();
    ASSERT_EQ(seen.changes.size(), 1u);
    // d's date 5 sorts before the rest, so it lands at 0.
    EXPECT_EQ(seen.changes[0].insertions, V{0});

    // A write still open on the observed handle is not reported until it commits; a cancelled
    // one is never reported.
    seen.changes.clear();
    s->beginWrite();
    s->create("Item", item("f", "t", 1, 2));
    q->async([] {
        // A commit anywhere in the process makes the observers check.
        auto other = Store::open(config("observe-other"));
        other->write([&] { other->create("Item", item("g", "t", 1)); });
    });
    q->drain();
    dispatch::MainLoop::drain();
    // The check found nothing, since f was not yet committed.
    EXPECT_TRUE(seen.changes.empty());
    s->cancelWrite();
    dispatch::MainLoop::drain();
    EXPECT_TRUE(seen.changes.empty());
    s->write([&] { s->create("Item", item("f", "t", 1, 2)); });
    dispatch::MainLoop::drain();
    ASSERT_EQ(seen.changes.size(), 1u);
    // Committed at last, f's date 2 puts it first.
    EXPECT_EQ(seen.changes[0].insertions, V{0});

    // A released token stops delivery.
    token.reset();
    seen.changes.clear();
    s->write([&] { s->create("Item", item("e", "t", 1, 1)); });
    dispatch::MainLoop::drain();
    EXPECT_TRUE(seen.changes.empty());
}

// Manual clock, so runFor advances the poll timer without real waiting.
class ObjectStoreClock : public zendle_test::ManualClockTest {};

// A commit by another process shows only in the file: the main loop's poll picks it up.
TEST_F(ObjectStoreClock, ObservationSeesCommitsFromOutsideTheProcess) {
    auto c = config("outside");
    auto s = Store::open(c);
    s->write([&] { s->create("Item", item("a", "t", 1)); });
    std::vector<Change> seen;
    auto token = s->objects("Item").observe([&](const Change& ch) { seen.push_back(ch); });
    dispatch::MainLoop::drain();
    ASSERT_EQ(seen.size(), 1u);

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(c.path.c_str(), &other), SQLITE_OK);
    // The update also bumps _odb_rev, the per-row change counter, which is how the change is seen
    // at index 0 afterwards.
    ASSERT_EQ(sqlite3_exec(other, "UPDATE Item SET title = 'x', _odb_rev = _odb_rev + 1", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    dispatch::MainLoop::drain();
    EXPECT_EQ(seen.size(), 1u);  // not before the poll
    // 1.5 seconds on the manual clock is enough for the poll to fire.
    dispatch::MainLoop::runFor(1.5);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].modifications, std::vector<std::size_t>{0});
    dispatch::MainLoop::runFor(3);
    // Further polls find no change and deliver nothing.
    EXPECT_EQ(seen.size(), 2u);  // nothing new, nothing delivered
    token.reset();
    dispatch::MainLoop::runFor(1.5);  // the poll ends with its last observer
    // No pending timers means the poll stopped with its observer.
    EXPECT_EQ(dispatch::Clock::pendingTimerCount(), 0u);
}

TEST(ObjectStore, CompactionDecisionAndForcedCompactionKeepData) {
    auto c = config("compact");
    {
        auto s = Store::open(c);
        s->write([&] {
            // 300 rows with 400-byte titles, later removed, leave free space, so the file is
            // larger than its used bytes.
            for (int i = 0; i < 300; ++i)
                s->create("Item", {{"id", "k" + std::to_string(i)}, {"title", std::string(400, 'x')}});
        });
        s->write([&] { s->removeAll("Item"); s->create("Item", item("keep", "kept", 1)); });
        auto sz = s->sizes();
        EXPECT_GT(sz.totalBytes, sz.usedBytes);
    }
    // The decision is taken once per file and process, at the first open: a copy of the closed
    // file (its log folded in on close) stands for a new launch.
    auto launch = config("compact-launch");
    // The copy is made before the forced compaction, so it still holds the free space.
    ASSERT_TRUE(fnd::Files::write(launch.path, *fnd::Files::read(c.path)));
    ASSERT_TRUE(Store::compact(c.path));  // forced
    {
        auto s = Store::open(c);
        auto sz = s->sizes();
        EXPECT_EQ(sz.totalBytes, sz.usedBytes);
        EXPECT_EQ(s->object("Item", "keep")->get("title"), Value("kept"));
        EXPECT_EQ(s->objects("Item").count(), 1u);
    }
    std::uint64_t seenTotal = 0, seenUsed = 0;
    int asked = 0;
    launch.shouldCompactOnLaunch = [&](std::uint64_t total, std::uint64_t used) {
        ++asked;
        seenTotal = total;
        seenUsed = used;
        // Compact when the file is over twice its used size, which the copy is.
        return total > 2 * used;
    };
    {
        auto s = Store::open(launch);
        EXPECT_EQ(asked, 1);
        EXPECT_GT(seenTotal, 2 * seenUsed);
        auto sz = s->sizes();
        EXPECT_EQ(sz.totalBytes, sz.usedBytes);
        EXPECT_EQ(s->objects("Item").count(), 1u);
    }
    Store::open(launch);
    // asked stays at 1 on the second open.
    EXPECT_EQ(asked, 1);
}

// A connection of its own to a store's file, for what the store does not show.
struct RawFile {
    sqlite3* db = nullptr;
    // Read-only, so these checks cannot alter the store's file.
    explicit RawFile(const std::string& path) { sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr); }
    ~RawFile() { sqlite3_close_v2(db); }
    // Column `c` of every row, as text.
    std::vector<std::string> texts(const std::string& sql, int c = 0) {
        std::vector<std::string> out;
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db) << " in " << sql;
        // A failed prepare leaves st null and the loop is skipped; a NULL column is stored as "".
        while (st && sqlite3_step(st) == SQLITE_ROW) {
            auto p = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
            out.push_back(p ? p : "");
        }
        sqlite3_finalize(st);
        return out;
    }
    std::string plan(const std::string& sql) {
        std::string out;
        // Column 3 of EXPLAIN QUERY PLAN is its detail text, one line per step.
        for (auto& line : texts("EXPLAIN QUERY PLAN " + sql, 3)) out += line + "\n";
        return out;
    }
};

bool contains(const std::vector<std::string>& v, const std::string& x) { return std::find(v.begin(), v.end(), x) != v.end(); }

TEST(ObjectStore, CompoundIndexesFollowTheSchemaOnOpen) {
    // Compound index names join the type and columns with dots, while single-property ones use
    // underscores, as in _odbidx_Item_count.
    const std::string timeline = "_odbidx_Item.count.date._odb_rev.id";
    // Selects only columns the compound index holds, plus rowid, so the index alone can answer it.
    const std::string query = "SELECT id, _odb_rev, rowid, date FROM Item WHERE count = 2";
    auto indexes = [](RawFile& f) { return f.texts("SELECT name FROM sqlite_master WHERE type = 'index'"); };
    auto c = config("compound");
    {
        auto s = Store::open(c);
        s->write([&] {
            // count is i mod 4 and date is 1000 minus i, so count 2 means i = 2, 6, ... 38: ten
            // rows, n2 with the latest date and n38 with the earliest.
            for (int i = 0; i < 40; ++i) s->create("Item", item("n" + std::to_string(i), "t", i % 4, 1000.0 - i));
        });
    }
    RawFile raw(c.path);
    EXPECT_FALSE(contains(indexes(raw), timeline));
    EXPECT_EQ(raw.plan(query).find(timeline), std::string::npos);

    // The same version with an index more: the store has it after the next open, and the
    // query the results run for a filter on its first column reads it alone.
    auto withIndex = c;
    withIndex.schema.types[0].compoundIndexes = {{"count", "date", "_odb_rev", "id"}};
    // Opened twice: the first open creates the index, the second finds it already there.
    for (int reopen = 0; reopen < 2; ++reopen) {
        auto s = Store::open(withIndex);
        auto twos = s->objects("Item").filter(fnd::Predicate::parse("count = %d", {Value(2)})).sorted({{"date", false}});
        ASSERT_EQ(twos.count(), 10u);
        EXPECT_EQ(twos[0].primaryKey(), "n2");
        EXPECT_EQ(twos[9].primaryKey(), "n38");
        EXPECT_TRUE(contains(indexes(raw), timeline));
        EXPECT_NE(raw.plan(query).find("COVERING INDEX " + timeline), std::string::npos) << raw.plan(query);
    }
    {
        auto s = Store::open(c);  // left out again: dropped, single-property indexes kept
        EXPECT_EQ(s->objects("Item").count(), 40u);
    }
    auto now = indexes(raw);
    EXPECT_FALSE(contains(now, timeline));
    EXPECT_TRUE(contains(now, "_odbidx_Item_count"));
    EXPECT_TRUE(contains(now, "_odbidx_Item_date"));

    // A migration that removes an indexed property drops the index before the column.
    { Store::open(withIndex); }
    auto v2 = config("compound", 2);
    auto& props = v2.schema.types[0].properties;
    props.erase(std::find_if(props.begin(), props.end(), [](auto& p) { return p.name == "count"; }));
    v2.schema.types[0].compoundIndexes = {{"date", "title"}};
    {
        auto s = Store::open(v2);
        // With count gone, date still orders the rows; n39 has the earliest date, 961.
        EXPECT_EQ(s->objects("Item").sorted({{"date", true}}).first()->primaryKey(), "n39");
    }
    now = indexes(raw);
    EXPECT_FALSE(contains(now, timeline));
    EXPECT_FALSE(contains(now, "_odbidx_Item_count"));
    EXPECT_TRUE(contains(now, "_odbidx_Item.date.title"));

    // Definitions that name no column, an unknown one or one twice, or repeat an index.
    for (auto bad : std::vector<std::vector<std::vector<std::string>>>{
             {{}}, {{"nope"}}, {{"date", "date"}}, {{"date", "title"}, {"date", "title"}}, {{"rowid"}}}) {
        auto b = config("compound-bad");
        b.schema.types[0].compoundIndexes = bad;
        // The case's size labels a failure.
        EXPECT_THROW(Store::open(b), fnd::Exception) << bad.size();
    }
}

// Results order as SQLite's ORDER BY (keys, then rowid), whatever way the rows were read: a
// plain scan, or a compound index in or against the order asked for, with ties on the first
// key and change counters that do not follow the rowids.
TEST(ObjectStore, SortedResultsMatchSqliteOrder) {
    auto c = config("order");
    c.schema.types[0].compoundIndexes = {{"count", "date", "_odb_rev", "id"}};
    // A fixed seed, so every run builds the same rows.
    std::mt19937 rng(7);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    // Empty, lower- and upper-case and a two-byte non-ASCII entry, so text ordering is tested by
    // its bytes.
    const char* titles[] = {"", "a", "B", "ab", "b", "\xc3\xa9"};
    auto s = Store::open(c);
    auto row = [&](int i) {
        // Dates run from -30 to 80 in steps of 10, leaving many ties.
        fnd::ValueDict d = item("r" + std::to_string(i), titles[pick(6)], pick(4), 10.0 * pick(12) - 30);
        d["score"] = pick(5) * 0.5;
        // About two rows in three get a blob of 0 to 2 bytes; the rest keep it null.
        if (pick(3) > 0) d["blob"] = fnd::DataValue{std::string(static_cast<std::size_t>(pick(3)), static_cast<char>('a' + pick(2)))};
        return d;
    };
    s->write([&] {
        // Ids drawn from 1000 can repeat, in which case create updates the existing row, so fewer
        // than 300 rows result.
        for (int i = 0; i < 300; ++i) s->create("Item", row(pick(1000)));
    });
    s->write([&] {  // rewrites a random part, so change counters leave rowid order
        for (int i = 0; i < 100; ++i) {
            // Picks an existing row by random position.
            auto any = s->objects("Item")[static_cast<std::size_t>(pick(static_cast<int>(s->objects("Item").count())))];
            s->create("Item", {{"id", any.primaryKey()}, {"date", fnd::DateValue{10.0 * pick(12)}}, {"count", pick(4)}});
        }
    });
    RawFile raw(c.path);
    struct Case {
        const char* where;
        std::vector<odb::SortKey> keys;
        const char* orderBy;
    };
    const Case cases[] = {
        {nullptr, {{"date", false}, {"title", true}}, "date DESC, title ASC"},
        {nullptr, {{"date", true}}, "date ASC"},
        {nullptr, {{"count", false}, {"date", false}, {"title", false}}, "count DESC, date DESC, title DESC"},
        {nullptr, {{"title", false}, {"score", true}}, "title DESC, score ASC"},
        {nullptr, {{"blob", true}, {"count", false}}, "blob ASC, count DESC"},
        {nullptr, {}, "rowid"},
        {"count = 2", {{"date", false}, {"title", true}}, "date DESC, title ASC"},
        {"count = 2", {{"date", true}}, "date ASC"},
        {"count = 1", {{"date", false}}, "date DESC"},
        {"count = 3", {{"id", false}}, "id DESC"},
    };
    for (auto& k : cases) {
        auto r = s->objects("Item");
        std::string sql = "SELECT id FROM Item";
        if (k.where) {
            r = r.filter(fnd::Predicate::parse(k.where));
            sql += std::string(" WHERE ") + k.where;
        }
        if (!k.keys.empty()) r = r.sorted(k.keys);
        // rowid as the final key breaks ties the way the store is expected to.
        sql += std::string(" ORDER BY ") + k.orderBy + ", rowid";
        auto expected = raw.texts(sql);
        // More than 20 rows, so an order mismatch cannot pass by chance on a tiny set.
        ASSERT_GT(expected.size(), 20u) << sql;
        EXPECT_EQ(ids(r), expected) << sql;
    }
    // The filtered query does use the covering index, so the index path is covered by the cases
    // above.
    EXPECT_NE(raw.plan("SELECT id, _odb_rev, rowid, date FROM Item WHERE count = 2").find("COVERING INDEX"), std::string::npos);
}

}  // namespace
