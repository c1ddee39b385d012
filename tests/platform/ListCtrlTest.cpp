#include "platform/ListCtrl.h"

#include "WidgetTestSupport.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QHelpEvent>
#include <QListView>
#include <QPainter>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QToolTip>
#include <QTreeView>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

using widget_test::RefAt;
using widget_test::Rgb;

QIcon SolidIcon(const QColor& colour) {
    QPixmap pixmap(16, 16);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

// A report list as the alarm window has it, with three rows.
class ListCtrlReport : public ::testing::Test {
protected:
    void SetUp() override {
        list.resize(400, 200);
        list.InsertColumn(0, "Type", 70, Qt::AlignHCenter);
        list.InsertColumn(1, "Status", 60, Qt::AlignHCenter);
        list.InsertColumn(2, "Info", 180);
        for (const char* type : {"first", "second", "third"}) // each on top of the one before
            list.InsertItem(0, type);
    }
    CListCtrl list{nullptr, LVS_REPORT | WS_BORDER};
};

TEST_F(ListCtrlReport, ItemsAndSubItemsAreAddressedByRowAndColumn) {
    ASSERT_EQ(list.GetItemCount(), 3);
    EXPECT_EQ(list.GetItemText(0, 0), QStringLiteral("third"));
    EXPECT_EQ(list.GetItemText(2, 0), QStringLiteral("first"));
    EXPECT_TRUE(list.SetItemText(1, 2, "dropped"));
    EXPECT_EQ(list.GetItemText(1, 2), QStringLiteral("dropped"));
    EXPECT_EQ(list.GetItemText(1, 1), QString());

    EXPECT_FALSE(list.SetItemText(3, 0, "no such row"));
    EXPECT_FALSE(list.SetItemText(0, 3, "no such column"));
    EXPECT_EQ(list.GetItemText(-1, 0), QString());
    EXPECT_EQ(list.InsertItem(-1, "x"), -1);
    EXPECT_EQ(list.InsertItem(99, "appended"), 3);
    EXPECT_EQ(list.GetItemText(3, 0), QStringLiteral("appended"));

    EXPECT_TRUE(list.DeleteItem(0));
    EXPECT_FALSE(list.DeleteItem(7));
    EXPECT_EQ(list.GetItemText(0, 0), QStringLiteral("second"));
    EXPECT_EQ(list.GetItemText(0, 2), QStringLiteral("dropped"));
    list.DeleteAllItems();
    EXPECT_EQ(list.GetItemCount(), 0);
}

TEST_F(ListCtrlReport, ColumnsHaveTitlesWidthsAndAlignments) {
    auto* tree = qobject_cast<QTreeView*>(list.View());
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(list.GetColumnCount(), 3);
    EXPECT_EQ(list.GetColumnTitle(1), QStringLiteral("Status"));
    EXPECT_EQ(list.GetColumnWidth(0), 70);
    EXPECT_EQ(tree->columnWidth(2), 180);
    EXPECT_EQ(list.GetColumnAlignment(0), Qt::AlignHCenter);
    EXPECT_EQ(list.GetColumnAlignment(2), Qt::AlignLeft);
    EXPECT_FALSE(tree->rootIsDecorated());
    EXPECT_TRUE(tree->allColumnsShowFocus());
    EXPECT_EQ(tree->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_FALSE(tree->isHeaderHidden());
}

TEST_F(ListCtrlReport, AViewCanBeRebuiltWithOtherColumns) {
    // As the system report switches views: rows out, columns out, new columns, new rows.
    list.DeleteAllItems();
    list.DeleteAllColumns();
    EXPECT_EQ(list.GetColumnCount(), 0);
    list.InsertColumn(0, "Name", 260, Qt::AlignHCenter);
    list.InsertColumn(1, "Version", 65, Qt::AlignHCenter);
    const int row = list.InsertItem(0, "sonar");
    list.SetItemText(row, 1, " 2.50.00");
    EXPECT_EQ(list.GetColumnCount(), 2);
    EXPECT_EQ(list.GetColumnTitle(0), QStringLiteral("Name"));
    EXPECT_EQ(list.GetColumnTitle(1), QStringLiteral("Version"));
    EXPECT_EQ(list.GetItemText(0, 1), QStringLiteral(" 2.50.00"));
    EXPECT_FALSE(list.DeleteColumn(2));
    EXPECT_FALSE(list.SetItemText(0, 2, "gone"));
}

TEST_F(ListCtrlReport, ItemDataAndImagesStayWithTheirItem) {
    EXPECT_TRUE(list.SetItemData(2, 4711));
    EXPECT_TRUE(list.SetItemImage(2, 1));
    list.InsertItem(0, "new top", 2);
    EXPECT_EQ(list.GetItemData(3), 4711);
    EXPECT_EQ(list.GetItemImage(3), 1);
    EXPECT_EQ(list.GetItemImage(0), 2);
    EXPECT_EQ(list.GetItemImage(1), -1);
    EXPECT_EQ(list.GetItemData(1), 0);
    EXPECT_EQ(list.GetItemData(9), 0);
}

TEST_F(ListCtrlReport, SingleSelectionKeepsOneItem) {
    CListCtrl single(nullptr, LVS_REPORT | LVS_SINGLESEL);
    single.InsertColumn(0, "Requested", 200);
    for (int i = 0; i < 3; ++i)
        single.InsertItem(i, QStringLiteral("stream %1").arg(i));
    QSignalSpy changes(&single, &CListCtrl::SelectionChanged);
    single.SetItemSelected(0, true);
    single.SetItemSelected(2, true);
    EXPECT_EQ(single.GetSelectedItems(), std::vector<int>{2});
    EXPECT_EQ(single.GetSelectedCount(), 1);
    EXPECT_GE(changes.count(), 2);

    list.SetItemSelected(2, true);
    list.SetItemSelected(0, true);
    EXPECT_EQ(list.GetSelectedItems(), (std::vector<int>{0, 2})); // top to bottom
    list.SetItemSelected(0, false);
    EXPECT_FALSE(list.IsItemSelected(0));
    EXPECT_TRUE(list.IsItemSelected(2));
    EXPECT_FALSE(list.SetItemSelected(5, true));
    list.ClearSelection();
    EXPECT_EQ(list.GetSelectedCount(), 0);
}

TEST_F(ListCtrlReport, MouseSelectsAndDoubleClickNamesTheItem) {
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    QSignalSpy doubles(&list, &CListCtrl::ItemDoubleClicked);
    QWidget* viewport = list.View()->viewport();
    const QRect row1 = list.GetItemRect(1);
    ASSERT_FALSE(row1.isEmpty());
    const QPoint at = viewport->mapFrom(&list, row1.center());
    QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
    EXPECT_EQ(list.GetSelectedItems(), std::vector<int>{1});
    // Ctrl adds to a multiple selection.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier,
                      viewport->mapFrom(&list, list.GetItemRect(0).center()));
    EXPECT_EQ(list.GetSelectedItems(), (std::vector<int>{0, 1}));
    QTest::mouseClick(viewport, Qt::LeftButton, {}, at); // the first click of the double click
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
    ASSERT_EQ(doubles.count(), 1);
    EXPECT_EQ(doubles.at(0).at(0).toInt(), 1);
    EXPECT_TRUE(list.EnsureVisible(2));
    EXPECT_FALSE(list.EnsureVisible(3));
}

// Counts the pixels of a colour in the first cell of a row; near enough for anti-aliased text.
int CountInFirstCell(const QImage& image, const QRect& row, std::uint32_t colour, int tolerance = 0) {
    int n = 0;
    for (int x = row.left(); x < row.left() + 70; ++x)
        for (int y = row.top(); y <= row.bottom(); ++y) {
            const QRgb p = image.pixel(x, y);
            const int r = static_cast<int>(colour & 0xFF), g = static_cast<int>((colour >> 8) & 0xFF),
                      b = static_cast<int>((colour >> 16) & 0xFF);
            if (std::abs(qRed(p) - r) <= tolerance && std::abs(qGreen(p) - g) <= tolerance &&
                std::abs(qBlue(p) - b) <= tolerance)
                ++n;
        }
    return n;
}

// Row 0 is the view's current row, which the style tints; the checks look at the rows below it.
TEST_F(ListCtrlReport, ColoursPaintTheListAndTheItems) {
    list.SetBkColor(Rgb(0, 35, 0));
    list.SetTextBkColor(Rgb(200, 0, 200));
    list.SetTextColor(Rgb(0, 255, 55));
    EXPECT_EQ(list.GetBkColor(), Rgb(0, 35, 0));
    EXPECT_EQ(list.GetTextColor(), Rgb(0, 255, 55));
    EXPECT_EQ(list.GetTextBkColor(), Rgb(200, 0, 200));
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));

    const QImage image = list.grab().toImage();
    const QRect row = list.GetItemRect(1);
    // Below the last row: the list's background.
    EXPECT_EQ(RefAt(image, 200, list.GetItemRect(2).bottom() + 20), Rgb(0, 35, 0));
    // In the row, in the empty second cell: the text background.
    EXPECT_EQ(RefAt(image, row.left() + 70 + 30, row.center().y()), Rgb(200, 0, 200));
    // The text of the first cell is drawn in the text colour.
    EXPECT_GT(CountInFirstCell(image, row, Rgb(0, 255, 55), 40), 5);
    EXPECT_EQ(CountInFirstCell(image, row, Rgb(0, 0, 0), 40), 0); // not in the default black
}

