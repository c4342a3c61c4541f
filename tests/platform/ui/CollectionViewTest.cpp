#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Error.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/FlowLayout.h"
#include "tests/support/TestSupport.h"

namespace {

using gfx::EdgeInsets;
using gfx::Point;
using gfx::Rect;
using gfx::Size;
using ui::IndexPath;

struct Counters {
    int prepared = 0;
};

class CountingCell : public ui::CollectionViewCell {
public:
    explicit CountingCell(Counters* c) : counters(c) {}
    void prepareForReuse() override { ++counters->prepared; }
    Counters* counters;
    IndexPath shown;  // the item the data source configured it for
};

// Data source and flow delegate over a list of section counts; records the delegate calls.
class Source : public ui::CollectionViewDataSource, public ui::CollectionViewDelegateFlowLayout {
public:
    std::vector<int> counts;
    std::map<int, EdgeInsets> sectionInsets;
    std::map<IndexPath, Size> sizes;
    std::vector<std::string> calls;
    int cellRequests = 0;
    int displayed = 0, ended = 0;
    bool allowSelect = true;

    int numberOfSections(ui::CollectionView&) override { return static_cast<int>(counts.size()); }
    int numberOfItems(ui::CollectionView&, int s) override { return counts[static_cast<std::size_t>(s)]; }
    std::shared_ptr<ui::CollectionViewCell> cellForItem(ui::CollectionView& cv, const IndexPath& ip) override {
        ++cellRequests;
        auto cell = cv.dequeueReusableCellOf<CountingCell>("cell", ip);
        cell->shown = ip;
        return cell;
    }
    std::shared_ptr<ui::CollectionReusableView> viewForSupplementaryElement(ui::CollectionView& cv,
                                                                           const std::string& kind,
                                                                           const IndexPath& ip) override {
        return cv.dequeueReusableSupplementaryView(kind, "header", ip);
    }
    void willDisplay(ui::CollectionView&, ui::CollectionViewCell&, const IndexPath&) override { ++displayed; }
    void didEndDisplaying(ui::CollectionView&, ui::CollectionViewCell&, const IndexPath&) override { ++ended; }
    bool shouldSelectItem(ui::CollectionView&, const IndexPath&) override { return allowSelect; }
    void didSelectItem(ui::CollectionView&, const IndexPath& ip) override { calls.push_back("select " + toString(ip)); }
    void didDeselectItem(ui::CollectionView&, const IndexPath& ip) override {
        calls.push_back("deselect " + toString(ip));
    }
    void didHighlightItem(ui::CollectionView&, const IndexPath& ip) override {
        calls.push_back("highlight " + toString(ip));
    }
    std::optional<Size> sizeForItem(ui::CollectionView&, ui::CollectionViewFlowLayout&, const IndexPath& ip) override {
        auto it = sizes.find(ip);
        return it == sizes.end() ? std::nullopt : std::optional<Size>(it->second);
    }
    std::optional<EdgeInsets> insetForSection(ui::CollectionView&, ui::CollectionViewFlowLayout&, int s) override {
        auto it = sectionInsets.find(s);
        return it == sectionInsets.end() ? std::nullopt : std::optional<EdgeInsets>(it->second);
    }
};

class CollectionViewTest : public zendle_test::ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        layout = std::make_shared<ui::FlowLayout>();
        cv = std::make_shared<ui::CollectionView>(Rect{0, 0, 320, 480}, layout);
        src = std::make_shared<Source>();
        Counters* c = &counters;
        cv->registerCell([c] { return std::make_shared<CountingCell>(c); }, "cell");
        cv->registerSupplementaryViewClass<ui::CollectionReusableView>(ui::ElementKindSectionHeader, "header");
        cv->setDataSource(src);
        cv->setDelegate(src);
    }

    // Full-width rows of 50 points, no spacing: item i spans y 50i to 50i + 50.
    void useRows(std::vector<int> counts) {
        src->counts = std::move(counts);
        layout->setItemSize({320, 50});
        layout->setMinimumLineSpacing(0);
        layout->setMinimumInteritemSpacing(0);
        cv->reloadData();
        cv->layoutIfNeeded();
    }

    Rect frameOf(const IndexPath& ip) { return cv->layoutAttributesForItem(ip)->frame(); }

    // Every item intersecting the bounds has a cell placed at its frame, and no other has.
    // `madeForPath`: each cell was made for the path it shows (false after batch updates,
    // which move cells to new paths without asking the data source again).
    void expectExactlyVisibleCells(bool madeForPath = true) {
        const Rect b = cv->bounds();
        std::vector<IndexPath> expected;
        for (int s = 0; s < cv->numberOfSections(); ++s)
            for (int i = 0; i < cv->numberOfItems(s); ++i)
                if (frameOf({s, i}).intersects(b)) expected.push_back({s, i});
        EXPECT_EQ(cv->indexPathsForVisibleItems(), expected);
        for (const auto& ip : expected) {
            auto cell = std::dynamic_pointer_cast<CountingCell>(cv->cellForItem(ip));
            ASSERT_TRUE(cell);
            if (madeForPath) {
                EXPECT_EQ(cell->shown, ip);
            }
            EXPECT_EQ(cell->frame(), frameOf(ip));
            EXPECT_EQ(cell->superview().get(), cv.get());
        }
    }

    Counters counters;
    std::shared_ptr<ui::FlowLayout> layout;
    std::shared_ptr<ui::CollectionView> cv;
    std::shared_ptr<Source> src;
};

