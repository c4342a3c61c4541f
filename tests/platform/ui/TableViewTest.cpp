/*
 * Tests a table view fed by Rows, which serves as both its data source and its delegate. Rows
 * offers two sections of 3 and 30 rows with a header title only on section 0. Row (0, 1) is 100
 * points tall. Rows can redirect a selection and logs select and deselect calls. The fixture
 * registers RowCell under "row", attaches Rows and lays out once, so visible cells exist before
 * each test. RowCell counts prepareForReuse calls in gPrepared, which SetUp resets to show how
 * many cells the table reused.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/Error.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "tests/support/TestSupport.h"

namespace {

using gfx::Point;
using gfx::Rect;
using gfx::Size;
using ui::IndexPath;

// Global because the table creates the cells. Reset in SetUp.
int gPrepared = 0;

class RowCell : public ui::TableViewCell {
public:
    RowCell() : ui::TableViewCell(ui::TableViewCellStyle::subtitle) {}
    void prepareForReuse() override { ++gPrepared; }
};

class Rows : public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    // Row count per section. The number of sections is the size of this list.
    std::vector<int> counts{3, 30};
    std::vector<std::string> calls;
    std::optional<IndexPath> redirect;

    int numberOfSections(ui::TableView&) override { return static_cast<int>(counts.size()); }
    int numberOfRows(ui::TableView&, int s) override { return counts[static_cast<std::size_t>(s)]; }
    std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& tv, const IndexPath& ip) override {
        auto cell = tv.dequeueReusableCell("row", ip);
        // The label ends in the last digit of the row: item 12 gives "row 2".
        cell->textLabel()->setText(u"row " + std::u16string(1, static_cast<char16_t>(u'0' + ip.item % 10)));
        return cell;
    }
    std::optional<std::u16string> titleForHeader(ui::TableView&, int s) override {
        if (s == 0) return u"First";
        return std::nullopt;
    }
    std::optional<ui::CGFloat> heightForRow(ui::TableView&, const IndexPath& ip) override {
        if (ip == IndexPath{0, 1}) return 100;
        return std::nullopt;
    }
    std::optional<IndexPath> willSelectRow(ui::TableView&, const IndexPath& ip) override {
        // With redirect set, every tap selects that row instead of the one tapped.
        return redirect ? redirect : std::optional<IndexPath>(ip);
    }
    void didSelectRow(ui::TableView&, const IndexPath& ip) override { calls.push_back("select " + toString(ip)); }
    void didDeselectRow(ui::TableView&, const IndexPath& ip) override {
        calls.push_back("deselect " + toString(ip));
    }
};

class TableViewTest : public zendle_test::ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        gPrepared = 0;
        tv = std::make_shared<ui::TableView>(Rect{0, 0, 320, 480});
        rows = std::make_shared<Rows>();
        // Registered under the identifier that cellForRow dequeues.
        tv->registerCellClass<RowCell>("row");
        tv->setDataSource(rows);
        tv->setDelegate(rows);
        tv->layoutIfNeeded();
    }
    std::shared_ptr<ui::TableView> tv;
    std::shared_ptr<Rows> rows;
};

TEST_F(TableViewTest, RowsStackUnderTheirHeadersAndOnlyVisibleRowsHaveCells) {
    // Plain style: a titled header is 28 points, an untitled one 0; rows 44 unless the
    // delegate says otherwise.
    EXPECT_EQ(tv->rectForHeader(0), (Rect{0, 0, 320, 28}));
    // Section 0 row 0 spans y 28 to 72. Row 1 takes 100 points to 172 and row 2 ends at 216.
    // Section 1 has no title, so its header is 0 tall and its first row starts at 216.
    EXPECT_EQ(tv->rectForRow({0, 0}), (Rect{0, 28, 320, 44}));
    EXPECT_EQ(tv->rectForRow({0, 1}), (Rect{0, 72, 320, 100}));
    EXPECT_EQ(tv->rectForRow({1, 0}), (Rect{0, 216, 320, 44}));
    // 216 plus 30 rows of 44 gives a content height of 1536.
    EXPECT_EQ(tv->contentSize(), (Size{320, 216 + 30 * 44}));

    auto header = std::dynamic_pointer_cast<ui::TableViewHeaderFooterView>(tv->headerView(0));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->textLabel()->text(), u"First");
    EXPECT_EQ(tv->headerView(1), nullptr);

    // Rows 0-2 of section 0 and rows 0-5 of section 1 (216 + 6 * 44 = 480).
    auto visible = tv->indexPathsForVisibleRows();
    ASSERT_EQ(visible.size(), 9u);
    EXPECT_EQ(visible.back(), (IndexPath{1, 5}));
    EXPECT_EQ(tv->cellForRow({1, 2})->frame(), tv->rectForRow({1, 2}));
    EXPECT_EQ(tv->cellForRow({1, 2})->textLabel()->text(), u"row 2");
    // y = 100 lies in row (0, 1), which spans 72 to 172.
    EXPECT_EQ(tv->indexPathForRow({10, 100}), (IndexPath{0, 1}));
    EXPECT_EQ(tv->indexPathForRow({10, 10}), std::nullopt);  // on the header

    // Scrolling hands the cells that left to the rows that arrive.
    tv->setContentOffset({0, 800});
    tv->layoutIfNeeded();
    EXPECT_EQ(tv->headerView(0), nullptr);
    EXPECT_EQ(tv->cellForRow({0, 0}), nullptr);
    EXPECT_EQ(tv->visibleCells().size(), tv->indexPathsForVisibleRows().size());
    // Twelve rows show now: the nine earlier cells were reused and three made.
    EXPECT_EQ(tv->indexPathsForVisibleRows().size(), 12u);
    EXPECT_EQ(tv->createdCellCount(), 12u);
    // Each reused cell had prepareForReuse called once, so the count equals the nine cells handed
    // over.
    EXPECT_EQ(gPrepared, 9);
    for (const auto& ip : tv->indexPathsForVisibleRows())
        EXPECT_TRUE(tv->rectForRow(ip).intersects(tv->bounds())) << ip;
}

TEST_F(TableViewTest, SelectionScrollsToTheMiddleAndTapsCallTheDelegate) {
    // A programmatic selection scrolls but sends no delegate calls.
    tv->selectRow(IndexPath{1, 20}, false, ui::TableViewScrollPosition::middle);
    const Rect r = tv->rectForRow({1, 20});
    // Row (1, 20) starts at 216 + 20 * 44 = 1096. Its middle is 1118, and centring it in a
    // 480-point view gives offset 878.
    EXPECT_DOUBLE_EQ(tv->contentOffset().y, r.midY() - 240);
    tv->layoutIfNeeded();
    EXPECT_TRUE(tv->cellForRow({1, 20})->isSelected());
    EXPECT_TRUE(rows->calls.empty());

    // One row height below the middle of row 20 lies in row 21. Single selection deselects 20
    // before selecting 21.
    tv->handleTap({10, r.midY() + 44});
    EXPECT_EQ(tv->indexPathsForSelectedRows(), (std::vector<IndexPath>{{1, 21}}));
    EXPECT_EQ(rows->calls, (std::vector<std::string>{"deselect [1, 20]", "select [1, 21]"}));

    // The delegate may pick another row to select.
    rows->redirect = IndexPath{1, 22};
    tv->handleTap({10, r.midY()});
    EXPECT_EQ(tv->indexPathForSelectedRow(), (IndexPath{1, 22}));

    rows->redirect.reset();
    tv->setAllowsMultipleSelection(true);
    // With multiple selection the tapped row is added. The list comes back in index order.
    tv->handleTap({10, r.midY()});
    EXPECT_EQ(tv->indexPathsForSelectedRows(), (std::vector<IndexPath>{{1, 20}, {1, 22}}));
    tv->deselectRow({1, 22}, true);
    EXPECT_EQ(tv->indexPathsForSelectedRows(), (std::vector<IndexPath>{{1, 20}}));

    // A reload clears the selection; an invalid row cannot be scrolled to.
    tv->reloadData();
    EXPECT_TRUE(tv->indexPathsForSelectedRows().empty());
    // Section 1 has rows 0 to 29, so row 30 makes scrollToRow throw.
    EXPECT_THROW(tv->scrollToRow({1, 30}, ui::TableViewScrollPosition::top, false), fnd::Exception);
}

TEST_F(TableViewTest, CellStylesAccessoriesAndSettings) {
    ui::TableViewCell plain;
    // The default style has no detail label.
    EXPECT_EQ(plain.detailTextLabel(), nullptr);
    auto subtitle = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::subtitle, "sub");
    ASSERT_TRUE(subtitle->detailTextLabel());
    subtitle->setFrame({0, 0, 320, 60});
    subtitle->layoutIfNeeded();
    // Without an accessory the content view fills the cell.
    EXPECT_EQ(subtitle->contentView()->frame(), (Rect{0, 0, 320, 60}));
    subtitle->setAccessoryType(ui::TableViewCellAccessoryType::checkmark);
    subtitle->layoutIfNeeded();
    // The checkmark takes width from the content view.
    EXPECT_LT(subtitle->contentView()->frame().size.width, 320);
    auto accessory = std::make_shared<ui::View>(Rect{0, 0, 30, 20});
    subtitle->setAccessoryView(accessory);
    subtitle->layoutIfNeeded();
    // The custom accessory sits 16 points from the trailing edge, x = 320 - 16 - 30 = 274. It is
    // centred vertically, (60 - 20) / 2 = 20, and is added as a subview of the cell.
    EXPECT_EQ(accessory->frame(), (Rect{320 - 16 - 30, 20, 30, 20}));
    EXPECT_EQ(accessory->superview().get(), subtitle.get());

    auto selectedBg = std::make_shared<ui::View>();
    subtitle->setSelectedBackgroundView(selectedBg);
    // The selected background view stays hidden until the cell is selected.
    EXPECT_TRUE(selectedBg->isHidden());
    subtitle->setSelected(true, true);
    EXPECT_FALSE(selectedBg->isHidden());

    tv->setSeparatorColor(gfx::Color::fromRGBA(1, 0, 0));
    EXPECT_TRUE(tv->separatorColor().has_value());
    // Editing mode reaches the visible cells as well as the table.
    tv->setEditing(true, true);
    EXPECT_TRUE(tv->isEditing());
    EXPECT_TRUE(tv->cellForRow({0, 0})->isEditing());
    ui::TableView grouped(Rect{0, 0, 320, 480}, ui::TableViewStyle::grouped);
    EXPECT_EQ(grouped.style(), ui::TableViewStyle::grouped);
}

}  // namespace
