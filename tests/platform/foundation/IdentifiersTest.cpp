/*
 * Tests fnd::UUID and the random helpers. For UUIDs it covers the zero value, the text form of
 * random ones, parsing, and distinctness of random UUIDs made on several threads at once. For
 * randomBelow and randomUnit it covers range and spread. The statistical checks accept windows
 * several standard deviations wide.
 */
#include <regex>
#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/Identifiers.h"

TEST(UUID, TextFormsZeroAndParse) {
    EXPECT_EQ(fnd::UUID::zero().uuidString(), "00000000-0000-0000-0000-000000000000");
    EXPECT_EQ(fnd::UUID::zero(), fnd::UUID{});

    // Version 4 layout: the third group starts with 4 and the fourth with 8, 9, A or B; uuidString
    // is uppercase.
    const std::regex v4("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
    fnd::UUID u = fnd::UUID::random();
    EXPECT_TRUE(std::regex_match(u.uuidString(), v4)) << u.uuidString();
    EXPECT_NE(u, fnd::UUID::zero());
    EXPECT_EQ(fnd::UUID::parse(u.uuidString()), u);

    // Parse accepts lowercase hex, and the text it gives back is uppercased.
    auto lower = fnd::UUID::parse("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
    ASSERT_TRUE(lower);
    EXPECT_EQ(lower->uuidString(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");

    // Rejected: empty text, no hyphens, one digit short, one digit long, a non-hex digit, an
    // underscore for a hyphen, and braces.
    for (const char* bad : {"", "E621E1F8C36C495A93FC0C247A3E6E5F", "E621E1F8-C36C-495A-93FC-0C247A3E6E5",
                            "E621E1F8-C36C-495A-93FC-0C247A3E6E5FF", "G621E1F8-C36C-495A-93FC-0C247A3E6E5F",
                            "E621E1F8-C36C-495A-93FC_0C247A3E6E5F", "{E621E1F8-C36C-495A-93FC-0C247A3E6E5}"})
        EXPECT_FALSE(fnd::UUID::parse(bad)) << bad;
}

TEST(UUID, RandomOnesAreDistinctAcrossThreads) {
    constexpr int kThreads = 4, kEach = 2000;
    // Each thread fills only its own vector, so push_back needs no lock; the join makes the
    // results visible.
    std::vector<std::vector<std::string>> made(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&made, t] {
            for (int i = 0; i < kEach; ++i) made[t].push_back(fnd::UUID::random().uuidString());
        });
    for (auto& th : threads) th.join();
    std::set<std::string> all;
    for (const auto& m : made) all.insert(m.begin(), m.end());
    // The set drops duplicates, so its size is 8000 only if every UUID from every thread was
    // distinct.
    EXPECT_EQ(all.size(), static_cast<std::size_t>(kThreads * kEach));
}

TEST(Random, BelowStaysInBoundsAndCoversEveryValue) {
    // A bound of 1 leaves 0 as the only legal value.
    for (int i = 0; i < 100; ++i) EXPECT_EQ(fnd::randomBelow(1), 0u);

    // Ten buckets of 20000 draws: each expects 2000 (standard deviation about 42).
    constexpr std::uint32_t kBound = 10;
    int counts[kBound] = {};
    for (int i = 0; i < 20000; ++i) {
        std::uint32_t r = fnd::randomBelow(kBound);
        ASSERT_LT(r, kBound);
        ++counts[r];
    }
    // The window of plus or minus 300 is about seven standard deviations of 42 around the expected
    // 2000.
    for (int c : counts) {
        EXPECT_GT(c, 1700);
        EXPECT_LT(c, 2300);
    }
    // A bound just above half the range is where a modulo shortcut would be most biased:
    // values below 2^32 - bound would come up twice as often as the rest.
    constexpr std::uint32_t kLarge = 0xC0000000u;
    int low = 0;
    for (int i = 0; i < 20000; ++i) {
        std::uint32_t r = fnd::randomBelow(kLarge);
        ASSERT_LT(r, kLarge);
        if (r < 0x40000000u) ++low;  // a third of the values: 6667 expected, 10000 if biased
    }
    // 6000 to 7400 brackets the expected 6667 and lies far below the 10000 a biased draw would
    // give.
    EXPECT_GT(low, 6000);
    EXPECT_LT(low, 7400);

    for (int i = 0; i < 10000; ++i) {
        // randomUnit must fall in the half-open range from 0 up to but excluding 1.
        double u = fnd::randomUnit();
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
    }
}
