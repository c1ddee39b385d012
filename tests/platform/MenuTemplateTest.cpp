#include "platform/MenuTemplate.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

enum : int { ID_BC = 32771, ID_GREY, ID_INVERSE, ID_RED, ID_MEAN, ID_PEAK, ID_RMS, ID_VIEW, ID_OPEN };

MenuTemplate WaterfallMenu() {
    return MenuTemplate{151,
                        {
                            menu::Popup("&Image", {menu::Item("Brightness && Contrast...", ID_BC),
                                                   menu::Separator(), menu::Item("&Open\tCtrl+O", ID_OPEN)}),
                            menu::Popup("Palette", {menu::Item("Greyscale", ID_GREY, MF_CHECKED),
                                                    menu::Item("Inverse Grey", ID_INVERSE),
                                                    menu::Item("Red", ID_RED, MF_GRAYED)}),
                            menu::Popup("Scaling", {menu::Item("Mean", ID_MEAN), menu::Item("Peak", ID_PEAK),
                                                    menu::Item("RMS", ID_RMS)}),
                            menu::Item("View", ID_VIEW),
                        }};
}

TEST(Menu, BarShowsTheTemplateWithTextsIdsAndMarks) {
    CMenu menu(WaterfallMenu());
    QWidget window;
    QMenuBar* bar = menu.CreateMenuBar(&window);
    const QList<QAction*> top = bar->actions();
    ASSERT_EQ(top.size(), 4);
    EXPECT_EQ(top[0]->text(), QStringLiteral("&Image"));
    EXPECT_EQ(top[3]->text(), QStringLiteral("View"));
    EXPECT_EQ(top[3]->menu(), nullptr); // a command right on the bar
    EXPECT_EQ(menu.GetMenuItemCount(), 4);

    QMenu* image = menu.GetSubMenu(0);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->actions().size(), 3);
    EXPECT_TRUE(image->actions()[1]->isSeparator());
    // Texts stay as the resource has them: Qt reads "&&" and '\t' the same way.
    EXPECT_EQ(menu.GetMenuItemText(ID_BC), QStringLiteral("Brightness && Contrast..."));
    EXPECT_EQ(menu.GetMenuItemText(ID_OPEN), QStringLiteral("&Open\tCtrl+O"));
    EXPECT_EQ(menu.GetSubMenu(3), nullptr);
    EXPECT_EQ(menu.GetSubMenu(9), nullptr);

    EXPECT_TRUE(menu.IsMenuItemChecked(ID_GREY));
    EXPECT_FALSE(menu.IsMenuItemChecked(ID_INVERSE));
    EXPECT_FALSE(menu.IsMenuItemEnabled(ID_RED));
    EXPECT_TRUE(menu.IsMenuItemEnabled(ID_INVERSE));
    EXPECT_EQ(menu.FindItem(12345), nullptr);
}

TEST(Menu, ChoosingAnItemReportsItsIdAndLeavesTheMarks) {
    std::vector<int> commands;
    CMenu menu(WaterfallMenu(), [&](int id) { commands.push_back(id); });
    menu.FindItem(ID_GREY)->trigger();
    menu.FindItem(ID_PEAK)->trigger();
    menu.FindItem(ID_VIEW)->trigger();
    EXPECT_EQ(commands, (std::vector<int>{ID_GREY, ID_PEAK, ID_VIEW}));
    // Qt would flip a checkable action; only the window sets marks.
    EXPECT_TRUE(menu.IsMenuItemChecked(ID_GREY));
    EXPECT_TRUE(menu.FindItem(ID_GREY)->isChecked());
    EXPECT_FALSE(menu.IsMenuItemChecked(ID_PEAK));
}

TEST(Menu, MarksAndGreyingChangeByCommandId) {
    CMenu menu(WaterfallMenu());
    EXPECT_TRUE(menu.CheckMenuItem(ID_MEAN, true));
    EXPECT_TRUE(menu.FindItem(ID_MEAN)->isChecked());
    EXPECT_TRUE(menu.CheckMenuItem(ID_GREY, false));
    EXPECT_FALSE(menu.FindItem(ID_GREY)->isChecked());
    EXPECT_TRUE(menu.EnableMenuItem(ID_RED, true));
    EXPECT_TRUE(menu.FindItem(ID_RED)->isEnabled());
    EXPECT_TRUE(menu.EnableMenuItem(ID_BC, false));
    EXPECT_FALSE(menu.IsMenuItemEnabled(ID_BC));
    EXPECT_FALSE(menu.CheckMenuItem(1, true));
    EXPECT_FALSE(menu.EnableMenuItem(1, true));
    EXPECT_TRUE(menu.SetMenuItemText(ID_VIEW, "Hide"));
    EXPECT_EQ(menu.GetMenuItemText(ID_VIEW), QStringLiteral("Hide"));
}

TEST(Menu, RadioMarksMoveWithinTheRangeOfOneSubMenu) {
    std::vector<int> commands;
    CMenu menu(WaterfallMenu(), [&](int id) { commands.push_back(id); });
    EXPECT_TRUE(menu.CheckMenuRadioItem(ID_MEAN, ID_RMS, ID_PEAK));
    EXPECT_TRUE(menu.IsMenuItemChecked(ID_PEAK));
    EXPECT_FALSE(menu.IsMenuItemChecked(ID_MEAN));
    EXPECT_TRUE(menu.CheckMenuRadioItem(ID_MEAN, ID_RMS, ID_RMS));
    EXPECT_FALSE(menu.FindItem(ID_PEAK)->isChecked());
    EXPECT_TRUE(menu.FindItem(ID_RMS)->isChecked());
    // Drawn as radio marks.
    ASSERT_NE(menu.FindItem(ID_RMS)->actionGroup(), nullptr);
    EXPECT_TRUE(menu.FindItem(ID_RMS)->actionGroup()->isExclusive());
    // Choosing another item of the group moves no mark by itself.
    menu.FindItem(ID_MEAN)->trigger();
    EXPECT_EQ(commands, std::vector<int>{ID_MEAN});
    EXPECT_TRUE(menu.FindItem(ID_RMS)->isChecked());
    EXPECT_FALSE(menu.FindItem(ID_MEAN)->isChecked());
    // A range that spans sub-menus only touches the target's sub-menu.
    EXPECT_TRUE(menu.CheckMenuRadioItem(ID_BC, ID_RMS, ID_GREY));
    EXPECT_TRUE(menu.FindItem(ID_RMS)->isChecked());
    EXPECT_FALSE(menu.CheckMenuRadioItem(ID_MEAN, ID_RMS, ID_VIEW)); // target outside the range
}

TEST(Menu, ItemsAppendedLaterWorkLikeTemplateItems) {
    std::vector<int> commands;
    CMenu system({}, [&](int id) { commands.push_back(id); });
    system.AppendMenu(menu::Separator());
    system.AppendMenu(menu::Item("&About Vesk Data Visualization Utility...", 16));
    EXPECT_EQ(system.GetMenuItemCount(), 2);
    EXPECT_EQ(system.GetPopupMenu()->actions()[1]->text(),
              QStringLiteral("&About Vesk Data Visualization Utility..."));
    system.FindItem(16)->trigger();
    EXPECT_EQ(commands, std::vector<int>{16});
}

} // namespace
