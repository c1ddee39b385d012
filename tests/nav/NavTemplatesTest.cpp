// Every control of the navigation windows' templates where the layout puts it: its kind, caption
// and rectangle in dialog units, against the layout tables written out here. A control moved,
// resized, renamed, left out or added shows as a difference.

#include "nav/AttitudeSeriesDlg.h"
#include "nav/CustomValueDlg.h"
#include "nav/DataTableDlg.h"
#include "nav/DepthSeriesDlg.h"
#include "nav/HeadingDlg.h"
#include "nav/NavControlIds.h"
#include "nav/PositionDlg.h"
#include "platform/DialogTemplate.h"
#include "support/TemplateLayout.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using test_support::ExpectedControl;
using test_support::WindowLayout;
using Expected = ExpectedControl;

constexpr ControlKind B = ControlKind::Button;
constexpr ControlKind S = ControlKind::Static;

std::vector<WindowLayout> Layouts() {
    std::vector<Expected> table;
    const char* names[] = {"Roll",  "Roll Rate", "Pitch", "Pitch Rate", "Heading",    "Heading Rate",
                           "Depth", "Altitude",  "Speed", "Depth Rate", "Accel East", "Accel North"};
    const QRect nameRects[] = {{15, 12, 13, 8},  {86, 12, 30, 8},  {15, 45, 17, 8},  {86, 45, 34, 8},
                               {15, 78, 28, 8},  {86, 78, 45, 8},  {15, 112, 20, 8}, {86, 112, 24, 8},
                               {15, 145, 22, 8}, {86, 145, 38, 8}, {15, 178, 35, 8}, {86, 178, 38, 8}};
    const QPoint valueAt[] = {{14, 20},  {85, 20},  {14, 53},  {85, 53},  {14, 86},  {85, 86},
                              {14, 120}, {85, 120}, {14, 153}, {85, 153}, {14, 186}, {85, 186}};
    for (int i = 0; i < 12; ++i) {
        table.push_back({IDC_STATIC, S, names[i], nameRects[i]});
        table.push_back({IDC_TABLE_FIRST + i, S, "", QRect(valueAt[i], QSize(56, 17))});
    }
    return {
        {"attitude",
         &CAttitudeSeriesDlg::WindowTemplate,
         "Attitude Timeseries",
         {301, 202},
         {
             {IDC_ATT_CHART_FRAME, S, "", {82, 9, 216, 187}},
             {IDC_STATIC, B, "Series 1", {4, 6, 73, 71}},
             {IDC_ATT_ROLL, B, "Roll", {23, 19, 28, 10}},
             {IDC_ATT_LAMP_ROLL, S, "", {8, 20, 12, 7}},
             {IDC_ATT_PITCH, B, "Pitch", {23, 33, 32, 10}},
             {IDC_ATT_LAMP_ROLL + 1, S, "", {8, 34, 12, 7}},
             {IDC_ATT_ROLL_RATE, B, "Roll Rate", {23, 48, 45, 10}},
             {IDC_ATT_LAMP_ROLL + 2, S, "", {8, 49, 12, 7}},
             {IDC_ATT_PITCH_RATE, B, "Pitch Rate", {23, 62, 49, 10}},
             {IDC_ATT_LAMP_ROLL + 3, S, "", {8, 63, 12, 7}},
             {IDC_STATIC, B, "Series 2", {4, 80, 73, 58}},
             {IDC_ATT_EAST_RATE, B, "East. Rate", {23, 94, 49, 10}},
             {IDC_ATT_LAMP_ROLL + 4, S, "", {8, 95, 12, 7}},
             {IDC_ATT_NORTH_RATE, B, "North. Rate", {23, 108, 53, 10}},
             {IDC_ATT_LAMP_ROLL + 5, S, "", {8, 109, 12, 7}},
             {IDC_ATT_DEPTH_RATE, B, "Depth Rate", {23, 122, 53, 10}},
             {IDC_ATT_LAMP_ROLL + 6, S, "", {8, 123, 12, 7}},
             {IDC_STATIC, B, "Update Rate", {4, 141, 73, 32}},
             {IDC_ATT_UPDATE_RATE, ControlKind::ComboBox, "", {11, 153, 58, 55}},
         }},
        {"custom value",
         &CCustomValueDlg::WindowTemplate,
         "Enter custom value...",
         {103, 69},
         {
             {IDC_CUSTOM_VALUE, ControlKind::Edit, "", {38, 18, 40, 14}},
             {IDC_STATIC, S, "+/-", {25, 20, 10, 8}},
             {IDOK, B, "OK", {7, 43, 45, 19}},
             {IDCANCEL, B, "Cancel", {51, 43, 45, 19}},
         }},
        {"depth", &CDepthSeriesDlg::WindowTemplate, "Depth Timeseries", {267, 199}, {}},
        {"heading",
         &CHeadingDlg::WindowTemplate,
         "",
         {269, 54},
         {
             {IDC_STATIC, S, "Heading Value (Degrees)", {6, 3, 80, 8}},
             {IDC_HEADING_TAPE, S, "", {4, 13, 214, 37}},
             {IDC_STATIC, S, "Heading Rate", {219, 3, 47, 8}},
             {IDC_HEADING_RATE, S, "0 deg/s", {220, 14, 47, 35}},
         }},
        {"position",
         &CPositionDlg::WindowTemplate,
         "",
         {293, 168},
         {
             {IDC_POSITION_LIST, ControlKind::ListView, "", {7, 7, 279, 129}},
             {IDC_STATIC, S, "Display Format:", {9, 147, 49, 8}},
             {IDC_POSITION_FORMAT, ControlKind::ComboBox, "", {62, 145, 103, 67}},
             {IDC_POSITION_CLEAR, B, "CLEAR ALL", {174, 141, 112, 20}},
         }},
        {"data table", &CDataTableDlg::WindowTemplate, "", {153, 215}, table},
    };
}

