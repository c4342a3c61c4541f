/*
 * Exercises the general helpers: error descriptions through desc, regex match helpers, collection
 * utilities, the ordered diff and upsert of dated records, UUID and random-text generators, and
 * the retrying task helpers. The desc tests set or clear ZENDLE_TEST_BUILD and reset the cached
 * flag, so each case sees the build it asks for. The ordered tests use Rec records. Each has an
 * identifier, a date that sets the order, and an update counter that decides which version wins;
 * these reach the helpers as the kId, kDate and kUpdate accessors. The task tests run on a manual
 * clock and count pending timers to tell when a retrying task is asleep.
 */
#include "Zendle/Utils/Ext.h"

#include <atomic>
#include <cstdlib>
#include <stdexcept>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Zendle/Utils/Helpers.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/Task.h"
#include "platform/foundation/Regex.h"
#include "tests/support/TestSupport.h"

namespace zendle {
namespace {

using zendle_test::LogCapture;

// ---------------------------------------------------------------------------------------
// desc

class DescTest : public ::testing::Test {
protected:
    // Starts every test with the variable and its cached answer cleared, so a build flag from an
    // earlier test cannot leak in.
    void SetUp() override { setBuild(nullptr); }
    void TearDown() override {
        setBuild(nullptr);
        // Removes the provider that one test installs, so later errors in that domain are
        // described without it.
        fnd::Error::setUserInfoProvider("Test.Provided", nullptr);
    }
    // Changing the variable alone is not enough, because the test-build answer is cached; the
    // cache is reset after each change.
    static void setBuild(const char* value) {
        if (value) setenv("ZENDLE_TEST_BUILD", value, 1);
        else unsetenv("ZENDLE_TEST_BUILD");
        resetIsTestFlightOrSimulatorCache();
    }
};

TEST_F(DescTest, DescriptionSourcesInOrderWithAndWithoutTestPrefix) {
    struct Case {
        const char* name;
        fnd::ValueDict userInfo;
        std::string description;  // empty: none
    };
    // Source order: a text localized description wins over the failure. Failure and reason combine
    // as "Error:… Reason:…". A reason alone gives no description, and a non-text description is
    // skipped in favour of the failure.
    const std::vector<Case> cases = {
        {"description", {{fnd::Error::LocalizedDescriptionKey, "Disk full"}, {fnd::Error::LocalizedFailureKey, "F"}},
         "Disk full"},
        {"failure and reason",
         {{fnd::Error::LocalizedFailureKey, "Save failed"}, {fnd::Error::LocalizedFailureReasonKey, "No space"}},
         "Error:Save failed Reason:No space"},
        {"failure alone", {{fnd::Error::LocalizedFailureKey, "Save failed"}}, "Save failed"},
        {"reason alone is no description", {{fnd::Error::LocalizedFailureReasonKey, "No space"}}, ""},
        {"non-text description ignored",
         {{fnd::Error::LocalizedDescriptionKey, 42}, {fnd::Error::LocalizedFailureKey, "Save failed"}},
         "Save failed"},
        {"nothing", {}, ""},
    };
    // Each case runs under build "0" and build "1". In "0", desc returns only the description, or
    // only the domain/code prefix when there is none. In "1", the prefix always comes first, e.g.
    // "Domain: Test.Domain Code: -7 Error:Save failed Reason:No space".
    for (const char* build : {"0", "1"}) {
        setBuild(build);
        const bool testBuild = std::string(build) == "1";
        for (const auto& c : cases) {
            const std::string prefix = "Domain: Test.Domain Code: -7 ";
            const std::string got = desc(fnd::Error("Test.Domain", -7, c.userInfo));
            const std::string want =
                c.description.empty() ? prefix : (testBuild ? prefix + c.description : c.description);
            EXPECT_EQ(got, want) << c.name << " build=" << build;
        }
    }
}

TEST_F(DescTest, ProviderAskedOnlyWhenUserInfoHasNoDescription) {
    setBuild("1");
    // The provider is registered per domain and is consulted only when the user info has no
    // description of its own. Here it supplies both failure and reason, so desc builds the
    // combined "Error:… Reason:…" form from provided text.
    fnd::Error::setUserInfoProvider("Test.Provided", [](const fnd::Error& e, const std::string& key)
                                                         -> std::optional<std::string> {
        if (key == fnd::Error::LocalizedFailureKey) return "provided failure " + std::to_string(e.code());
        if (key == fnd::Error::LocalizedFailureReasonKey) return "provided reason";
        return std::nullopt;
    });
    EXPECT_EQ(desc(fnd::Error("Test.Provided", 3)),
              "Domain: Test.Provided Code: 3 Error:provided failure 3 Reason:provided reason");
    // A failure text in the user info wins over anything the provider would give, and its
    // reason is not borrowed from the provider.
    EXPECT_EQ(desc(fnd::Error("Test.Provided", 3, {{fnd::Error::LocalizedFailureKey, "own"}})),
              "Domain: Test.Provided Code: 3 own");
}

// ---------------------------------------------------------------------------------------
// Regex helpers

TEST(ExtRegex, MatchesWholeTextAndGroups) {
    // The pattern has three groups: group 1 in the first alternative, and groups 2 and 3 in the
    // second, with group 3 optional.
    auto re = fnd::Regex::make(u"(a)|(b)(c)?");
    ASSERT_TRUE(re);
    const std::u16string text = u"xab bc";
    // In "xab bc" the three matches are "a" at 1, "b" at 2 and "bc" at 4.
    const auto all = matches(*re, text);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(group(all[0], 1, text), u"a");
    EXPECT_EQ(group(all[0], 2, text), std::nullopt) << "group that took no part";
    EXPECT_EQ(group(all[1], 2, text), u"b");
    EXPECT_EQ(group(all[1], 3, text), std::nullopt) << "optional group that did not match";
    EXPECT_EQ(group(all[2], 3, text), u"c");
    EXPECT_EQ(group(all[2], 9, text), std::nullopt) << "no such group";
    // Indices past the group count, or negative ones, give nullopt rather than failing.
    EXPECT_EQ(group(all[2], -1, text), std::nullopt);

    auto first = firstMatch(*re, text);
    ASSERT_TRUE(first);
    // firstMatch returns the earliest match, "a" at location 1 with length 1.
    EXPECT_EQ(first->range(), (fnd::Range{1, 1}));
    EXPECT_FALSE(firstMatch(*re, u"xyz"));
    EXPECT_TRUE(matches(*re, u"").empty());
}

// ---------------------------------------------------------------------------------------
// Collections

struct Item {
    std::string id;
    int value = 0;
    bool operator==(const Item&) const = default;
};

TEST(ExtCollections, LookupsAndSafeAccess) {
    const std::vector<int> v = {10, 20, 30};
    // For containers, hasVal means non-empty.
    EXPECT_TRUE(hasVal(v));
    EXPECT_FALSE(hasVal(std::vector<int>{}));
    EXPECT_FALSE(hasVal(std::map<int, int>{}));
    EXPECT_EQ(safeAt(v, 0), 10);
    EXPECT_EQ(safeAt(v, 2), 30);
    // safeAt checks both ends: index 3 of a three-element list and index −1 both give nullopt.
    EXPECT_EQ(safeAt(v, 3), std::nullopt);
    EXPECT_EQ(safeAt(v, -1), std::nullopt);

    const std::vector<Item> items = {{"a", 1}, {"b", 2}, {"b", 3}};
    // id returns the first element with the identifier, so {"b",2} is returned rather than
    // {"b",3}.
    EXPECT_EQ(id(items, "b"), (Item{"b", 2})) << "first with the identifier";
    EXPECT_EQ(id(items, "z"), std::nullopt);
}

TEST(ExtCollections, AddAndTryRemove) {
    std::vector<int> v = {1, 2, 3};
    add(v, 4);
    EXPECT_EQ(v, (std::vector<int>{1, 2, 3, 4}));
    // For any out-of-range index, tryRemove returns nullopt and leaves the list untouched.
    // Otherwise it returns the removed element.
    for (std::ptrdiff_t bad : {-1, 4, 100}) {
        EXPECT_EQ(tryRemove(v, bad), std::nullopt) << bad;
        EXPECT_EQ(v.size(), 4u);
    }
    EXPECT_EQ(tryRemove(v, 1), 2);
    EXPECT_EQ(v, (std::vector<int>{1, 3, 4}));
}

TEST(ExtCollections, RemoveByValue) {
    std::vector<int> v = {1, 2, 1, 3};
    // remove compares values across integer types, so a long 1 matches an int 1. Only the first
    // equal element goes.
    EXPECT_TRUE(remove(v, 1L)) << "equality across integer types";
    EXPECT_EQ(v, (std::vector<int>{2, 1, 3})) << "only the first equal element";
    EXPECT_FALSE(remove(v, 9));

    std::vector<int> w = {1, 1, 2, 3};
    // With a list of values, each value removes at most one equal element. Here the three 1s
    // remove the two present and 9 matches nothing. The result is true when anything was removed
    // and false when nothing was (next check).
    EXPECT_TRUE(remove(w, std::vector<int>{1, 1, 1, 9}));
    EXPECT_EQ(w, (std::vector<int>{2, 3})) << "each value removes at most one";
    EXPECT_FALSE(remove(w, std::vector<int>{7}));

    std::vector<std::any> mixed = {1, std::string("x"), 2.5, std::string("y")};
    // For std::any elements the held type must match exactly. A char does not match a string, and
    // a long does not match an int element.
    EXPECT_FALSE(remove(mixed, 'x')) << "no element holds a char";
    EXPECT_FALSE(remove(mixed, 1L)) << "an int element is not a long";
    EXPECT_TRUE(remove(mixed, std::string("y")));
    EXPECT_EQ(mixed.size(), 3u);
    EXPECT_TRUE(remove(mixed, 1));
    EXPECT_EQ(mixed.size(), 2u);
    EXPECT_EQ(std::any_cast<std::string>(mixed[0]), "x");
}

TEST(ExtCollections, ChunkedAndSubarray) {
    const std::vector<int> five = {1, 2, 3, 4, 5};
    // chunked makes pieces of the given size, with a shorter last piece. A size at or above the
    // length gives one piece, and a size of 0 gives none.
    EXPECT_EQ(chunked(five, 2), (std::vector<std::vector<int>>{{1, 2}, {3, 4}, {5}}));
    EXPECT_EQ(chunked(five, 5), (std::vector<std::vector<int>>{{1, 2, 3, 4, 5}}));
    EXPECT_EQ(chunked(five, 9), (std::vector<std::vector<int>>{{1, 2, 3, 4, 5}}));
    EXPECT_TRUE(chunked(std::vector<int>{}, 2).empty());
    EXPECT_TRUE(chunked(five, 0).empty());

    const std::vector<int> v = {0, 1, 2, 3, 4, 5, 6, 7};
    // subarray takes every step-th index from start up to, but not including, end: from [1,6) with
    // step 2 that is 1, 3, 5.
    EXPECT_EQ(subarray(v, 1, 6, 2), (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(subarray(v, 0, 8, 3), (std::vector<int>{0, 3, 6}));
    EXPECT_EQ(subarray(v, 2, 2, 1), (std::vector<int>{}));
    EXPECT_EQ(subarray(v, 6, 20, 1), (std::vector<int>{6, 7})) << "end past the list";
    // A negative start keeps its stride instead of being moved to 0. From −3 by 2 the indices are
    // −3, −1, 1, 3, and only 1 and 3 lie inside.
    EXPECT_EQ(subarray(v, -3, 5, 2), (std::vector<int>{1, 3})) << "start before the list";
    // A step of 0 returns an empty list instead of looping.
    EXPECT_EQ(subarray(v, 0, 8, 0), (std::vector<int>{}));
}

TEST(ExtCollections, SwapInPlaceAndOutOfBounds) {
    LogCapture log;
    std::vector<int> v = {1, 2, 3};
    swap(v, 0, 2);
    EXPECT_EQ(v, (std::vector<int>{3, 2, 1}));
    swap(v, 1, 1);
    EXPECT_EQ(v, (std::vector<int>{3, 2, 1}));
    // LogCapture counts logged messages. Swapping an index with itself is valid and logs nothing.
    EXPECT_EQ(log.count("swap outOfBount"), 0u);
    // Each pair with an index out of range leaves the list as it was and logs one warning, three
    // in all.
    for (auto [i, j] : {std::pair<int, int>{0, 3}, {3, 0}, {-1, 0}}) {
        swap(v, i, j);
        EXPECT_EQ(v, (std::vector<int>{3, 2, 1}));
    }
    EXPECT_EQ(log.count("swap outOfBount"), 3u);
}

TEST(ExtCollections, Clamp) {
    struct Case {
        int value, low, high, want;
    };
    // When low exceeds high, every value shown ends at high: 5 and 0 with bounds 8..2 both give 2.
    // The two-bound form and the ClosedRange form must agree.
    for (const auto& c : std::vector<Case>{{5, 0, 10, 5}, {-3, 0, 10, 0}, {12, 0, 10, 10}, {5, 8, 2, 2}, {0, 8, 2, 2}}) {
        EXPECT_EQ(clamp(c.value, c.low, c.high), c.want) << c.value << " " << c.low << " " << c.high;
        EXPECT_EQ(clamp(c.value, ClosedRange<int>{c.low, c.high}), c.want);
    }
    EXPECT_DOUBLE_EQ(clamp(1.5, 0.0, 1.0), 1.0);
}

TEST(ExtCollections, OrderedSetUpsert) {
    OrderedSet<std::string> set = {"a", "b", "c"};
    // upsert returns the member it replaced and the index where the value now sits. An equal
    // member stays at 1 and the requested index 0 is ignored.
    auto [replaced, at] = set.upsert("b", 0);
    EXPECT_EQ(replaced, "b");
    EXPECT_EQ(at, 1u) << "an equal member keeps its place";
    // A value not yet present is inserted at the requested index and nothing is reported as
    // replaced.
    auto [none, at2] = set.upsert("x", 1);
    EXPECT_EQ(none, std::nullopt);
    EXPECT_EQ(at2, 1u);
    EXPECT_EQ(set.elements(), (std::vector<std::string>{"a", "x", "b", "c"}));
    // Appending an existing member reports false and leaves the size at 4.
    EXPECT_EQ(set.append("c").first, false);
    EXPECT_EQ(set.size(), 4u);
    EXPECT_EQ(set.upsert("z", 99).second, 4u) << "an index past the end appends";
}

// ---------------------------------------------------------------------------------------
// Ordered records

struct Rec {
    std::string id;
    std::int64_t date = 0;
    std::int64_t update = 0;
    bool operator==(const Rec&) const = default;
};
// Printing records lets gtest show which entries differ when a merge case fails.
std::ostream& operator<<(std::ostream& os, const Rec& r) {
    return os << "(" << r.id << "," << r.date << "," << r.update << ")";
}

// These are the accessors for identifier, ordering date and version counter, in the order the
// ordered helpers take them.
const IdValueFn<Rec> kId = [](const Rec& r) { return r.id; };
const IntValueFn<Rec> kDate = [](const Rec& r) { return r.date; };
const IntValueFn<Rec> kUpdate = [](const Rec& r) { return r.update; };

std::vector<std::string> ids(const std::vector<Rec>& v) {
    std::vector<std::string> out;
    for (const auto& r : v) out.push_back(r.id);
    return out;
}

TEST(ExtOrdered, DiffExamples) {
    using V = std::vector<Rec>;
    using S = std::vector<std::string>;
    struct Case {
        const char* name;
        V a, b;
        bool ascending;
        S self, other;
        S conflicts;  // identifiers of the conflicting pairs
    };
    // Both lists are sorted by date, with ties ordered by identifier, in the direction given. A
    // record found in only one list goes to that side. A record that the walk pairs by identifier
    // drops out when its versions agree ("moved record met") and becomes a conflict when they
    // differ ("b" with update 1 vs 5). A record whose date moved so that the walk never pairs it
    // appears on both sides, as "x" does.
    const std::vector<Case> cases = {
        {"conflict in the middle", {{"a", 1, 1}, {"b", 2, 1}}, {{"b", 2, 5}, {"c", 3, 1}}, true, {"a"}, {"c"}, {"b"}},
        {"equal records", {{"a", 1, 1}}, {{"a", 1, 1}}, true, {}, {}, {}},
        {"self empty", {}, {{"a", 1, 1}, {"b", 2, 1}}, true, {}, {"a", "b"}, {}},
        {"other empty", {{"a", 1, 1}}, {}, true, {"a"}, {}, {}},
        {"equal dates order by identifier", {{"x", 1, 1}}, {{"y", 1, 1}}, true, {"x"}, {"y"}, {}},
        {"moved record not met ends in both", {{"x", 1, 1}, {"y", 2, 1}}, {{"y", 2, 1}, {"x", 3, 1}}, true,
         {"x"}, {"x"}, {}},
        {"moved record met", {{"x", 1, 1}}, {{"x", 2, 1}}, true, {}, {}, {}},
        {"descending", {{"c", 3, 1}, {"a", 1, 1}}, {{"d", 4, 1}, {"c", 3, 2}, {"b", 2, 1}}, false,
         {"a"}, {"d", "b"}, {"c"}},
        {"descending equal dates", {{"x", 1, 1}}, {{"y", 1, 1}}, false, {"x"}, {"y"}, {}},
    };
    for (const auto& c : cases) {
        // kUpdate is passed as the version accessor, so records that share an identifier are
        // compared by their update counters.
        const auto d = orderedDiff(c.a, c.b, kId, kDate, c.ascending, kUpdate);
        EXPECT_EQ(ids(d.uniqueItemsFromSelf), c.self) << c.name;
        EXPECT_EQ(ids(d.uniqueItemsFromOther), c.other) << c.name;
        S conflicts;
        for (const auto& [x, y] : d.conflictingItems) {
            EXPECT_EQ(x.id, y.id);
            conflicts.push_back(x.id);
        }
        EXPECT_EQ(conflicts, c.conflicts) << c.name;
    }
    // The pair keeps the receiving list's element first.
    const auto d = orderedDiff<Rec>({{"b", 2, 1}}, {{"b", 2, 5}}, kId, kDate, true, kUpdate);
    ASSERT_EQ(d.conflictingItems.size(), 1u);
    EXPECT_EQ(d.conflictingItems[0].first.update, 1);
    EXPECT_EQ(d.conflictingItems[0].second.update, 5);
}

TEST(ExtOrdered, UpsertMerges) {
    using V = std::vector<Rec>;
    struct Case {
        const char* name;
        V a, b;
        bool ascending;
        V want;
    };
    // orderedUpsert merges the second list into the first in place. Missing records are inserted
    // at their date position. A record with the same identifier replaces the first list's copy
    // only when its update is greater: "c" with 9 replaces 1, while "a" with 2 or 5 loses to 5.
    const std::vector<Case> cases = {
        {"insert, replace newer, append",
         {{"a", 1, 1}, {"c", 3, 1}},
         {{"b", 2, 1}, {"c", 3, 9}, {"d", 4, 1}},
         true,
         {{"a", 1, 1}, {"b", 2, 1}, {"c", 3, 9}, {"d", 4, 1}}},
        {"older version dropped", {{"a", 1, 5}, {"c", 3, 1}}, {{"a", 1, 2}}, true, {{"a", 1, 5}, {"c", 3, 1}}},
        {"equal version dropped", {{"a", 1, 5}}, {{"a", 1, 5}}, true, {{"a", 1, 5}}},
        {"self empty", {}, {{"a", 1, 1}}, true, {{"a", 1, 1}}},
        {"other empty", {{"a", 1, 1}}, {}, true, {{"a", 1, 1}}},
        {"several inserts before one element",
         {{"z", 9, 1}},
         {{"a", 1, 1}, {"b", 2, 1}},
         true,
         {{"a", 1, 1}, {"b", 2, 1}, {"z", 9, 1}}},
        {"equal dates by identifier", {{"b", 1, 1}}, {{"a", 1, 1}, {"c", 1, 1}}, true,
         {{"a", 1, 1}, {"b", 1, 1}, {"c", 1, 1}}},
        {"descending",
         {{"d", 4, 1}, {"b", 2, 1}},
         {{"e", 5, 1}, {"c", 3, 1}, {"b", 2, 7}, {"a", 1, 1}},
         false,
         {{"e", 5, 1}, {"d", 4, 1}, {"c", 3, 1}, {"b", 2, 7}, {"a", 1, 1}}},
    };
    for (const auto& c : cases) {
        V a = c.a;
        orderedUpsert(a, c.b, kId, kDate, c.ascending, kUpdate);
        EXPECT_EQ(a, c.want) << c.name;
    }
}

// A record whose date changed between the lists does not always meet its twin in the
// walk; merging must still leave each identifier once, keeping the newer version.
TEST(ExtOrdered, UpsertOfMovedRecordKeepsIdentifiersUnique) {
    using V = std::vector<Rec>;
    struct Case {
        const char* name;
        V a, b;
        V want;
    };
    // In the tail case, x with update 2 at date 3 replaces the x at date 1, which leaves its old
    // place, giving y then x. In the "older" cases the incoming x has the lower update, so it is
    // dropped and the first list stays as it was.
    const std::vector<Case> cases = {
        {"newer moved later, met nowhere (tail)",
         {{"x", 1, 1}, {"y", 2, 1}},
         {{"y", 2, 1}, {"x", 3, 2}},
         {{"y", 2, 1}, {"x", 3, 2}}},
        {"older moved later is dropped", {{"x", 1, 5}, {"y", 2, 1}}, {{"y", 2, 1}, {"x", 3, 2}}, {{"x", 1, 5}, {"y", 2, 1}}},
        {"newer moved earlier (inserted in the walk)",
         {{"y", 1, 1}, {"z", 5, 1}, {"x", 6, 1}},
         {{"x", 2, 2}},
         {{"y", 1, 1}, {"x", 2, 2}, {"z", 5, 1}}},
        {"older moved earlier is dropped",
         {{"y", 1, 1}, {"z", 5, 1}, {"x", 6, 3}},
         {{"x", 2, 2}},
         {{"y", 1, 1}, {"z", 5, 1}, {"x", 6, 3}}},
        {"newer moved later, inserted in the walk past its old place",
         {{"x", 1, 1}, {"m", 2, 1}, {"z", 9, 1}},
         {{"m", 2, 1}, {"x", 5, 2}},
         {{"m", 2, 1}, {"x", 5, 2}, {"z", 9, 1}}},
        {"same walk then more inserts",
         {{"x", 1, 1}, {"m", 2, 1}, {"z", 9, 1}},
         {{"m", 2, 1}, {"x", 5, 2}, {"y", 6, 1}, {"zz", 10, 1}},
         {{"m", 2, 1}, {"x", 5, 2}, {"y", 6, 1}, {"z", 9, 1}, {"zz", 10, 1}}},
    };
    for (const auto& c : cases) {
        V a = c.a;
        orderedUpsert(a, c.b, kId, kDate, true, kUpdate);
        EXPECT_EQ(a, c.want) << c.name;
        const auto got = ids(a);
        // Set size equal to list size means no identifier appears twice after the merge.
        EXPECT_EQ(std::set<std::string>(got.begin(), got.end()).size(), got.size()) << c.name << ": duplicate id";
    }
}

// ---------------------------------------------------------------------------------------
// UUIDs and random values

TEST(ExtIdentifiers, Uuids) {
    // hasVal treats emptyUUID as having no value. Fresh UUIDs have one, differ from each other and
    // round-trip through their 36-character text.
    EXPECT_FALSE(hasVal(emptyUUID()));
    EXPECT_EQ(s(emptyUUID()), "00000000-0000-0000-0000-000000000000");
    const auto a = newUUID(), b = newUUID();
    EXPECT_TRUE(hasVal(a));
    EXPECT_NE(a, b);
    EXPECT_EQ(s(a).size(), 36u);
    EXPECT_EQ(fnd::UUID::parse(s(a)), a);
}

TEST(ExtRandom, TextsDrawFromTheAlphabet) {
    // A zero or negative length gives an empty string; uid with −1 shows the negative case.
    EXPECT_EQ(randomStringWithLength(0), "");
    EXPECT_EQ(uid(-1), "");
    EXPECT_EQ(suid(5).size(), 5u);
    EXPECT_EQ(randomStringWithLength(16).size(), 16u);
    std::set<char> seen;
    // 62 × 60 draws give each character about 60 chances on average. The test requires every one
    // to turn up and nothing outside the alphabet.
    for (char ch : randomStringWithLength(62 * 60)) {
        ASSERT_NE(kRandomAlphabet.find(ch), std::string_view::npos) << ch;
        seen.insert(ch);
    }
    EXPECT_EQ(seen.size(), 62u) << "every character of the alphabet turns up";
    EXPECT_EQ(kRandomAlphabet.size(), 62u);
}

TEST(ExtRandom, Unum) {
    LogCapture log;
    std::set<std::uint32_t> seen;
    for (int k = 0; k < 500; ++k) {
        // unum(n) returns a number below 10^n: 1 digit is below 10, 3 below 1000 and 9 below 10^9.
        // Across 500 one-digit draws all ten values are expected.
        const auto n = unum(1);
        ASSERT_LT(n, 10u);
        seen.insert(n);
    }
    EXPECT_EQ(seen.size(), 10u);
    for (int k = 0; k < 100; ++k) {
        ASSERT_LT(unum(3), 1000u);
        ASSERT_LT(unum(9), 1000000000u);
    }
    EXPECT_EQ(log.count("Expect len > 0"), 0u);
    // A zero or negative length logs "Expect len > 0" once per call. The returned number is not
    // checked.
    unum(0);
    unum(-2);
    EXPECT_EQ(log.count("Expect len > 0"), 2u);
}

// ---------------------------------------------------------------------------------------
// Tasks

class ExtTaskTest : public zendle_test::ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        // Records the timers already pending, so asleepAfter can look for exactly one more: the
        // retry sleep.
        baseTimers_ = dispatch::Clock::pendingTimerCount();
    }
    // Waits (bounded, as a deadlock guard) until the operation ran `runs` times and the task
    // is asleep on the clock.
    bool asleepAfter(int runs) {
        return dispatch::MainLoop::runUntil(
            [&] { return calls == runs && dispatch::Clock::pendingTimerCount() == baseTimers_ + 1; });
    }
    // Atomic because the operation increments it inside the task while the test body reads it.
    std::atomic<int> calls{0};
    std::size_t baseTimers_ = 0;
};

TEST_F(ExtTaskTest, RetryingRunsMaxRetryCountPlusOneTimesAndEndsWithTheLastError) {
    // A maximum of 3 retries and a 2.0-second delay mean 4 runs in all, with a 2-second sleep
    // after each of the first three failures.
    auto task = taskRetrying(dispatch::TaskPriority::userInitiated, 3, 2.0, [this]() -> int {
        throw std::runtime_error("fail " + std::to_string(++calls));
    });
    for (int run = 1; run <= 3; ++run) {
        ASSERT_TRUE(asleepAfter(run)) << run;
        // Advancing 1.9 of the 2.0 seconds must not wake the task. The next 0.1 completes the
        // delay and starts the next run.
        dispatch::MainLoop::runFor(1.9);
        EXPECT_EQ(calls, run) << "the retry waits the whole delay";
        dispatch::MainLoop::runFor(0.1);
    }
    ASSERT_TRUE(task.wait(10));
    EXPECT_EQ(calls, 4);
    try {
        // value rethrows the last error, "fail 4", not the first.
        task.value();
        FAIL() << "expected the fourth error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "fail 4");
    }
    // The returned task keeps the priority it was given.
    EXPECT_EQ(task.priority(), dispatch::TaskPriority::userInitiated);
}

TEST_F(ExtTaskTest, RetryingEndsWithTheFirstSuccess) {
    auto task = taskRetrying(dispatch::TaskPriority::medium, 3, 1.0, [this]() -> std::string {
        if (++calls < 2) throw std::runtime_error("not yet");
        return "done";
    });
    ASSERT_TRUE(asleepAfter(1));
    // One 1.0-second delay follows the first failure. The second call succeeds and ends the
    // retrying, so calls stays at 2.
    dispatch::MainLoop::runFor(1.0);
    EXPECT_EQ(task.value(), "done");
    EXPECT_EQ(calls, 2);
}

TEST_F(ExtTaskTest, RetryingWithNoRetriesRunsOnce) {
    // With zero retries there is no sleep, and value rethrows the only error without the clock
    // moving.
    auto task = taskRetrying(dispatch::TaskPriority::medium, 0, 1.0, [this]() -> int {
        ++calls;
        throw std::runtime_error("once");
    });
    EXPECT_THROW(task.value(), std::runtime_error);
    EXPECT_EQ(calls, 1);
}

TEST_F(ExtTaskTest, CancellationDuringRetrySleepEndsWithCancellation) {
    auto task = taskRetrying(dispatch::TaskPriority::medium, 5, 30.0, [this]() -> int {
        ++calls;
        throw std::runtime_error("fail");
    });
    ASSERT_TRUE(asleepAfter(1));
    // Cancelling during the sleep ends the task with CancellationError rather than the operation's
    // error, and without another run.
    task.cancel();
    EXPECT_THROW(task.value(), dispatch::CancellationError);
    EXPECT_EQ(calls, 1);
}

TEST_F(ExtTaskTest, TaskSleepFollowsTheClockAndThrowsWhenCancelled) {
    // taskSleep waits on the manual clock, so after advancing 0.5 the returned time is exactly the
    // start plus 0.5.
    auto sleeper = dispatch::Task::start([] {
        taskSleep(0.5);
        return dispatch::Clock::now();
    });
    ASSERT_TRUE(dispatch::MainLoop::runUntil(
        [&] { return dispatch::Clock::pendingTimerCount() == baseTimers_ + 1; }));
    dispatch::MainLoop::runFor(0.5);
    EXPECT_DOUBLE_EQ(sleeper.value(), kDefaultStart + 0.5);

    auto cancelled = dispatch::Task::start([] { taskSleep(60); });
    ASSERT_TRUE(dispatch::MainLoop::runUntil(
        [&] { return dispatch::Clock::pendingTimerCount() == baseTimers_ + 1; }));
    // Cancelling during the 60-second sleep makes taskSleep throw CancellationError at once.
    cancelled.cancel();
    EXPECT_THROW(cancelled.value(), dispatch::CancellationError);
}

}  // namespace
}  // namespace zendle