TEST_F(ListCtrlReport, ItemsShowTheIconOfTheirImageIndex) {
    list.SetImageList(
        {SolidIcon(QColor(0, 128, 0)), SolidIcon(QColor(255, 0, 0)), SolidIcon(QColor(255, 255, 0))});
    list.SetItemImage(1, 1);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    const QImage image = list.grab().toImage();
    // The whole 16 x 16 square shows: rows are as high as the icons.
    EXPECT_GE(list.GetItemRect(2).height(), 16);
    EXPECT_EQ(CountInFirstCell(image, list.GetItemRect(1), Rgb(255, 0, 0)), 256);
    EXPECT_EQ(CountInFirstCell(image, list.GetItemRect(2), Rgb(255, 0, 0)), 0);
    // Replacing the image list repaints the items with the new icon of the same index.
    list.SetImageList({SolidIcon(Qt::blue), SolidIcon(QColor(0, 0, 255)), SolidIcon(Qt::blue)});
    const QImage replaced = list.grab().toImage();
    EXPECT_EQ(CountInFirstCell(replaced, list.GetItemRect(1), Rgb(0, 0, 255)), 256);
    EXPECT_EQ(CountInFirstCell(replaced, list.GetItemRect(1), Rgb(255, 0, 0)), 0);
}