TEST_F(CollectionViewTest, FlowLayoutPlacesItemsHeadersInsetsAndSpacings) {
    src->counts = {6, 3};
    // Three 90-point items and two 15-point gaps fill the 300 points inside the insets.
    layout->setItemSize({90, 50});
    layout->setSectionInset({10, 10, 10, 10});
    layout->setMinimumInteritemSpacing(15);
    layout->setMinimumLineSpacing(8);
    layout->setHeaderReferenceSize({0, 30});
    // Section 1 sets its own inset and a taller middle item (its line grows; the others
    // sit centred in it).
    src->sectionInsets[1] = {0, 10, 20, 10};
    src->sizes[{1, 1}] = {90, 70};
    cv->reloadData();
    cv->layoutIfNeeded();

    EXPECT_EQ(cv->layoutAttributesForSupplementaryElement(ui::ElementKindSectionHeader, {0, 0})->frame(),
              (Rect{0, 0, 320, 30}));
    EXPECT_EQ(frameOf({0, 0}), (Rect{10, 40, 90, 50}));
    EXPECT_EQ(frameOf({0, 1}), (Rect{115, 40, 90, 50}));
    EXPECT_EQ(frameOf({0, 2}), (Rect{220, 40, 90, 50}));
    EXPECT_EQ(frameOf({0, 3}), (Rect{10, 98, 90, 50}));
    EXPECT_EQ(frameOf({0, 5}), (Rect{220, 98, 90, 50}));
    // Section 0 ends at 98 + 50 + 10 = 158.
    EXPECT_EQ(cv->layoutAttributesForSupplementaryElement(ui::ElementKindSectionHeader, {1, 0})->frame(),
              (Rect{0, 158, 320, 30}));
    EXPECT_EQ(frameOf({1, 0}), (Rect{10, 198, 90, 50}));
    EXPECT_EQ(frameOf({1, 1}), (Rect{115, 188, 90, 70}));
    EXPECT_EQ(frameOf({1, 2}), (Rect{220, 198, 90, 50}));
    EXPECT_EQ(cv->contentSize(), (Size{320, 188 + 70 + 20}));
    EXPECT_EQ(cv->layoutAttributesForItem({1, 3}), nullptr);

    // Both headers are on screen as supplementary views.
    EXPECT_EQ(cv->visibleSupplementaryViews(ui::ElementKindSectionHeader).size(), 2u);
    EXPECT_EQ(cv->supplementaryView(ui::ElementKindSectionHeader, {1, 0})->frame(), (Rect{0, 158, 320, 30}));

    // Sideways: lines become columns.
    layout->setScrollDirection(ui::ScrollDirection::horizontal);
    layout->setHeaderReferenceSize({0, 0});
    src->sectionInsets.clear();
    src->sizes.clear();
    layout->setSectionInset({0, 0, 0, 0});
    layout->setItemSize({100, 240});
    layout->setMinimumInteritemSpacing(0);
    layout->setMinimumLineSpacing(5);
    cv->layoutIfNeeded();
    EXPECT_EQ(frameOf({0, 0}), (Rect{0, 0, 100, 240}));
    EXPECT_EQ(frameOf({0, 1}), (Rect{0, 240, 100, 240}));
    EXPECT_EQ(frameOf({0, 2}), (Rect{105, 0, 100, 240}));
    // Section 1 starts right after section 0's last column (no line gap between sections).
    EXPECT_EQ(frameOf({1, 0}), (Rect{310, 0, 100, 240}));
    EXPECT_EQ(cv->contentSize(), (Size{515, 480}));
}

