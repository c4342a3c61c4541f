/*
 * Tests the collection-view and table-view helpers of CollectionView+.h on a real flow layout. It
 * covers typed registration and dequeue, reloads and scrolls requested from another thread and run
 * later on the main loop, scrolls checked against the data, and cell lookup. The fixture lays out
 * one full-width 50-point row per item in a 320 by 480 view. Item positions, and so the expected
 * content offsets, therefore follow directly from item indices and section insets. Source supplies
 * the data: its counts change before each reload, and its cellRequests counter shows how many
 * cells a reload actually asked for.
 */
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Zendle/Ext/CollectionView+.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Error.h"
#include "platform/ui/FlowLayout.h"
#include "tests/support/TestSupport.h"

namespace {

using dispatch::MainLoop;
using gfx::Point;
using gfx::Rect;
using ui::CollectionViewScrollPosition;
using ui::IndexPath;

// The subclasses are empty; only their type names matter, since those are the reuse identifiers.
class NoteCell : public ui::CollectionViewCell {};
class DayHeader : public ui::CollectionReusableView {};
// Never registered, so dequeuing it must throw.
class Unregistered : public ui::CollectionViewCell {};

// Sections of the given sizes; every cell comes from the typed dequeue.
class Source : public ui::CollectionViewDataSource {
public:
    // Item count per section. numberOfItems indexes it directly, so the view must only ask about
    // sections that exist.
    std::vector<int> counts;
    int cellRequests = 0;
    int numberOfSections(ui::CollectionView&) override { return static_cast<int>(counts.size()); }
    int numberOfItems(ui::CollectionView&, int s) override { return counts[static_cast<std::size_t>(s)]; }
    // Every cell is made through reuseCell, so each layout also exercises the typed dequeue under
    // NoteCell's name.
    std::shared_ptr<ui::CollectionViewCell> cellForItem(ui::CollectionView& cv, const IndexPath& ip) override {
        ++cellRequests;
        return zendle::reuseCell<NoteCell>(cv, ip);
    }
};

class CollectionViewExtTest : public zendle_test::ManualClockTest {
protected:
    std::shared_ptr<ui::FlowLayout> layout = std::make_shared<ui::FlowLayout>();
    std::shared_ptr<ui::CollectionView> cv;
    std::shared_ptr<Source> src = std::make_shared<Source>();

