// The alarm window: adding and clearing entries, the buttons and the requests they send, the
// indicator calls, "Cleanup" and "Show History", and the options dialog it opens.

#include "monitor/AlarmDlg.h"

#include "controls/ShadeButton.h"

#include "monitor/MonitorOptionsDlg.h"
#include "platform/ListCtrl.h"
#include "resources/WindowMessages.h"
#include "support/EventLoop.h"
#include "support/MessageSink.h"
#include "support/RecordingConsole.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

#include <algorithm>

using test_support::MessageSink;
using test_support::RecordingConsole;
using test_support::WaitFor;

namespace {

class AlarmDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        window_.SetDisconnectTarget(&sink_);
        ASSERT_TRUE(window_.Create());
    }

    void Send(const std::string& text, int mode, int code, int hours = 10) {
        tagRECORDTIME t{};
        t.Hours = static_cast<std::uint8_t>(hours);
        t.Minutes = 4;
        t.Seconds = 5.5f;
        window_.OnAlarmMessage(text.c_str(), static_cast<tagEMODE>(mode), code, t);
    }
    QAbstractItemModel* Model() { return window_.List()->View()->model(); }
    int Rows() { return Model()->rowCount(); }
    std::string Cell(int row, int column) {
        return Model()->data(Model()->index(row, column)).toString().toStdString();
    }
    // "Type/Status/Info" of every row, top to bottom.
    std::vector<std::string> Shown() {
        std::vector<std::string> rows;
        for (int r = 0; r < Rows(); ++r)
            rows.push_back(Cell(r, 0) + "/" + Cell(r, 1) + "/" + Cell(r, 4));
        return rows;
    }
    void Select(std::initializer_list<int> rows) {
        auto* selection = window_.List()->View()->selectionModel();
        selection->clearSelection();
        for (int r : rows)
            selection->select(Model()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    void Click(int id) { window_.Item<QAbstractButton>(id)->click(); }
    int CountOf(const std::string& call) {
        return static_cast<int>(std::count(console_.calls.begin(), console_.calls.end(), call));
    }

    RecordingConsole console_;
    MessageSink sink_;
    CAlarmDlg window_{console_};
};

TEST_F(AlarmDlgTest, WindowLayout) {
    EXPECT_EQ(window_.GetWindowText(), QStringLiteral("Alarm/Status/Info Display"));
    CListCtrl* list = window_.List();
    ASSERT_NE(list, nullptr);
    const char* titles[] = {"Type", "Status", "Time Tag", "Sensor ID", "Info", "Cause"};
    const int widths[] = {70, 45, 75, 60, 180, 60};
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(Model()->headerData(c, Qt::Horizontal).toString().toStdString(), titles[c]);
        EXPECT_EQ(list->GetColumnWidth(c), widths[c]);
        EXPECT_EQ(list->GetColumnAlignment(c), Qt::AlignHCenter);
    }
    EXPECT_EQ(list->GetBkColor(), 0x00002300u);
    EXPECT_EQ(list->GetTextBkColor(), 0x00002300u);
    EXPECT_EQ(list->GetTextColor(), 0x0037FF00u);
    EXPECT_FALSE(list->IsSingleSelection());
    // One solid square per type, in type order.
    const QRgb colours[] = {qRgb(0, 128, 0), qRgb(255, 0, 0), qRgb(255, 255, 0)};
    ASSERT_EQ(list->GetImageList().size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const QImage icon = list->GetImageList()[i].pixmap(16, 16).toImage();
        EXPECT_EQ(icon.pixel(0, 0), colours[i]);
        EXPECT_EQ(icon.pixel(15, 15), colours[i]);
    }
    Send("1,x", 1, 2);
    Send("", 0, 0);
    EXPECT_EQ(Model()->data(Model()->index(0, 0), CAlarmListModel::kImageRole).toInt(), 0);
    EXPECT_EQ(Model()->data(Model()->index(1, 0), CAlarmListModel::kImageRole).toInt(), 1);
    const char* captions[] = {"Query All", "Acknowledge",  "Disable", "Enable",
                              "Cleanup",   "Show History", "Options"};
    for (int id = CAlarmDlg::IDC_QUERY_ALL; id <= CAlarmDlg::IDC_OPTIONS; ++id)
        EXPECT_EQ(window_.Item<QAbstractButton>(id)->text().toStdString(),
                  captions[id - CAlarmDlg::IDC_QUERY_ALL]);
}