TEST_F(CollectionViewTest, OnlyVisibleItemsHaveCellsAndScrolledOffCellsAreReused) {
    useRows({1000});
    expectExactlyVisibleCells();
    EXPECT_EQ(cv->visibleCells().size(), 10u);  // 480 / 50: items 0 to 9
    EXPECT_EQ(cv->cellForItem({0, 20}), nullptr);

    // Exactly 25 rows down: row 24 only touches the top edge and is not visible.
    cv->setContentOffset({0, 50 * 25});
    cv->layoutIfNeeded();
    expectExactlyVisibleCells();
    EXPECT_EQ(cv->indexPathsForVisibleItems().front(), (IndexPath{0, 25}));
    EXPECT_EQ(counters.prepared, 10);
    EXPECT_EQ(cv->createdCellCount(), 10u);

    // Through the whole list in uneven steps: the number of cells stays bounded.
    for (double y = 0; y < 50000 - 480; y += 137) {
        cv->setContentOffset({0, y});
        cv->layoutIfNeeded();
    }
    expectExactlyVisibleCells();
    EXPECT_LE(cv->createdCellCount(), 11u);
    EXPECT_EQ(src->displayed - src->ended, static_cast<int>(cv->visibleCells().size()));
    EXPECT_EQ(counters.prepared, src->cellRequests - static_cast<int>(cv->createdCellCount()));
}

TEST_F(CollectionViewTest, ReloadDataCompletesAfterTheNextLayoutPass) {
    useRows({3});
    const int before = src->cellRequests;
    int completions = 0;
    src->counts = {5};
    cv->reloadData([&] { ++completions; });
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(cv->numberOfItems(0), 5);  // the counts are asked again at once
    cv->layoutIfNeeded();
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(src->cellRequests - before, 5);  // every visible cell was asked for again
    expectExactlyVisibleCells();
    cv->layoutIfNeeded();
    EXPECT_EQ(completions, 1);
}

TEST_F(CollectionViewTest, BatchUpdatesMoveCellsAndSelectionAndCheckTheCounts) {
    useRows({10, 4});
    cv->selectItem(IndexPath{0, 5}, false, ui::CollectionViewScrollPosition::none);
    auto cellOf5 = cv->cellForItem({0, 5});
    auto cellOf3 = cv->cellForItem({0, 3});
    bool done = false;
    cv->performBatchUpdates(
        [&] {
            src->counts[0] = 11;
            cv->insertItems({{0, 0}, {0, 1}});
            cv->deleteItems({{0, 3}});
        },
        [&](bool finished) { done = finished; });
    EXPECT_EQ(cv->numberOfItems(0), 11);
    // Old item 5: one deletion below it, two insertions before it.
    EXPECT_EQ(cv->cellForItem({0, 6}), cellOf5);
    EXPECT_EQ(cv->indexPathsForSelectedItems(), (std::vector<IndexPath>{{0, 6}}));
    EXPECT_TRUE(cellOf5->isSelected());
    // The deleted item's cell went back to the pool and came out again for an inserted item.
    const auto reusedFor = cv->indexPathForCell(*static_cast<ui::CollectionViewCell*>(cellOf3.get()));
    EXPECT_TRUE(reusedFor == (IndexPath{0, 0}) || reusedFor == (IndexPath{0, 1}));
    EXPECT_EQ(std::dynamic_pointer_cast<CountingCell>(cellOf3)->shown, *reusedFor);
    expectExactlyVisibleCells(false);
    EXPECT_EQ(frameOf({1, 0}).origin.y, 11 * 50);
    EXPECT_FALSE(done);
    dispatch::MainLoop::drain();
    EXPECT_TRUE(done);

    // Sections: a new first section pushes the others down.
    cv->performBatchUpdates([&] {
        src->counts.insert(src->counts.begin(), 2);
        cv->insertSections({0});
    });
    EXPECT_EQ(cv->numberOfSections(), 3);
    EXPECT_EQ(frameOf({1, 0}).origin.y, 100);
    EXPECT_EQ(cv->indexPathsForSelectedItems(), (std::vector<IndexPath>{{1, 6}}));
    // Outside a batch, a change is a batch of its own (the model changes first).
    src->counts.pop_back();
    cv->deleteSections({2});
    EXPECT_EQ(cv->numberOfSections(), 2);

    // Counts that do not agree with the changes are refused.
    try {
        cv->performBatchUpdates([&] { src->counts[0] += 1; });
        ADD_FAILURE() << "no exception";
    } catch (const fnd::Exception& e) {
        EXPECT_EQ(e.name(), "NSInternalInconsistencyException");
    }
    src->counts[0] -= 1;
    try {
        cv->performBatchUpdates([&] {
            src->counts[1] -= 1;
            cv->deleteItems({{1, 11}});  // there are only 11 items
        });
        ADD_FAILURE() << "no exception";
    } catch (const fnd::Exception& e) {
        EXPECT_EQ(e.name(), "NSInternalInconsistencyException");
    }
}