    // Spacing is zeroed so item i starts exactly 50·i points below its section's top.
    void SetUp() override {
        ManualClockTest::SetUp();
        // Full-width rows of 50 points: item i of a section spans 50 points after the one before.
        layout->setItemSize({320, 50});
        layout->setMinimumLineSpacing(0);
        layout->setMinimumInteritemSpacing(0);
        cv = std::make_shared<ui::CollectionView>(Rect{0, 0, 320, 480}, layout);
        zendle::registerClass<NoteCell>(*cv);
        cv->setDataSource(src);
    }
    // Replaces the counts, then reloads and lays out at once, so cells and content size match the
    // new counts before any check.
    void use(std::vector<int> counts) {
        src->counts = std::move(counts);
        cv->reloadData();
        cv->layoutIfNeeded();
    }
};

TEST_F(CollectionViewExtTest, RegisteredTypesDequeueUnderTheirNames) {
    use({3});
    auto cell = zendle::cellAt(*cv, 0, 0);
    ASSERT_NE(cell, nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<NoteCell>(cell), nullptr);
    // The same identifier reaches the platform's untyped dequeue.
    EXPECT_NE(std::dynamic_pointer_cast<NoteCell>(cv->dequeueReusableCell("NoteCell", {0, 0})), nullptr);

    zendle::registerClass<DayHeader>(*cv, ui::ElementKindSectionHeader);
    EXPECT_NE(zendle::dequeueReusableSupplementaryView<DayHeader>(*cv, ui::ElementKindSectionHeader, {0, 0}), nullptr);
    // A cell type that was never registered throws fnd::Exception rather than returning nullptr.
    EXPECT_THROW(zendle::reuseCell<Unregistered>(*cv, {0, 0}), fnd::Exception);
}

// reload is given only {0, 0}, yet the completion finds item 4 of section 1, which exists only
// under the new counts. So the helper reloaded everything, laid out, and then called back exactly
// once.
TEST_F(CollectionViewExtTest, ReloadIsAlwaysFullAndCompletesAfterLayout) {
    use({2, 2});
    src->counts = {2, 5};
    bool sawNewItem = false;
    int completions = 0;
    zendle::reload(cv, std::vector<IndexPath>{{0, 0}}, true, [&] {
        ++completions;
        sawNewItem = zendle::cellAt(*cv, 4, 1) != nullptr;
    });
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(sawNewItem) << "section 1 was reloaded and laid out before the completion";
}

// Called from a background thread, the helpers return before doing the work: the offset is still 0
// and no completion has run. Draining the main loop runs the work in submission order, so the
// scroll to item 10 (10 × 50 = 500 points) overrides the scroll to item 60.
TEST_F(CollectionViewExtTest, WorkAskedForOffMainRunsLaterOnMainInOrder) {
    use({100});
    src->counts = {100, 1};
    std::vector<bool> completionOnMain;
    std::thread t([&] {
        zendle::reload(cv, std::nullopt, false, [&] { completionOnMain.push_back(dispatch::isMainThread()); });
        zendle::scrollTo(cv, {0, 60}, CollectionViewScrollPosition::top, false);
        zendle::scrollTo(cv, {0, 10}, CollectionViewScrollPosition::top, false);
    });
    t.join();
    EXPECT_TRUE(completionOnMain.empty()) << "the calls returned before the work";
    EXPECT_EQ(cv->contentOffset(), (Point{0, 0}));
    MainLoop::drain();
    EXPECT_EQ(completionOnMain, (std::vector<bool>{true}));
    EXPECT_EQ(cv->numberOfSections(), 2);
    EXPECT_EQ(cv->contentOffset(), (Point{0, 500})) << "the later scroll ran last";
}

// A 300-point top inset puts item i of section 0 at y = 300 + 50i. Paths outside the data leave
// the offset at its 40-point start. The first item scrolled to the top is centred instead: its
// centre at 300 + 25 minus half the 480-point height gives 85.
TEST_F(CollectionViewExtTest, ScrollsAreCheckedAgainstTheData) {
    layout->setSectionInset({300, 0, 0, 0});
    use({100, 5});
    struct Case {
        const char* name;
        IndexPath path;
        CollectionViewScrollPosition at;
        double expectedY;
    };
    const double start = 40;
    const Case cases[] = {
        {"item past the section's end", {1, 5}, CollectionViewScrollPosition::top, start},
        {"missing section", {2, 0}, CollectionViewScrollPosition::top, start},
        {"negative item", {0, -1}, CollectionViewScrollPosition::top, start},
        {"first item at the top is centred", {0, 0}, CollectionViewScrollPosition::top, 325 - 240},
        {"other items keep the top", {0, 20}, CollectionViewScrollPosition::top, 300 + 20 * 50},
        {"first item keeps other positions", {0, 0}, CollectionViewScrollPosition::bottom, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cv->setContentOffset({0, start});
        zendle::scrollTo(cv, c.path, c.at, false);
        EXPECT_DOUBLE_EQ(cv->contentOffset().y, c.expectedY);
    }
}

// Only the last section is consulted. With counts {30, 0} nothing scrolls, and with no sections
// nothing happens. With {3, 40} the view reaches its maximum offset, which is above zero.
TEST_F(CollectionViewExtTest, ScrollToLastLooksOnlyAtTheLastSection) {
    use({30, 0});
    zendle::scrollToLast(cv, CollectionViewScrollPosition::bottom, false);
    EXPECT_EQ(cv->contentOffset(), (Point{0, 0})) << "an empty last section: nothing, though section 0 has items";
    use({});
    zendle::scrollToLast(cv, CollectionViewScrollPosition::bottom, false);
    EXPECT_EQ(cv->contentOffset(), (Point{0, 0}));
    use({3, 40});
    zendle::scrollToLast(cv, CollectionViewScrollPosition::bottom, false);
    EXPECT_EQ(cv->contentOffset(), cv->maximumContentOffset());
    EXPECT_GT(cv->contentOffset().y, 0);
}

// With section 0 empty, reloadVisibleCells asks for no cells even though section 1 has five items.
// With {3, 3}, all six rows (300 points, inside the 480-point view) are asked for again.
TEST_F(CollectionViewExtTest, VisibleCellsReloadOnlyWhenSectionZeroHasItems) {
    use({0, 5});
    int before = src->cellRequests;
    zendle::reloadVisibleCells(cv);
    cv->layoutIfNeeded();
    EXPECT_EQ(src->cellRequests, before);

    use({3, 3});
    before = src->cellRequests;
    zendle::reloadVisibleCells(cv);
    cv->layoutIfNeeded();
    EXPECT_EQ(src->cellRequests, before + 6) << "every visible item, of both sections";
}

// The two-integer cellAt takes the item first, then the section. (2, 0) exists, while (3, 0) is
// past the three items; like a section that does not exist, it gives nullptr.
TEST_F(CollectionViewExtTest, CellLookupChecksTheItemAgainstItsSection) {
    use({3});
    EXPECT_EQ(zendle::cellAt(*cv, {0, 2}), cv->cellForItem({0, 2}));
    EXPECT_NE(zendle::cellAt(*cv, 2, 0), nullptr);
    EXPECT_EQ(zendle::cellAt(*cv, 3, 0), nullptr);
    EXPECT_EQ(zendle::cellAt(*cv, 0, 4), nullptr) << "a missing section is no error either";
}

// ---- Table views ----

class RowCell : public ui::TableViewCell {};
class SectionHeader : public ui::TableViewHeaderFooterView {};
class OtherHeader : public ui::TableViewHeaderFooterView {};

// Reports rows rows for each section it is asked about; changing rows takes effect only after a
// reload.
class Rows : public ui::TableViewDataSource {
public:
    int rows = 3;
    int numberOfRows(ui::TableView&, int) override { return rows; }
    std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& tv, const IndexPath& ip) override {
        return zendle::reuseCell<RowCell>(tv, ip);
    }
};

// Header-footer dequeue returns nullptr for an unregistered type instead of throwing, unlike the
// cell dequeue. A reload requested from a background thread leaves the table at three rows until
// the main loop is drained.
TEST_F(CollectionViewExtTest, TablesRegisterDequeueAndReloadOnMain) {
    auto tv = std::make_shared<ui::TableView>(Rect{0, 0, 320, 480});
    auto rows = std::make_shared<Rows>();
    zendle::registerClass<RowCell>(*tv);
    zendle::registerClass<SectionHeader>(*tv);
    tv->setDataSource(rows);
    tv->layoutIfNeeded();
    EXPECT_NE(std::dynamic_pointer_cast<RowCell>(tv->cellForRow({0, 0})), nullptr);
    EXPECT_NE(zendle::dequeueReusableHeaderFooterView<SectionHeader>(*tv), nullptr);
    EXPECT_EQ(zendle::dequeueReusableHeaderFooterView<OtherHeader>(*tv), nullptr);

    rows->rows = 10;
    std::thread t([&] { zendle::reload(tv); });
    t.join();
    EXPECT_EQ(tv->numberOfRows(0), 3);
    MainLoop::drain();
    EXPECT_EQ(tv->numberOfRows(0), 10);
}

}  // namespace