TEST_F(AlarmDlgTest, ButtonShades) {
    // The faces' palettes depend on the shade alone (the noise moves pixels, not colours), so a
    // button shaded here with the expected values must match the window's.
    const struct {
        int id, colouring;
        COLORREF colour;
    } shades[] = {
        {CAlarmDlg::IDC_QUERY_ALL, 5, RGB(25, 25, 25)},  {CAlarmDlg::IDC_ACKNOWLEDGE, 5, RGB(25, 85, 25)},
        {CAlarmDlg::IDC_DISABLE, 5, RGB(85, 25, 25)},    {CAlarmDlg::IDC_ENABLE, 5, RGB(25, 85, 25)},
        {CAlarmDlg::IDC_CLEANUP, 5, RGB(85, 25, 25)},    {CAlarmDlg::IDC_SHOW_HISTORY, 5, RGB(85, 25, 25)},
        {CAlarmDlg::IDC_OPTIONS, 8, RGB(125, 125, 125)},
    };
    auto palette = [](const CShadeButton& b, CShadeButton::Face face) {
        std::vector<QRgb> entries;
        for (int i = 0; i < 256; ++i)
            entries.push_back(b.FaceImage(face).PaletteEntry(i));
        return entries;
    };
    for (const auto& shade : shades) {
        SCOPED_TRACE(shade.id);
        auto* button = window_.Item<CShadeButton>(shade.id);
        ASSERT_NE(button, nullptr);
        CShadeButton expected;
        expected.resize(button->size());
        expected.SetShade(CShadeButton::SHS_METAL, 8, 20, shade.colouring, shade.colour);
        for (auto face : {CShadeButton::Face::Normal, CShadeButton::Face::Hover})
            EXPECT_EQ(palette(*button, face), palette(expected, face));
    }
}

TEST_F(AlarmDlgTest, RowsShowEveryColumnNewestOnTop) {
    Send("3,Checksum 100% bad %s", 1, 5, 8);
    Send("0,3,321,Hot", 1, 4, 9);
    Send("2,9,Refused", 1, 14, 10);
    ASSERT_EQ(Rows(), 3);
    EXPECT_EQ(Cell(0, 0), "ALARM");
    EXPECT_EQ(Cell(0, 1), "Active");
    EXPECT_EQ(Cell(0, 2), "10:04:05");
    EXPECT_EQ(Cell(0, 3), "None"); // code 14 has no sensor
    EXPECT_EQ(Cell(0, 4), "Refused, Msg ID: 9, Client Index: 2");
    EXPECT_EQ(Cell(0, 5), "N/A");
    EXPECT_EQ(Cell(1, 3), "0");
    EXPECT_EQ(Cell(1, 5), "Temp. out of Range");
    EXPECT_EQ(Cell(2, 2), "8:04:05");
    EXPECT_EQ(Cell(2, 4), "Checksum 100% bad %s"); // as it stands
    // Bytes that are not UTF-8 are shown, not dropped or read past.
    Send(std::string("1,\xFF\xFEok"), 1, 2);
    EXPECT_EQ(Cell(0, 4), "\xEF\xBF\xBD\xEF\xBF\xBDok");
}

TEST_F(AlarmDlgTest, NewEntriesAboveKeepTheSelectionAndAScrolledViewWhereTheyAre) {
    window_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    for (int i = 0; i < 40; ++i)
        Send("1,Entry " + std::to_string(i), EMODE_STANDING, 2);
    QAbstractItemView* view = window_.List()->View();
    const auto topEntry = [&] { return Cell(view->indexAt(QPoint(1, 1)).row(), 4); };
    // At the top the newest entry comes into sight.
    ASSERT_EQ(topEntry(), "Entry 39");
    Send("1,Entry 40", EMODE_STANDING, 2);
    EXPECT_EQ(topEntry(), "Entry 40");
    // Scrolled down to an entry and one selected: three more arrive above.
    Select({20}); // "Entry 20"
    view->scrollTo(Model()->index(15, 0), QAbstractItemView::PositionAtTop);
    ASSERT_EQ(topEntry(), "Entry 25");
    for (int i = 41; i < 44; ++i)
        Send("1,Entry " + std::to_string(i), EMODE_STANDING, 2);
    EXPECT_EQ(topEntry(), "Entry 25");
    ASSERT_EQ(window_.List()->GetSelectedItems(), std::vector<int>{23});
    EXPECT_EQ(Cell(23, 4), "Entry 20");
}