TEST_F(ListCtrlReport, ACellTooNarrowForItsTextShowsItWholeInATooltip) {
    list.SetItemText(0, 1, "Acknowledged"); // wider than the 60-pixel Status column
    list.SetItemText(0, 2, "Low battery");  // fits the 180-pixel Info column
    list.SetItemText(1, 1, "On");
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    QAbstractItemView* view = list.View();
    const auto centre = [&](int row, int column) {
        return view->visualRect(list.Model()->index(row, column)).center();
    };
    EXPECT_EQ(list.CutTextAt(centre(0, 1)), QStringLiteral("Acknowledged"));
    EXPECT_EQ(list.CutTextAt(centre(0, 2)), QString());
    EXPECT_EQ(list.CutTextAt(centre(1, 1)), QString());
    EXPECT_EQ(list.CutTextAt(QPoint(390, 190)), QString()); // below the rows
    // The edge: a text as wide as its column is cut all the same, by the cell's text margins.
    const int wide = view->fontMetrics().horizontalAdvance(QStringLiteral("Acknowledged"));
    list.SetColumnWidth(1, wide + 2);
    EXPECT_EQ(list.CutTextAt(centre(0, 1)), QStringLiteral("Acknowledged"));
    list.SetColumnWidth(1, wide + 20);
    EXPECT_EQ(list.CutTextAt(centre(0, 1)), QString());
    // Room is kept for an icon only where a row has one: a text of 52 pixels fits the 70-pixel
    // Type column without, not beside a 16-pixel icon.
    QString x;
    while (view->fontMetrics().horizontalAdvance(x + QLatin1Char('x')) <= 52)
        x += QLatin1Char('x');
    list.SetItemText(1, 0, x);
    list.SetItemText(2, 0, x);
    list.SetImageList({SolidIcon(Qt::red)});
    list.SetItemImage(2, 0);
    EXPECT_EQ(list.CutTextAt(centre(1, 0)), QString());
    EXPECT_EQ(list.CutTextAt(centre(2, 0)), x);
    // What the pointer resting on the cell brings up.
    list.SetColumnWidth(1, 60);
    QHelpEvent help(QEvent::ToolTip, centre(0, 1), view->viewport()->mapToGlobal(centre(0, 1)));
    QCoreApplication::sendEvent(view->viewport(), &help);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Acknowledged"));
    QToolTip::hideText();
}

