// The monitoring windows' templates against their layout tables, and the small tables and number
// readers every alarm row goes through.

#include "monitor/AlarmDlg.h"
#include "monitor/AlarmEntry.h"
#include "monitor/AlarmHistory.h"
#include "monitor/MonitorOptionsDlg.h"
#include "monitor/PlcText.h"
#include "support/TemplateLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using test_support::WindowLayout;
constexpr ControlKind B = ControlKind::Button;
constexpr ControlKind S = ControlKind::Static;
using O = CMonitorOptionsDlg;

TEST(MonitorTemplates, EveryControlStandsWhereTheLayoutPutsIt) {
    const WindowLayout layouts[] = {
        {"alarm window",
         &CAlarmDlg::WindowTemplate,
         "Alarm/Status/Info Display",
         {343, 123},
         {
             {CAlarmDlg::IDC_ALARM_LIST, ControlKind::ListView, "", {7, 7, 329, 87}},
             {CAlarmDlg::IDC_QUERY_ALL, B, "Query All", {8, 96, 46, 22}},
             {CAlarmDlg::IDC_ACKNOWLEDGE, B, "Acknowledge", {54, 96, 52, 22}},
             {CAlarmDlg::IDC_DISABLE, B, "Disable", {106, 96, 46, 22}},
             {CAlarmDlg::IDC_ENABLE, B, "Enable", {152, 96, 45, 22}},
             {CAlarmDlg::IDC_CLEANUP, B, "Cleanup", {197, 96, 40, 22}},
             {CAlarmDlg::IDC_SHOW_HISTORY, B, "Show History", {237, 96, 52, 22}},
             {CAlarmDlg::IDC_OPTIONS, B, "Options", {290, 96, 45, 22}},
         }},
        {"monitoring options",
         &O::DialogTemplateOf,
         "System Monitoring Options",
         {140, 134},
         {
             {O::IDC_QUERY_ALL_ON_CONNECT, B, "Query All Messages On Connect", {12, 18, 118, 10}},
             {O::IDC_AUTO_HEALTH_CHECK, B, "Perform Auto Health Check", {12, 39, 112, 10}},
             {IDC_STATIC, B, "Auto Health Check Interval", {7, 57, 126, 38}},
             {O::IDC_HEALTH_INTERVAL, ControlKind::Edit, "", {34, 72, 30, 14}},
             {IDC_STATIC, S, "Seconds", {65, 74, 29, 8}},
             {IDOK, B, "OK", {19, 104, 50, 14}},
             {IDCANCEL, B, "Cancel", {70, 104, 50, 14}},
         }},
    };
    for (const WindowLayout& layout : layouts)
        test_support::ExpectLayout(layout);
    const DialogTemplate options = O::DialogTemplateOf();
    EXPECT_EQ(options.Find(O::IDC_HEALTH_INTERVAL)->maxChars, 3);
    EXPECT_TRUE(options.Find(O::IDC_HEALTH_INTERVAL)->style & ES_NUMBER);
    EXPECT_EQ(options.Find(IDOK)->ButtonType(), static_cast<DWORD>(BS_DEFPUSHBUTTON));
    // A caption and no close box: only the console's "View" hides the alarm window.
    const DialogTemplate alarms = CAlarmDlg::WindowTemplate();
    EXPECT_TRUE(alarms.style & WS_CAPTION);
    EXPECT_FALSE(alarms.style & WS_SYSMENU);
}

TEST(AlarmTables, TypesStatusesAndCauses) {
    const char* types[] = {"", "STATUS", "ALARM", "WARNING", ""};
    const char* statuses[] = {"", "Cleared", "Active", "Acknowledged", "Disabled", ""};
    for (int t = -1; t <= 3; ++t)
        EXPECT_STREQ(alarmtables::TypeText(t), types[t + 1]) << t;
    for (int s = -1; s <= 4; ++s)
        EXPECT_STREQ(alarmtables::StatusText(s), statuses[s + 1]) << s;
    const char* causes[] = {"Unknown (-1)",        "Unknown",
                            "Internal Error Code", "Service Required",
                            "Temp. out of Range",  "Humidity out of Range",
                            "Unknown (5)"};
    AlarmEntry fault;
    fault.code = 4;
    for (int c = -1; c <= 5; ++c) {
        fault.param1 = c;
        EXPECT_EQ(alarmtables::CauseText(fault), causes[c + 1]) << c;
    }
    AlarmEntry other;
    other.code = 3;
    other.param1 = 2;
    EXPECT_EQ(alarmtables::CauseText(other), "N/A");
}

// Rows outside the list (a stale selection, a row removed meanwhile) are passed over.
TEST(AlarmHistory, RowsOutsideTheListArePassedOver) {
    struct Actions : IAlarmActions {
        int lowered = 0;
        std::vector<int> sent;
        void LowerAlarmIndicator() override { ++lowered; }
        void SendAlarm(int code, int) override { sent.push_back(code); }
    } actions;
    CAlarmHistory history;
    AlarmEntry alarm;
    alarm.type = 1;
    alarm.status = 1;
    alarm.code = 2;
    history.Add(alarm);
    history.Add(alarm);
    EXPECT_EQ(history.Acknowledge({-1, 2, 7}, actions), 0);
    EXPECT_EQ(history.Disable({-5, 2}, actions), 0);
    EXPECT_EQ(actions.lowered, 0);
    EXPECT_TRUE(actions.sent.empty());
    EXPECT_EQ(history.Acknowledge({1, 1, 9}, actions), 1); // a row named twice counts once
    EXPECT_EQ(actions.lowered, 1);
}

TEST(PlcText, NumbersAsTheStandardConversionsReadThem) {
    const struct {
        const char* text;
        std::int32_t asInt;
        double asDouble;
    } cases[] = {
        {"42", 42, 42.0},
        {" \t\n\v\f\r-17x", -17, -17.0}, // every blank the conversions skip
        {"+8", 8, 8.0},
        {"3.75", 3, 3.75},
        {"2.5e2", 2, 250.0},
        {"1e-400", 1, 0.0}, // too small: 0
        {"0.0001e-400", 0, 0.0},
        {"-1e-400", -1, -0.0},
        {"", 0, 0.0},
        {"abc", 0, 0.0},
        {"--5", 0, 0.0},
        {"+-5", 0, 0.0},
        {"2147483647", 2147483647, 2147483647.0},
        {"2147483648", 2147483647, 2147483648.0},
        {"-2147483648", -2147483647 - 1, -2147483648.0},
        {"-99999999999", -2147483647 - 1, -99999999999.0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(plctext::ReadInt(c.text), c.asInt) << c.text;
        EXPECT_DOUBLE_EQ(plctext::ReadDouble(c.text), c.asDouble) << c.text;
    }
    EXPECT_EQ(plctext::ReadDouble("1e400"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(plctext::ReadDouble("-1e400"), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(plctext::ReadDouble("100000e400"), std::numeric_limits<double>::infinity());

    const struct {
        double value;
        std::int32_t truncated;
    } truncations[] = {{2147483646.9, 2147483646},
                       {2147483647.0, 2147483647},
                       {1e12, 2147483647},
                       {-2147483647.9, -2147483647},
                       {-2147483648.0, -2147483647 - 1},
                       {-1e12, -2147483647 - 1},
                       {-0.9, 0},
                       {7.99, 7}};
    for (const auto& t : truncations)
        EXPECT_EQ(plctext::TruncateToInt(t.value), t.truncated) << t.value;
    EXPECT_EQ(plctext::TruncateToInt(std::nan("")), 0);
}

} // namespace