TEST_F(AlarmDlgTest, AnInfoOrStatusCutByItsColumnShowsWholeInItsTooltip) {
    window_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    const std::string info = "Checksum errors in sensor data from the starboard transducer";
    Send("2," + info, EMODE_STANDING, 5);
    Select({0});
    Click(CAlarmDlg::IDC_ACKNOWLEDGE);
    QAbstractItemView* view = window_.List()->View();
    const auto tip = [&](int column) {
        return window_.List()->CutTextAt(view->visualRect(Model()->index(0, column)).center()).toStdString();
    };
    EXPECT_EQ(tip(4), info);
    EXPECT_EQ(tip(1), Cell(0, 1)); // "Acknowledged" in its narrow column
    EXPECT_EQ(tip(0), "");         // "ALARM" shows whole
}

TEST_F(AlarmDlgTest, HealthPassedAddsAClearedStatusRowAndResetsTheIndicator) {
    for (int mode : {0, 1}) {
        Send("", mode, 0);
        EXPECT_EQ(Shown().front(), "STATUS/Cleared/System Health Check Passed");
    }
    EXPECT_EQ(CountOf("ResetAlarmIndicator()"), 2);
    EXPECT_EQ(Rows(), 2);
}

TEST_F(AlarmDlgTest, AClearMatchesCodeSensorAndBothParams) {
    Send("2,100,0", 1, 3);   // the one that clears
    Send("1,100,0", 1, 3);   // other sensor
    Send("2,101,0", 1, 3);   // other start
    Send("2,100,5", 1, 3);   // other end
    Send("2,100,0,x", 1, 4); // other code, same numbers
    Send("2,100,0", 1, 3);   // the same again
    console_.calls.clear();
    Send("2,100,0", 0, 3);
    EXPECT_EQ(Rows(), 6); // a clear adds no row
    EXPECT_EQ(Shown(), (std::vector<std::string>{
                           "ALARM/Cleared/Ping Dropped - #100",
                           "ALARM/Active/x, Internal Code = 0",
                           "ALARM/Active/Pings Dropped - Start: 100,  End: 5",
                           "ALARM/Active/Ping Dropped - #101",
                           "ALARM/Active/Ping Dropped - #100",
                           "ALARM/Cleared/Ping Dropped - #100",
                       }));
    EXPECT_EQ(CountOf("LowerAlarmIndicator()"), 2);
}

TEST_F(AlarmDlgTest, AClearTellsTheListEveryRowAndColumnMayHaveChanged) {
    for (int i = 0; i < 4; ++i)
        Send("2,100,0", 1, 3);
    QSignalSpy changed(Model(), &QAbstractItemModel::dataChanged);
    Send("2,100,0", 0, 3);
    ASSERT_EQ(changed.count(), 1);
    const QModelIndex first = changed.at(0).at(0).value<QModelIndex>();
    const QModelIndex last = changed.at(0).at(1).value<QModelIndex>();
    EXPECT_EQ(first.row(), 0);
    EXPECT_EQ(first.column(), 0);
    EXPECT_EQ(last.row(), Rows() - 1);
    EXPECT_EQ(last.column(), Model()->columnCount() - 1);
}

TEST_F(AlarmDlgTest, AClearReachesAcknowledgedAndDisabledEntriesButLowersOnlyForActiveOnes) {
    Send("1,Offline", 1, 2);
    Send("1,Offline", 1, 2);
    Send("1,Offline", 1, 2);
    Select({1});
    Click(CAlarmDlg::IDC_ACKNOWLEDGE);
    Select({2});
    Click(CAlarmDlg::IDC_DISABLE);
    EXPECT_EQ(Cell(0, 1), "Active");
    EXPECT_EQ(Cell(1, 1), "Acknowledged");
    EXPECT_EQ(Cell(2, 1), "Disabled");
    console_.calls.clear();
    Send("1,Offline", 0, 2);
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(Cell(r, 1), "Cleared");
    EXPECT_EQ(console_.calls, std::vector<std::string>{"LowerAlarmIndicator()"});
    // Cleared once, an entry acknowledged afterwards is found by the next clear again.
    Select({0});
    Click(CAlarmDlg::IDC_ACKNOWLEDGE);
    Send("1,Offline", 0, 2);
    EXPECT_EQ(Cell(0, 1), "Cleared");
}