TEST_F(CollectionViewTest, DeletedSectionsAndReloadedItemsGetNewCells) {
    useRows({3, 3});
    auto cell = cv->cellForItem({0, 1});
    auto moved = cv->cellForItem({1, 0});
    cv->performBatchUpdates([&] {
        src->counts = {3};
        cv->deleteSections({0});
    });
    EXPECT_EQ(cv->numberOfSections(), 1);
    EXPECT_EQ(cv->cellForItem({0, 0}), moved);
    EXPECT_EQ(cell->superview(), nullptr);
    const int requests = src->cellRequests;
    cv->reloadItems({{0, 2}});
    EXPECT_EQ(src->cellRequests, requests + 1);
    expectExactlyVisibleCells(false);
}

TEST_F(CollectionViewTest, SelectionSingleAndMultiple) {
    useRows({20});
    cv->handleTap({10, 2 * 50 + 10});
    cv->handleTap({10, 4 * 50 + 10});
    EXPECT_EQ(cv->indexPathsForSelectedItems(), (std::vector<IndexPath>{{0, 4}}));
    EXPECT_EQ(src->calls, (std::vector<std::string>{"highlight [0, 2]", "select [0, 2]", "highlight [0, 4]",
                                                     "deselect [0, 2]", "select [0, 4]"}));
    EXPECT_TRUE(cv->cellForItem({0, 4})->isSelected());
    EXPECT_FALSE(cv->cellForItem({0, 2})->isSelected());

    cv->setAllowsMultipleSelection(true);
    src->calls.clear();
    cv->handleTap({10, 2 * 50 + 10});
    cv->handleTap({10, 4 * 50 + 10});  // tapping a selected item deselects it
    EXPECT_EQ(cv->indexPathsForSelectedItems(), (std::vector<IndexPath>{{0, 2}}));
    EXPECT_EQ(src->calls, (std::vector<std::string>{"highlight [0, 2]", "select [0, 2]", "highlight [0, 4]",
                                                     "deselect [0, 4]"}));

    // The delegate may refuse; programmatic selection makes no delegate calls.
    src->allowSelect = false;
    src->calls.clear();
    cv->handleTap({10, 6 * 50 + 10});
    EXPECT_EQ(cv->indexPathsForSelectedItems(), (std::vector<IndexPath>{{0, 2}}));
    cv->selectItem(IndexPath{0, 7}, false, ui::CollectionViewScrollPosition::none);
    cv->deselectItem({0, 2}, false);
    EXPECT_EQ(cv->indexPathsForSelectedItems(), (std::vector<IndexPath>{{0, 7}}));
    EXPECT_EQ(src->calls, (std::vector<std::string>{"highlight [0, 6]"}));

    // A selected item scrolled off and back shows as selected in its new cell.
    cv->setContentOffset({0, 2000});
    cv->layoutIfNeeded();
    cv->setContentOffset({0, 0});
    cv->layoutIfNeeded();
    EXPECT_TRUE(cv->cellForItem({0, 7})->isSelected());
    EXPECT_FALSE(cv->cellForItem({0, 6})->isSelected());
}