TEST_F(ListCtrlReport, EnsureVisibleScrollsTheItemIntoView) {
    for (int i = 0; i < 60; ++i)
        list.InsertItem(list.GetItemCount(), QStringLiteral("row %1").arg(i));
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    const int last = list.GetItemCount() - 1;
    const QRect viewport = list.View()->viewport()->rect();
    ASSERT_FALSE(viewport.intersects(list.View()->visualRect(list.Model()->index(last, 0))));
    EXPECT_TRUE(list.EnsureVisible(last));
    EXPECT_TRUE(viewport.intersects(list.View()->visualRect(list.Model()->index(last, 0))));
    EXPECT_FALSE(list.EnsureVisible(last + 1));
}

TEST(ListCtrl, ListModeWrapsItemsWithoutColumns) {
    CListCtrl list(nullptr, LVS_LIST | LVS_SINGLESEL);
    auto* view = qobject_cast<QListView*>(list.View());
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isWrapping());
    EXPECT_EQ(view->flow(), QListView::TopToBottom);
    EXPECT_EQ(view->selectionMode(), QAbstractItemView::SingleSelection);
    list.InsertItem(0, "EdgeTech High Frequency Side Scan Data ");
    list.InsertItem(1, "Blue Fin Navigation Data ");
    EXPECT_EQ(list.GetItemCount(), 2);
    EXPECT_EQ(list.GetItemText(1, 0), QStringLiteral("Blue Fin Navigation Data "));
    EXPECT_FALSE(list.SetItemText(0, 1, "no sub-items here"));
    EXPECT_EQ(list.InsertColumn(0, "ignored", 10), 0); // accepted, but a list shows no header
}

TEST(ListCtrl, AReportWithoutColumnsShowsNoText) {
    CListCtrl list(nullptr, LVS_REPORT);
    list.InsertItem(0, "hidden until a column comes");
    auto* tree = qobject_cast<QTreeView*>(list.View());
    EXPECT_TRUE(tree->isColumnHidden(0));
    EXPECT_TRUE(tree->isHeaderHidden());
    list.InsertColumn(0, "Name", 100);
    EXPECT_FALSE(tree->isColumnHidden(0));
    EXPECT_EQ(list.GetItemText(0, 0), QStringLiteral("hidden until a column comes"));
    CListCtrl headless(nullptr, LVS_REPORT | LVS_NOCOLUMNHEADER);
    headless.InsertColumn(0, "Name", 100);
    EXPECT_TRUE(qobject_cast<QTreeView*>(headless.View())->isHeaderHidden());
}

} // namespace