TEST_F(AlarmDlgTest, AcknowledgeLowersOncePerSelectedAlarmAndSendsNothing) {
    Send("", 1, 0);          // STATUS row: left alone
    Send("1,Offline", 1, 2); // row 0
    Select({0, 1});
    Click(CAlarmDlg::IDC_ACKNOWLEDGE);
    EXPECT_EQ(console_.calls, std::vector<std::string>({"ResetAlarmIndicator()", "LowerAlarmIndicator()"}));
    EXPECT_EQ(Cell(0, 1), "Acknowledged");
    EXPECT_EQ(Cell(1, 1), "Cleared");
    EXPECT_EQ(window_.List()->GetSelectedCount(), 0); // the list was built again
    Select({0});
    Click(CAlarmDlg::IDC_ACKNOWLEDGE); // twice: the count goes down twice
    EXPECT_EQ(CountOf("LowerAlarmIndicator()"), 2);
    console_.calls.clear();
    Click(CAlarmDlg::IDC_ACKNOWLEDGE); // nothing selected
    Click(CAlarmDlg::IDC_DISABLE);
    Click(CAlarmDlg::IDC_ENABLE);
    EXPECT_TRUE(console_.calls.empty());
}

TEST_F(AlarmDlgTest, DisableAndEnableByStatus) {
    struct Case {
        const char* name;
        int button;
        const char* before; // how the row is prepared: "", "ack", "disable", "clear"
        std::vector<std::string> calls;
        const char* after;
    };
    const Case cases[] = {
        {"disable active", CAlarmDlg::IDC_DISABLE, "", {"LowerAlarmIndicator()", "Alarm(6, 0)"}, "Disabled"},
        {"disable acknowledged",
         CAlarmDlg::IDC_DISABLE,
         "ack",
         {"LowerAlarmIndicator()", "Alarm(6, 0)"},
         "Disabled"},
        {"disable cleared", CAlarmDlg::IDC_DISABLE, "clear", {"Alarm(6, 0)"}, "Cleared"},
        {"disable disabled", CAlarmDlg::IDC_DISABLE, "disable", {}, "Disabled"},
        {"enable disabled", CAlarmDlg::IDC_ENABLE, "disable", {"Alarm(6, 1)"}, "Acknowledged"},
        {"enable acknowledged", CAlarmDlg::IDC_ENABLE, "ack", {}, "Acknowledged"},
        {"enable active", CAlarmDlg::IDC_ENABLE, "", {"Alarm(6, 1)"}, "Active"},
        {"enable cleared", CAlarmDlg::IDC_ENABLE, "clear", {"Alarm(6, 1)"}, "Cleared"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingConsole console;
        console.connected = true;
        CAlarmDlg window(console);
        window.Create();
        window.OnAlarmMessage("3,Not answering", EMODE_STANDING, 6, {});
        auto select = [&] {
            window.List()->View()->selectionModel()->select(
                window.Model().index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        };
        if (std::string(c.before) == "ack") {
            select();
            window.Item<QAbstractButton>(CAlarmDlg::IDC_ACKNOWLEDGE)->click();
        } else if (std::string(c.before) == "disable") {
            select();
            window.Item<QAbstractButton>(CAlarmDlg::IDC_DISABLE)->click();
        } else if (std::string(c.before) == "clear") {
            window.OnAlarmMessage("3,Not answering", EMODE_CLEARED, 6, {});
        }
        console.calls.clear();
        select();
        window.Item<QAbstractButton>(c.button)->click();
        EXPECT_EQ(console.calls, c.calls);
        EXPECT_EQ(CAlarmListModel::CellText(window.History().RowEntry(0), 1).toStdString(), c.after);
    }
    // STATUS rows are never disabled or enabled.
    Send("", 0, 0);
    console_.calls.clear();
    Select({0});
    Click(CAlarmDlg::IDC_DISABLE);
    Select({0});
    Click(CAlarmDlg::IDC_ENABLE);
    EXPECT_TRUE(console_.calls.empty());
}

TEST_F(AlarmDlgTest, CleanupHidesHandledEntriesAndShowHistoryBringsThemBack) {
    Send("1,a", 1, 2);
    Send("2,b", 1, 2);
    Send("3,c", 1, 2);
    Send("", 0, 0);
    Send("1,a", 0, 2); // a Cleared
    Select({1});       // c
    Click(CAlarmDlg::IDC_ACKNOWLEDGE);
    Click(CAlarmDlg::IDC_CLEANUP);
    EXPECT_EQ(Shown(), std::vector<std::string>{"ALARM/Active/b"});
    Send("4,d", 1, 2); // shown on top even though earlier entries are hidden
    EXPECT_EQ(Shown(), (std::vector<std::string>{"ALARM/Active/d", "ALARM/Active/b"}));
    // The buttons act on the entries the selected rows show.
    Select({1});
    Click(CAlarmDlg::IDC_ACKNOWLEDGE);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"ALARM/Active/d", "ALARM/Acknowledged/b"}));
    Click(CAlarmDlg::IDC_SHOW_HISTORY);
    EXPECT_EQ(Shown(), (std::vector<std::string>{
                           "ALARM/Active/d",
                           "STATUS/Cleared/System Health Check Passed",
                           "ALARM/Acknowledged/c",
                           "ALARM/Acknowledged/b",
                           "ALARM/Cleared/a",
                       }));
    Click(CAlarmDlg::IDC_CLEANUP);
    EXPECT_EQ(Shown(), std::vector<std::string>{"ALARM/Active/d"});
}