TEST_F(CollectionViewTest, ScrollToItemPositionsAndRejectsInvalidPaths) {
    useRows({100});
    cv->setContentInset({20, 0, 0, 0});
    struct Case {
        int item;
        ui::CollectionViewScrollPosition position;
        double offsetY;
    };
    using P = ui::CollectionViewScrollPosition;
    const Case cases[] = {
        {40, P::top, 40 * 50 - 20},
        {40, P::centeredVertically, 40 * 50 + 25 - (480 - 20) / 2.0 - 20},
        {40, P::bottom, 41 * 50 - 480},
        {99, P::top, 5000 - 480},  // kept within the content
        {0, P::bottom, -20},
    };
    for (const auto& c : cases) {
        cv->scrollToItem({0, c.item}, c.position, false);
        EXPECT_DOUBLE_EQ(cv->contentOffset().y, c.offsetY) << "item " << c.item;
    }
    // Selection with a position scrolls there.
    cv->selectItem(IndexPath{0, 60}, false, P::top);
    EXPECT_DOUBLE_EQ(cv->contentOffset().y, 60 * 50 - 20);

    for (const IndexPath bad : {IndexPath{0, 100}, IndexPath{1, 0}, IndexPath{0, -1}}) {
        try {
            cv->scrollToItem(bad, P::top, false);
            ADD_FAILURE() << "no exception for " << bad;
        } catch (const fnd::Exception& e) {
            EXPECT_EQ(e.name(), "NSInvalidArgumentException");
        }
    }
}

TEST_F(CollectionViewTest, IndexPathForPointFollowsTheLayoutGaps) {
    src->counts = {4};
    layout->setItemSize({100, 100});
    layout->setSectionInset({0, 10, 0, 10});
    layout->setMinimumInteritemSpacing(0);
    layout->setMinimumLineSpacing(20);
    layout->setHeaderReferenceSize({0, 40});
    cv->reloadData();
    cv->layoutIfNeeded();
    // Lines of three (300 points fill the width inside the insets); the fourth item alone.
    EXPECT_EQ(cv->indexPathForItem({15, 45}), (IndexPath{0, 0}));
    EXPECT_EQ(cv->indexPathForItem({250, 139}), (IndexPath{0, 2}));
    EXPECT_EQ(cv->indexPathForItem({20, 20}), std::nullopt);   // in the header
    EXPECT_EQ(cv->indexPathForItem({50, 150}), std::nullopt);  // in the line gap
    EXPECT_EQ(cv->indexPathForItem({5, 50}), std::nullopt);    // in the inset
    EXPECT_EQ(cv->indexPathForItem({160, 200}), (IndexPath{0, 3}));
}

TEST_F(CollectionViewTest, DequeueOfAnUnregisteredIdentifierThrows) {
    useRows({1});
    try {
        cv->dequeueReusableCell("nope", {0, 0});
        FAIL() << "no exception";
    } catch (const fnd::Exception& e) {
        EXPECT_EQ(e.name(), "NSInternalInconsistencyException");
    }
    // Cells take the z index as their layer's z position.
    auto a = ui::LayoutAttributes::forCell({0, 0});
    a->setFrame({1, 2, 3, 4});
    a->zIndex = 7;
    a->alpha = 0.5;
    auto copy = a->copy();
    EXPECT_TRUE(copy->isEqual(*a));
    EXPECT_EQ(copy->center(), (Point{2.5, 4}));
    auto cell = cv->cellForItem({0, 0});
    cell->apply(*copy);
    EXPECT_EQ(cell->layer().zPosition, 7);
    EXPECT_EQ(cell->frame(), (Rect{1, 2, 3, 4}));
    EXPECT_EQ(cell->alpha(), 0.5);
}

}  // namespace