TEST(NavTemplates, EveryControlStandsWhereTheLayoutPutsIt) {
    for (WindowLayout layout : Layouts()) {
        const bool ownDefaultButton = layout.name != "custom value";
        if (ownDefaultButton)
            layout.extraIds = {IDC_NAV_HIDDEN};
        test_support::ExpectLayout(layout);
        // The windows' hidden, disabled default button.
        const DialogTemplate t = layout.make();
        const ControlTemplate* hidden = t.Find(IDC_NAV_HIDDEN);
        ASSERT_EQ(hidden != nullptr, ownDefaultButton) << layout.name;
        if (hidden) {
            EXPECT_FALSE(hidden->style & WS_VISIBLE);
            EXPECT_TRUE(hidden->style & WS_DISABLED);
            EXPECT_EQ(hidden->ButtonType(), static_cast<DWORD>(BS_DEFPUSHBUTTON));
        }
    }
}

TEST(NavTemplates, ListItemsInTheirOrder) {
    const DialogTemplate attitude = CAttitudeSeriesDlg::WindowTemplate();
    EXPECT_EQ(attitude.Find(IDC_ATT_UPDATE_RATE)->items,
              QStringList({"1 record", "2 records", "3 records", "5 records", "8 records", "13 records"}));
    EXPECT_EQ(attitude.Find(IDC_ATT_UPDATE_RATE)->style & CBS_SORT, 0u);
    const DialogTemplate position = CPositionDlg::WindowTemplate();
    EXPECT_EQ(position.Find(IDC_POSITION_FORMAT)->items,
              QStringList({"Degrees:Minutes:Seconds", "Degrees.Minutes (decimal)", "Radians"}));
    EXPECT_EQ(position.Find(IDC_POSITION_FORMAT)->style & CBS_SORT, 0u);
    // The attitude window's chart frame and lamps are rectangles only, never shown.
    EXPECT_FALSE(attitude.Find(IDC_ATT_CHART_FRAME)->style & WS_VISIBLE);
    for (int s = 0; s < 7; ++s)
        EXPECT_FALSE(attitude.Find(IDC_ATT_LAMP_ROLL + s)->style & WS_VISIBLE) << s;
    EXPECT_TRUE(CCustomValueDlg::WindowTemplate().Find(IDC_CUSTOM_VALUE)->style & ES_NUMBER);
}

} // namespace