TEST_F(AlarmDlgTest, QueryAllAsksThePlc) {
    Click(CAlarmDlg::IDC_QUERY_ALL);
    EXPECT_EQ(console_.calls, std::vector<std::string>{"ReportAlarms()"});
}

TEST_F(AlarmDlgTest, LinkClosedDisconnectsAndUnknownCodesAddAnEmptyAlarm) {
    Send("Link closed by the PLC: console too slow", 1, 15);
    ASSERT_TRUE(WaitFor([&] { return !sink_.received.empty(); }));
    EXPECT_EQ(sink_.received.front(), (MessageSink::Message{WM_PLC_DISCONNECT, 0, 0}));
    EXPECT_EQ(Cell(0, 4), "Link closed by the PLC: console too slow");
    Send("5,x", 1, 99);
    Send("5,x", 1, -1);
    for (int r : {0, 1}) {
        EXPECT_EQ(Cell(r, 0), "ALARM");
        EXPECT_EQ(Cell(r, 1), "Active");
        EXPECT_EQ(Cell(r, 3), "None");
        EXPECT_EQ(Cell(r, 4), "");
        EXPECT_EQ(Cell(r, 5), "N/A");
    }
}

TEST_F(AlarmDlgTest, EscapeDoesNotCloseIt) {
    window_.ShowWindow(SW_SHOW);
    ASSERT_TRUE(WaitFor([&] { return window_.isVisible(); }));
    QTest::keyClick(&window_, Qt::Key_Escape);
    QTest::keyClick(window_.List()->View(), Qt::Key_Escape);
    EXPECT_TRUE(window_.isVisible());
}

// Runs the options dialog of the window from the "Options" button: `act` is done on the open
// dialog, which then closes with `button`.
void RunOptions(CAlarmDlg& window, const std::function<void(CMonitorOptionsDlg&)>& act, int button) {
    CMonitorOptionsDlg& options = window.OptionsDialog();
    QTimer::singleShot(0, &options, [&options, act, button] {
        act(options);
        options.Item<QAbstractButton>(button)->click();
    });
    window.Item<QAbstractButton>(CAlarmDlg::IDC_OPTIONS)->click();
}

TEST_F(AlarmDlgTest, OptionsSendTheHealthCheckAgainAfterAnOddNumberOfClicks) {
    console_.connected = true;
    auto clickHealth = [](CMonitorOptionsDlg& o) {
        o.Item<QAbstractButton>(CMonitorOptionsDlg::IDC_AUTO_HEALTH_CHECK)->click();
        o.SetDlgItemText(CMonitorOptionsDlg::IDC_HEALTH_INTERVAL, QStringLiteral("30"));
    };
    RunOptions(window_, clickHealth, IDOK);
    EXPECT_EQ(console_.calls, (std::vector<std::string>{"AutoHealthCheck(1, 30)", "AutoHealthCheck(1, 30)"}));
    console_.calls.clear();
    // The mark carries over: one click more makes it even, and nothing is sent twice.
    RunOptions(window_, clickHealth, IDOK);
    EXPECT_EQ(console_.calls, std::vector<std::string>{"AutoHealthCheck(0, 0)"});
    console_.calls.clear();
    // Cancel sends nothing, whatever was clicked.
    RunOptions(window_, clickHealth, IDCANCEL);
    EXPECT_TRUE(console_.calls.empty());
    EXPECT_EQ(window_.OptionsDialog().ToggleMark(), 1);
    // With the mark odd, an OK without clicks sends the check twice, off as it now stands.
    RunOptions(
        window_, [](CMonitorOptionsDlg&) {}, IDOK);
    EXPECT_EQ(console_.calls, (std::vector<std::string>{"AutoHealthCheck(0, 0)", "AutoHealthCheck(0, 30)"}));
}

} // namespace
