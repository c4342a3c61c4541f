/*
 * Tests a linear constraint solver with priorities. Constraints are built from Variables with ==,
 * <= and >= and given a priority by withPriority. A Solver takes them in and out, changes their
 * constants, and also handles edit variables with suggested values and stays that hold current
 * values. Results are read with valueOf, and updateVariables writes them into the Variable
 * objects. Each operation returns a Status of ok, duplicate, unknown or unsatisfiable. The last
 * test checks that any sequence of incremental changes ends at the same values as a new solver
 * given only the final set.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "platform/ui/Solver.h"

using namespace ui::solver;

TEST(SolverTest, EqualitiesAndInequalities) {
    Solver s;
    Variable x("x"), y("y"), z("z");
    // Required equations: x + y = 10 and x = 2y + 1 give 3y + 1 = 10, so y = 3 and x = 7.
    ASSERT_EQ(s.addConstraint(x + y == 10), Status::ok);
    ASSERT_EQ(s.addConstraint(x == 2 * y + 1), Status::ok);
    EXPECT_NEAR(s.valueOf(x), 7, 1e-9);
    EXPECT_NEAR(s.valueOf(y), 3, 1e-9);

    // An inequality holds a preference back only where the preference would cross it.
    ASSERT_EQ(s.addConstraint(z <= x * 2), Status::ok);
    ASSERT_EQ(s.addConstraint((z == 100).withPriority(strength::strong)), Status::ok);
    EXPECT_NEAR(s.valueOf(z), 14, 1e-9);
    // z >= y + 1 = 4 is already met at 14, so it changes nothing.
    ASSERT_EQ(s.addConstraint(z >= y + 1), Status::ok);
    EXPECT_NEAR(s.valueOf(z), 14, 1e-9);

    // Writes the solved values into the Variables, so x.value() reads 7.
    s.updateVariables();
    EXPECT_NEAR(x.value(), 7, 1e-9);
    EXPECT_NEAR(z.value(), 14, 1e-9);
}

TEST(SolverTest, HigherPriorityWinsAndRemovalRestoresTheLosersSolution) {
    Solver s;
    Variable left("left"), width("width");
    // With left fixed at 0, width equals the right edge each wish targets.
    ASSERT_EQ(s.addConstraint(left == 0), Status::ok);
    ASSERT_EQ(s.addConstraint(width >= 0), Status::ok);
    // Three wishes for the right edge at different priorities.
    Constraint weak = (left + width == 50).withPriority(250);
    Constraint medium = (width == 80).withPriority(500);
    Constraint strong = (left + width == 120).withPriority(751);
    ASSERT_EQ(s.addConstraint(weak), Status::ok);
    // Alone, the weak wish sets width to 50.
    EXPECT_NEAR(s.valueOf(width), 50, 1e-9);
    ASSERT_EQ(s.addConstraint(strong), Status::ok);
    ASSERT_EQ(s.addConstraint(medium), Status::ok);
    // Priority 751 beats 500 and 250, so width is 120 whatever the order of addition.
    EXPECT_NEAR(s.valueOf(width), 120, 1e-9);
    // Priorities just one apart decide as well.
    Constraint rival = (width == 10).withPriority(750);
    ASSERT_EQ(s.addConstraint(rival), Status::ok);
    EXPECT_NEAR(s.valueOf(width), 120, 1e-9);

    // Each removal hands width to the highest remaining wish: 750 gives 10, then 500 gives 80,
    // then 250 gives 50.
    ASSERT_EQ(s.removeConstraint(strong), Status::ok);
    EXPECT_NEAR(s.valueOf(width), 10, 1e-9);
    ASSERT_EQ(s.removeConstraint(rival), Status::ok);
    EXPECT_NEAR(s.valueOf(width), 80, 1e-9);
    ASSERT_EQ(s.removeConstraint(medium), Status::ok);
    EXPECT_NEAR(s.valueOf(width), 50, 1e-9);
    // Removing a constraint no longer held gives unknown. Adding one still held, such as weak,
    // gives duplicate.
    EXPECT_EQ(s.removeConstraint(medium), Status::unknown);
    EXPECT_EQ(s.addConstraint(weak), Status::duplicate);
}

TEST(SolverTest, ConflictingRequiredConstraintIsRefusedAndChangesNothing) {
    Solver s;
    Variable x("x"), y("y");
    ASSERT_EQ(s.addConstraint(x == 10), Status::ok);
    ASSERT_EQ(s.addConstraint(y >= x + 5), Status::ok);
    ASSERT_EQ(s.addConstraint((y == 0).withPriority(strength::weak)), Status::ok);
    // y >= x + 5 = 15 overrides the weak wish for y = 0, so y is 15.
    EXPECT_NEAR(s.valueOf(y), 15, 1e-9);
    std::size_t count = s.constraintCount();

    struct Case {
        const char* name;
        Constraint c;
    };
    // Each case contradicts a required fact: x is 10, and y is at least 15. For example, x + y ==
    // 3 needs y = -7.
    const std::vector<Case> conflicts = {
        {"equality against equality", x == 11},
        {"equality against an inequality", y == 12},
        {"inequality against an inequality", y <= 14},
        {"equality of an expression", x + y == 3},
    };
    // A refused constraint must leave the count and both values exactly as they were.
    for (const auto& k : conflicts) {
        EXPECT_EQ(s.addConstraint(k.c), Status::unsatisfiable) << k.name;
        EXPECT_FALSE(s.hasConstraint(k.c)) << k.name;
        EXPECT_EQ(s.constraintCount(), count) << k.name;
        EXPECT_NEAR(s.valueOf(x), 10, 1e-9) << k.name;
        EXPECT_NEAR(s.valueOf(y), 15, 1e-9) << k.name;
    }
    // A redundant copy of a required equality is accepted, and the system still moves.
    Constraint again = x == 10;
    ASSERT_EQ(s.addConstraint(again), Status::ok);
    Constraint push = y >= 30;
    // The required y >= 30 overrides the weak y = 0, so y rises to 30.
    ASSERT_EQ(s.addConstraint(push), Status::ok);
    EXPECT_NEAR(s.valueOf(y), 30, 1e-9);
    // Changing the constant of one of the two equal requirements cannot hold now.
    EXPECT_EQ(s.setConstant(again, -12), Status::unsatisfiable);
    EXPECT_NEAR(s.valueOf(x), 10, 1e-9);
    ASSERT_EQ(s.removeConstraint(again), Status::ok);
    EXPECT_NEAR(s.valueOf(x), 10, 1e-9);
    // Without push, y falls back to the lowest it may be, 15.
    ASSERT_EQ(s.removeConstraint(push), Status::ok);
    EXPECT_NEAR(s.valueOf(y), 15, 1e-9);
}

TEST(SolverTest, EditVariablesFollowSuggestionsWithinRequiredBounds) {
    Solver s;
    Variable x("x"), y("y");
    // x is required to lie in [0, 100], and y tracks x + 10.
    ASSERT_EQ(s.addConstraint(x >= 0), Status::ok);
    ASSERT_EQ(s.addConstraint(x <= 100), Status::ok);
    ASSERT_EQ(s.addConstraint(y == x + 10), Status::ok);
    ASSERT_EQ(s.addEditVariable(x, strength::strong), Status::ok);
    EXPECT_EQ(s.addEditVariable(x), Status::duplicate);
    // y is not an edit variable, so a suggestion for it is unknown.
    EXPECT_EQ(s.suggestValue(y, 3), Status::unknown);

    struct Case {
        double suggested, x;
    };
    // Suggestions outside [0, 100] are clamped to the bound: 150 gives 100 and -5 gives 0.
    for (Case k : std::vector<Case>{{30, 30}, {150, 100}, {-5, 0}, {99.5, 99.5}, {100, 100}, {42, 42}}) {
        ASSERT_EQ(s.suggestValue(x, k.suggested), Status::ok);
        EXPECT_NEAR(s.valueOf(x), k.x, 1e-9) << k.suggested;
        EXPECT_NEAR(s.valueOf(y), k.x + 10, 1e-9) << k.suggested;
    }
    // A suggestion costs a handful of pivots at most, never a rebuild.
    std::uint64_t before = s.pivotCount();
    s.suggestValue(x, 7);
    EXPECT_LE(s.pivotCount() - before, 2u);

    ASSERT_EQ(s.removeEditVariable(x), Status::ok);
    EXPECT_FALSE(s.hasEditVariable(x));
    // The edit variable was never counted as a constraint, so the three bounds remain.
    EXPECT_EQ(s.constraintCount(), 3u);

    // A required edit that the bounds forbid is refused and the old value stays.
    Variable w("w");
    ASSERT_EQ(s.addConstraint(w <= 50), Status::ok);
    ASSERT_EQ(s.addEditVariable(w, strength::required), Status::ok);
    ASSERT_EQ(s.suggestValue(w, 20), Status::ok);
    // A required edit cannot be clamped. 60 breaks w <= 50, so the suggestion fails and w keeps
    // 20.
    EXPECT_EQ(s.suggestValue(w, 60), Status::unsatisfiable);
    EXPECT_NEAR(s.valueOf(w), 20, 1e-9);
}

TEST(SolverTest, StaysKeepValuesUntilSomethingStrongerMovesThem) {
    Solver s;
    Variable x("x"), y("y");
    // The values are set before addStay, because a stay holds the value a variable has when it is
    // added.
    x.setValue(5);
    y.setValue(40);
    ASSERT_EQ(s.addStay(x), Status::ok);
    ASSERT_EQ(s.addStay(y, strength::medium), Status::ok);
    EXPECT_EQ(s.addStay(x), Status::duplicate);
    EXPECT_NEAR(s.valueOf(x), 5, 1e-9);

    // y == x + 10 cannot keep both stays. The medium stay on y outranks x's default one, so x
    // becomes 40 - 10 = 30.
    Constraint link = y == x + 10;  // the stronger stay (y) wins, x moves
    ASSERT_EQ(s.addConstraint(link), Status::ok);
    EXPECT_NEAR(s.valueOf(y), 40, 1e-9);
    EXPECT_NEAR(s.valueOf(x), 30, 1e-9);
    Constraint floor = x >= 35;
    // The required floor x >= 35 beats both stays, and y follows the link to 45.
    ASSERT_EQ(s.addConstraint(floor), Status::ok);
    EXPECT_NEAR(s.valueOf(x), 35, 1e-9);
    EXPECT_NEAR(s.valueOf(y), 45, 1e-9);
    ASSERT_EQ(s.removeConstraint(floor), Status::ok);
    ASSERT_EQ(s.removeConstraint(link), Status::ok);
    // With both constraints gone, each stay returns its variable to its original value.
    EXPECT_NEAR(s.valueOf(x), 5, 1e-9);
    EXPECT_NEAR(s.valueOf(y), 40, 1e-9);
    ASSERT_EQ(s.removeStay(x), Status::ok);
    EXPECT_EQ(s.removeStay(x), Status::unknown);
}

// Adding, removing and re-constanting in any order must land where a fresh solver given the
// final set lands. The system: a row of boxes with gaps (required), preferred positions and
// widths (distinct priorities, so the optimum is unique), and a bounding container.
TEST(SolverTest, IncrementalChangesMatchSolvingFromScratch) {
    // A fixed seed makes the 200 steps the same on each run.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> pos(0, 400);
    // Priorities are drawn from 1 to 999. uniquePriority never returns one twice, so no two soft
    // wishes tie.
    std::uniform_int_distribution<int> prio(1, 999);
    const int n = 12;
    std::vector<Variable> l, w;
    for (int i = 0; i < n; ++i) {
        l.emplace_back("l" + std::to_string(i));
        w.emplace_back("w" + std::to_string(i));
    }
    // One constraint with the constant its expression should carry. active tells whether inc holds
    // it now. Fallback wishes are marked not removable.
    struct Item {
        Constraint c;
        double constant;
        bool active;
        bool removable = true;
    };
    std::vector<Item> items;
    std::vector<int> used;
    auto uniquePriority = [&] {
        int p;
        do p = prio(rng);
        while (std::find(used.begin(), used.end(), p) != used.end());
        used.push_back(p);
        return p;
    };
    for (int i = 0; i < n; ++i) {
        // Constants are the expression's constant once moved to one side. w >= 10 is w - 10 >= 0,
        // hence -10.
        items.push_back({l[i] >= 0, 0, true});
        items.push_back({w[i] >= 10, -10, true});
        items.push_back({l[i] + w[i] <= 500, -500, true});
        // Each box must start at least 4 points after the previous one ends.
        if (i > 0) items.push_back({l[i] >= l[i - 1] + w[i - 1] + 4, -4, true});
        double p = pos(rng);
        items.push_back({(l[i] == p).withPriority(uniquePriority()), -p, true});
        // Preferred widths lie between 20 and 60.
        double wd = 20 + pos(rng) / 10;
        items.push_back({(w[i] == wd).withPriority(uniquePriority()), -wd, true});
        // Fallback wishes that always stay, so every variable has one best value.
        items.push_back({(l[i] == 10.0 * i).withPriority(uniquePriority()), -10.0 * i, true, false});
        items.push_back({(w[i] == 12).withPriority(uniquePriority()), -12, true, false});
    }
    Solver inc;
    for (auto& it : items) ASSERT_EQ(inc.addConstraint(it.c), Status::ok);

    // Builds a new Constraint with the same expression, relation and priority but a chosen
    // constant.
    auto rebuilt = [&](const Item& it, double constant) {
        Expression e = it.c.expression();
        e.setConstant(constant);
        return Constraint(e, it.c.relation(), it.c.priority());
    };
    // Builds a new solver from the active items and their current constants, and compares every
    // variable within 1e-6. An ASSERT inside the lambda only leaves the lambda, so callers check
    // HasFatalFailure afterwards.
    auto check = [&](int step) {
        Solver fresh;
        for (const auto& it : items)
            if (it.active) {
                ASSERT_EQ(fresh.addConstraint(rebuilt(it, it.constant)), Status::ok) << step;
            }
        for (int i = 0; i < n; ++i) {
            ASSERT_NEAR(inc.valueOf(l[i]), fresh.valueOf(l[i]), 1e-6) << "step " << step << " l" << i;
            ASSERT_NEAR(inc.valueOf(w[i]), fresh.valueOf(w[i]), 1e-6) << "step " << step << " w" << i;
        }
    };
    check(-1);
    ASSERT_FALSE(HasFatalFailure());
    std::uniform_int_distribution<std::size_t> pick(0, items.size() - 1);
    for (int step = 0; step < 200; ++step) {
        Item& it = items[pick(rng)];
        // On every third step a soft constraint has its constant changed. Only an active one goes
        // through inc.setConstant. An inactive one is rebuilt, so adding it later uses the new
        // value.
        if (!it.c.isRequired() && step % 3 == 0) {
            double v = -pos(rng);
            if (it.active) {
                ASSERT_EQ(inc.setConstant(it.c, v), Status::ok);
            }
            it.constant = v;
            if (!it.active) it.c = rebuilt(it, v);
        } else if (!it.removable) {
            continue;
        } else if (it.active) {
            ASSERT_EQ(inc.removeConstraint(it.c), Status::ok);
            it.active = false;
        } else {
            // A removed constraint comes back as a newly built object carrying its stored
            // constant.
            it.c = rebuilt(it, it.constant);
            ASSERT_EQ(inc.addConstraint(it.c), Status::ok) << step;
            it.active = true;
        }
        check(step);
        if (HasFatalFailure()) return;
    }
}
