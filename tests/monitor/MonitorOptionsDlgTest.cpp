// The monitoring options dialog: what it shows from the file, what OK stores and sends.

#include "monitor/MonitorOptionsDlg.h"

#include "support/RecordingConsole.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

using test_support::RecordingConsole;

namespace {

struct Opened {
    bool queryAll = false, autoHealth = false;
    QString interval;
    int maxLength = 0;
};

// Opens the dialog, notes what it shows, does `act`, then clicks `button`.
Opened RunDialog(CMonitorOptionsDlg& dialog, const std::function<void(CMonitorOptionsDlg&)>& act, int button,
                 int* result) {
    Opened seen;
    QTimer::singleShot(0, &dialog, [&] {
        seen.queryAll = dialog.IsDlgButtonChecked(CMonitorOptionsDlg::IDC_QUERY_ALL_ON_CONNECT);
        seen.autoHealth = dialog.IsDlgButtonChecked(CMonitorOptionsDlg::IDC_AUTO_HEALTH_CHECK);
        seen.interval = dialog.GetDlgItemText(CMonitorOptionsDlg::IDC_HEALTH_INTERVAL);
        seen.maxLength = dialog.Item<QLineEdit>(CMonitorOptionsDlg::IDC_HEALTH_INTERVAL)->maxLength();
        act(dialog);
        dialog.Item<QAbstractButton>(button)->click();
    });
    *result = dialog.DoModal();
    return seen;
}

void Click(CMonitorOptionsDlg& d, int id) {
    d.Item<QAbstractButton>(id)->click();
}

TEST(MonitorOptionsDlg, LayoutAndDefaults) {
    RecordingConsole console;
    CMonitorOptionsDlg dialog(console, nullptr);
    const DialogTemplate& t = dialog.Template();
    EXPECT_EQ(t.caption, QStringLiteral("System Monitoring Options"));
    EXPECT_EQ(t.size, QSize(140, 134));
    EXPECT_EQ(t.Find(CMonitorOptionsDlg::IDC_HEALTH_INTERVAL)->maxChars, 3);
    EXPECT_NE(t.Find(CMonitorOptionsDlg::IDC_HEALTH_INTERVAL)->style & ES_NUMBER, 0u);
    int result = 0;
    const Opened seen = RunDialog(
        dialog, [](CMonitorOptionsDlg&) {}, IDCANCEL, &result);
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_FALSE(seen.queryAll);
    EXPECT_FALSE(seen.autoHealth);
    EXPECT_EQ(seen.interval, QStringLiteral("10"));
    EXPECT_EQ(seen.maxLength, 3);
    EXPECT_TRUE(console.calls.empty());
}

TEST(MonitorOptionsDlg, OkStoresAndSends) {
    struct Case {
        const char* name;
        bool clickQueryAll, clickHealth;
        const char* interval;
        std::uint32_t queryAll;
        std::uint8_t autoHealth;
        std::uint32_t storedInterval;
        std::string sent;
    };
    const Case cases[] = {
        {"on with an interval", true, true, "45", 1, 1, 45, "AutoHealthCheck(1, 45)"},
        {"empty interval stored and sent as 0", false, true, "", 0, 1, 0, "AutoHealthCheck(1, 0)"},
        {"off sends off and 0 whatever the interval", true, false, "999", 1, 0, 999, "AutoHealthCheck(0, 0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingConsole console;
        console.connected = true;
        CMonitorOptionsDlg dialog(console, nullptr);
        int result = 0;
        RunDialog(
            dialog,
            [&](CMonitorOptionsDlg& d) {
                if (c.clickQueryAll)
                    Click(d, CMonitorOptionsDlg::IDC_QUERY_ALL_ON_CONNECT);
                if (c.clickHealth)
                    Click(d, CMonitorOptionsDlg::IDC_AUTO_HEALTH_CHECK);
                d.SetDlgItemText(CMonitorOptionsDlg::IDC_HEALTH_INTERVAL, QString::fromLatin1(c.interval));
            },
            IDOK, &result);
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(console.calls, std::vector<std::string>{c.sent});
        // Packed fields: read by value.
        const VedAruConfig disk = console.Files().OnDisk();
        const std::uint32_t queryAll = disk.queryAllOnConnect;
        const std::uint8_t autoHealth = disk.autoHealthCheck;
        const std::uint32_t interval = disk.healthCheckInterval;
        EXPECT_EQ(queryAll, c.queryAll);
        EXPECT_EQ(autoHealth, c.autoHealth);
        EXPECT_EQ(interval, c.storedInterval);
        // The record in memory, which the console's connect reads, holds them too.
        const std::uint32_t inMemory = console.Settings().Record().healthCheckInterval;
        EXPECT_EQ(inMemory, c.storedInterval);
        EXPECT_EQ(dialog.ToggleMark(), c.clickHealth ? 1 : 0);
    }
}

TEST(MonitorOptionsDlg, EachOpeningShowsTheFileAndCancelKeepsNothing) {
    RecordingConsole console;
    CMonitorOptionsDlg dialog(console, nullptr);
    // Another window saves the settings file with its own values.
    {
        CConfigFile other(console.Folder());
        other.Load();
        other.Record().queryAllOnConnect = 1;
        other.Record().autoHealthCheck = 1;
        other.Record().healthCheckInterval = 77;
        ASSERT_TRUE(other.Save());
    }
    int result = 0;
    Opened seen = RunDialog(
        dialog,
        [](CMonitorOptionsDlg& d) {
            Click(d, CMonitorOptionsDlg::IDC_QUERY_ALL_ON_CONNECT);
            d.SetDlgItemText(CMonitorOptionsDlg::IDC_HEALTH_INTERVAL, QStringLiteral("5"));
        },
        IDCANCEL, &result);
    EXPECT_TRUE(seen.queryAll);
    EXPECT_TRUE(seen.autoHealth);
    EXPECT_EQ(seen.interval, QStringLiteral("77"));
    seen = RunDialog(
        dialog, [](CMonitorOptionsDlg&) {}, IDCANCEL, &result);
    EXPECT_TRUE(seen.queryAll); // the cancelled change is gone
    EXPECT_EQ(seen.interval, QStringLiteral("77"));
    const std::uint32_t onDisk = console.Files().OnDisk().healthCheckInterval;
    EXPECT_EQ(onDisk, 77u);
    EXPECT_TRUE(console.calls.empty());
}

TEST(MonitorOptionsDlg, EachBoxShowsItsOwnSetting) {
    for (const auto& [queryAll, autoHealth] :
         {std::pair{1u, 0}, std::pair{0u, 1}, std::pair{0u, 0}, std::pair{1u, 1}}) {
        SCOPED_TRACE(testing::Message() << queryAll << " " << autoHealth);
        RecordingConsole console;
        CMonitorOptionsDlg dialog(console, nullptr);
        {
            CConfigFile other(console.Folder());
            other.Load();
            other.Record().queryAllOnConnect = queryAll;
            other.Record().autoHealthCheck = static_cast<std::uint8_t>(autoHealth);
            ASSERT_TRUE(other.Save());
        }
        int result = 0;
        const Opened seen = RunDialog(
            dialog, [](CMonitorOptionsDlg&) {}, IDCANCEL, &result);
        EXPECT_EQ(seen.queryAll, queryAll == 1);
        EXPECT_EQ(seen.autoHealth, autoHealth == 1);
        // A click on each box turns its own setting over, on as well as off.
        RunDialog(
            dialog,
            [](CMonitorOptionsDlg& d) {
                Click(d, CMonitorOptionsDlg::IDC_QUERY_ALL_ON_CONNECT);
                Click(d, CMonitorOptionsDlg::IDC_AUTO_HEALTH_CHECK);
            },
            IDOK, &result);
        const VedAruConfig disk = console.Files().OnDisk();
        const std::uint32_t storedQueryAll = disk.queryAllOnConnect;
        const std::uint8_t storedAutoHealth = disk.autoHealthCheck;
        EXPECT_EQ(storedQueryAll, 1u - queryAll);
        EXPECT_EQ(storedAutoHealth, 1 - autoHealth);
    }
}

TEST(MonitorOptionsDlg, OkWhileDisconnectedSavesAndSendsNothing) {
    RecordingConsole console; // not connected: the forward sends nothing and says so
    CMonitorOptionsDlg dialog(console, nullptr);
    int result = 0;
    RunDialog(
        dialog, [](CMonitorOptionsDlg& d) { Click(d, CMonitorOptionsDlg::IDC_AUTO_HEALTH_CHECK); }, IDOK,
        &result);
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(console.Files().OnDisk().autoHealthCheck, 1);
    // The request went only to the guarded forward, which drops it while disconnected.
    EXPECT_EQ(console.calls, std::vector<std::string>{"AutoHealthCheck(1, 10)"});
}

} // namespace

TEST(MonitorOptionsDlg, ValuesItsBoxesCannotTakeShowAsTheDefaults) {
    RecordingConsole console;
    CMonitorOptionsDlg dialog(console, nullptr);
    {
        CConfigFile damaged(console.Folder());
        damaged.Load();
        damaged.Record().queryAllOnConnect = 9;
        damaged.Record().autoHealthCheck = 0xC3;
        damaged.Record().healthCheckInterval = 123456; // more than its three digits
        ASSERT_TRUE(damaged.Save());
    }
    int result = 0;
    const Opened seen = RunDialog(
        dialog, [](CMonitorOptionsDlg&) {}, IDCANCEL, &result);
    EXPECT_FALSE(seen.queryAll);
    EXPECT_FALSE(seen.autoHealth);
    EXPECT_EQ(seen.interval, QStringLiteral("10"));
}

TEST(MonitorOptionsDlg, OpeningTakesOnlyItsThreeSettingsFromTheFileAndOkKeepsWhatOtherWindowsChanged) {
    RecordingConsole console;
    console.connected = true;
    CMonitorOptionsDlg dialog(console, nullptr);
    console.Settings().Load();
    // Another run of the file: its health check settings; the position list has since changed
    // its format in memory, not yet saved.
    {
        CConfigFile other(console.Folder());
        other.Load();
        other.Record().autoHealthCheck = 1;
        other.Record().healthCheckInterval = 77;
        ASSERT_TRUE(other.Save());
    }
    console.Settings().Record().positionFormat = 2;
    int result = 0;
    const Opened seen = RunDialog(
        dialog, [](CMonitorOptionsDlg&) {}, IDOK, &result);
    EXPECT_TRUE(seen.autoHealth);
    EXPECT_EQ(seen.interval, QStringLiteral("77"));
    const VedAruConfig disk = console.Files().OnDisk();
    const std::uint32_t format = disk.positionFormat;
    const std::uint32_t interval = disk.healthCheckInterval;
    const std::uint8_t autoHealth = disk.autoHealthCheck;
    EXPECT_EQ(format, 2u);
    EXPECT_EQ(interval, 77u);
    EXPECT_EQ(autoHealth, 1);
    const std::uint32_t formatInMemory = console.Settings().Record().positionFormat;
    const std::uint32_t intervalInMemory = console.Settings().Record().healthCheckInterval;
    EXPECT_EQ(formatInMemory, 2u);
    EXPECT_EQ(intervalInMemory, 77u);
    EXPECT_EQ(console.calls, std::vector<std::string>{"AutoHealthCheck(1, 77)"});
}

TEST(MonitorOptionsDlg, AStoredIntervalOfZeroShowsAndIsSentAsZero) {
    RecordingConsole console;
    console.connected = true;
    CMonitorOptionsDlg dialog(console, nullptr);
    {
        CConfigFile other(console.Folder());
        other.Load();
        other.Record().autoHealthCheck = 1;
        other.Record().healthCheckInterval = 0; // what OK stores for an empty box
        ASSERT_TRUE(other.Save());
    }
    int result = 0;
    const Opened seen = RunDialog(
        dialog, [](CMonitorOptionsDlg&) {}, IDOK, &result);
    EXPECT_EQ(seen.interval, QStringLiteral("0"));
    EXPECT_EQ(console.calls, std::vector<std::string>{"AutoHealthCheck(1, 0)"});
}

TEST(MonitorOptionsDlg, EveryControlInItsPlace) {
    // Caption and rectangle in dialog units, as the dialog is laid out.
    const struct {
        const char* caption;
        QRect rect;
    } expected[] = {
        {"Query All Messages On Connect", {12, 18, 118, 10}},
        {"Perform Auto Health Check", {12, 39, 112, 10}},
        {"Auto Health Check Interval", {7, 57, 126, 38}},
        {"", {34, 72, 30, 14}},
        {"Seconds", {65, 74, 29, 8}},
        {"OK", {19, 104, 50, 14}},
        {"Cancel", {70, 104, 50, 14}},
    };
    const DialogTemplate t = CMonitorOptionsDlg::DialogTemplateOf();
    ASSERT_EQ(t.controls.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(t.controls[i].caption, QString::fromLatin1(expected[i].caption)) << i;
        EXPECT_EQ(t.controls[i].rect, expected[i].rect) << expected[i].caption;
    }
}

TEST(MonitorOptionsDlg, ASecondClickOnEachBoxGivesItsFirstStateBack) {
    RecordingConsole console;
    console.connected = true;
    CMonitorOptionsDlg dialog(console, nullptr);
    int result = 0;
    RunDialog(
        dialog,
        [](CMonitorOptionsDlg& d) {
            for (int twice = 0; twice < 2; ++twice) {
                Click(d, CMonitorOptionsDlg::IDC_QUERY_ALL_ON_CONNECT);
                Click(d, CMonitorOptionsDlg::IDC_AUTO_HEALTH_CHECK);
            }
        },
        IDOK, &result);
    const VedAruConfig disk = console.Files().OnDisk();
    const std::uint32_t queryAll = disk.queryAllOnConnect;
    const std::uint8_t autoHealth = disk.autoHealthCheck;
    EXPECT_EQ(queryAll, 0u);
    EXPECT_EQ(autoHealth, 0);
    EXPECT_EQ(dialog.ToggleMark(), 0);
    EXPECT_EQ(console.calls, std::vector<std::string>{"AutoHealthCheck(0, 0)"});
}
