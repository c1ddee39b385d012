#include "platform/TabCtrl.h"

#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class TabCtrlPanel : public ::testing::Test {
protected:
    void SetUp() override {
        tabs.resize(497, 330);
        for (const char* text : {"Setup", "Displays", "SSS HF", "SSS LF", "SBP"})
            tabs.InsertItem(tabs.GetItemCount(), text);
        tabs.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tabs));
    }
    // A click where the tab is, delivered to the strip that is there.
    void ClickTab(int index, Qt::KeyboardModifiers modifiers = {}) {
        const QPoint at = tabs.GetItemRect(index).center();
        QTest::mouseClick(tabs.TabBar(), Qt::LeftButton, modifiers, tabs.TabBar()->mapFrom(&tabs, at));
    }
    CTabCtrl tabs;
};

TEST_F(TabCtrlPanel, TabsAreInsertedAndTheFirstIsSelected) {
    EXPECT_EQ(tabs.GetItemCount(), 5);
    EXPECT_EQ(tabs.GetItemText(2), QStringLiteral("SSS HF"));
    EXPECT_EQ(tabs.GetCurSel(), 0);
    EXPECT_EQ(tabs.InsertItem(-1, "bad"), -1);
    EXPECT_EQ(tabs.InsertItem(99, "Playback"), 5);
    EXPECT_TRUE(tabs.DeleteItem(5));
    EXPECT_FALSE(tabs.DeleteItem(5));
    EXPECT_EQ(tabs.GetItemCount(), 5);
    EXPECT_EQ(tabs.SetCurSel(3), 0);
    EXPECT_EQ(tabs.GetCurSel(), 3);
    EXPECT_EQ(tabs.SetCurSel(8), -1);
    EXPECT_EQ(tabs.GetCurSel(), 3);
}

TEST_F(TabCtrlPanel, ClickingATabReportsTheNewSelectionAfterTakingIt) {
    QSignalSpy selChange(&tabs, &CTabCtrl::SelChange);
    QSignalSpy clicked(&tabs, &CTabCtrl::TabClicked);
    int selectionSeenBySlot = -1;
    QObject::connect(&tabs, &CTabCtrl::SelChange, [&] { selectionSeenBySlot = tabs.GetCurSel(); });
    ClickTab(2);
    ASSERT_EQ(selChange.count(), 1);
    EXPECT_EQ(selChange.at(0).at(0).toInt(), 2);
    EXPECT_EQ(selectionSeenBySlot, 2); // the control has handled the click first
    EXPECT_EQ(tabs.GetCurSel(), 2);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).toInt(), 2);

    // The current tab again: a click, but no change.
    ClickTab(2);
    EXPECT_EQ(selChange.count(), 1);
    EXPECT_EQ(clicked.count(), 2);
}

TEST_F(TabCtrlPanel, TheProgramSelectingATabSendsNothing) {
    QSignalSpy selChange(&tabs, &CTabCtrl::SelChange);
    tabs.SetCurSel(4);
    tabs.DeleteItem(4);
    EXPECT_EQ(selChange.count(), 0);
    EXPECT_EQ(tabs.GetCurSel(), 3); // a neighbour of the deleted tab
}

TEST_F(TabCtrlPanel, KeyboardChoiceIsAUserChoiceToo) {
    QSignalSpy selChange(&tabs, &CTabCtrl::SelChange);
    QTest::keyClick(tabs.TabBar(), Qt::Key_Right);
    ASSERT_EQ(selChange.count(), 1);
    EXPECT_EQ(tabs.GetCurSel(), 1);
}

TEST_F(TabCtrlPanel, PagesGoBelowTheTabsInsideTheControl) {
    const QRect tab0 = tabs.GetItemRect(0);
    const QRect tab4 = tabs.GetItemRect(4);
    EXPECT_FALSE(tab0.isEmpty());
    EXPECT_LT(tab0.right(), tab4.left()); // side by side, left to right
    EXPECT_EQ(tabs.GetClientRect(), QRect(0, 0, 497, 330));
    const QRect page = tabs.GetPageRect();
    EXPECT_GT(page.top(), tab0.bottom());
    EXPECT_TRUE(tabs.GetClientRect().contains(page));
    EXPECT_GT(page.width(), 480);
    EXPECT_TRUE(tabs.GetItemRect(9).isEmpty());
}

} // namespace
