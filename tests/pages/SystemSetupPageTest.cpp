#include "link/SystemSetupPage.h"

#include "controls/LampStatic.h"
#include "platform/DialogUnits.h"
#include "platform/IpAddressCtrl.h"
#include "platform/testing/TestDoubles.h"
#include "resources/WindowMessages.h"
#include "support/EventLoop.h"
#include "support/RecordingConsole.h"
#include "support/ReferenceImage.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

namespace {

using test_support::Call;
using test_support::RecordingConsole;
using test_support::WaitFor;
using Page = CSystemSetupPage;
using Calls = std::vector<std::string>;

// Compared word for word with the text shown. Yes means the opposite in the two questions: here it
// turns time sync off and gives up the connection attempt, in the next one it lets time sync go
// on.
const QString kConnectQuestion = QStringLiteral(
    "Enabling Time-Sync while PLC and Ostra run on same machine could lead to corrupt system time.  "
    "Disable Time Sync?");
const QString kTimeSyncQuestion = QStringLiteral("Enabling Time-Sync while PLC and Ostra run on same machine "
                                                 "could lead to corrupt system time.  Continue?");

// A field of the packed settings record by value: a reference to it may be misaligned.
template <class T> T Value(T field) {
    // The EXPECT macros bind their operands by reference, so fields of VedAruConfig pass through
    // here to become ordinary copies first.
    return field;
}

// Used in two directions: a test queues answers here before a click and reads the texts and types
// of the boxes afterwards.
CDialogScript& Script() {
    return platform::testing::DialogScript();
}

// Googletest builds a new fixture for each test, so console, host and page are never carried over
// from one to the next.
class SystemSetupPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        host_ = std::make_unique<QWidget>();
        host_->resize(600, 400);
        // A child of a hidden window counts as invisible, so without this the check that the
        // default button is hidden would pass for any control.
        host_->show();
    }

    // The settings file as the page finds it: the defaults, changed by edit.
    void WriteSettings(const std::function<void(VedAruConfig&)>& edit = {}) {
        // Afterwards the record in memory and the file agree. Tests that need them to differ
        // change the record later, without saving.
        CConfigFile& settings = console_.Settings();
        settings.SetDefaults();
        if (edit)
            edit(settings.Record());
        // A failed ASSERT leaves only this helper; the calling test carries on with the failure
        // noted. The same goes for CreatePage and ConnectFirst.
        ASSERT_TRUE(settings.Save());
    }

    void CreatePage() {
        page_ = std::make_unique<Page>(console_, host_.get());
        ASSERT_TRUE(page_->Create());
        page_->ShowWindow(SW_SHOW);
    }

    // What the settings file holds now, read by a settings object of its own.
    VedAruConfig FileRecord() const {
        // Unsaved changes in console_.Settings() do not show up here, since this object knows only
        // the folder and loads from disk.
        CConfigFile file(console_.Folder());
        EXPECT_TRUE(file.Load());
        return file.Record();
    }

    template <class T = QWidget> T* Control(int id) const {
        T* control = page_->Item<T>(id);
        // Names the id in the failure but does not stop the test; the null pointer is still
        // returned, so callers need an id that exists.
        EXPECT_NE(control, nullptr) << "control " << id;
        return control;
    }
    void Click(int id) {
        QWidget* control = Control(id);
        // Sends mouse events instead of calling a handler, so the wiring between control and page
        // is tested as well.
        QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
    }
    void SetText(int id, const QString& text) { Control<QLineEdit>(id)->setText(text); }
    QString Text(int id) const { return Control<QLineEdit>(id)->text(); }
    bool Checked(int id) const { return Control<QAbstractButton>(id)->isChecked(); }
    void SetAddress(int a, int b, int c, int d) {
        Control<CIpAddressCtrl>(Page::IDC_PLC_ADDRESS)->SetAddress(a, b, c, d);
    }
    CLampStatic* Lamp() const { return page_->LinkLamp(); }

    // Connects through the button with the page as it stands, then forgets the calls.
    void ConnectFirst() {
        // Needs settings under which Connect asks nothing, or a queued answer. With the defaults
        // no question comes up, as time sync is off.
        Click(Page::IDC_CONNECT);
        ASSERT_TRUE(console_.connected);
        // Lets the expected list of a test begin with its own action instead of the connection.
        console_.calls.clear();
    }

    // Members are destroyed in reverse order, so page_ goes first and still has its host and
    // console while its destructor saves the settings.
    RecordingConsole console_;
    std::unique_ptr<QWidget> host_;
    std::unique_ptr<Page> page_;
};

TEST_F(SystemSetupPageTest, StartsFromTheSettingsFileWithoutSwitchingTimeSyncOn) {
    WriteSettings([](VedAruConfig& r) {
        r.plcAddress = 0x0A000102;
        r.plcPort = 47801;
        r.timeSync = 1;
        r.autoSyncOnConnect = 1;
        r.reportRefreshOn = 1;
        r.reportRefreshSeconds = 30;
        r.maxFileSizeMB = 150;
        r.loggingOverlap = 50;
    });
    // The page reads the file, not what the record in memory holds by now.
    console_.Settings().Record().plcPort = 1;
    // Like the port above, this changes only memory. The folder expected below is the default that
    // WriteSettings saved.
    console_.Settings().SetRecordFolder("E:\\Elsewhere");
    CreatePage();

    std::uint32_t address = 0;
    // The return value is the number of octets filled in; the address itself comes back through
    // the argument.
    EXPECT_EQ(Control<CIpAddressCtrl>(Page::IDC_PLC_ADDRESS)->GetAddress(address), 4);
    EXPECT_EQ(address, 0x0A000102u);
    EXPECT_EQ(Text(Page::IDC_PLC_PORT), "47801");
    EXPECT_EQ(Text(Page::IDC_REFRESH_SECONDS), "30");
    EXPECT_EQ(Text(Page::IDC_MAX_FILE_SIZE), "150");
    EXPECT_EQ(Text(Page::IDC_LOGGING_OVERLAP), "50");
    EXPECT_EQ(Text(Page::IDC_RECORD_FOLDER), "C:\\DatastoreVesk");
    EXPECT_TRUE(Checked(Page::IDC_TIME_SYNC));
    EXPECT_TRUE(Checked(Page::IDC_AUTO_SYNC));
    EXPECT_TRUE(Checked(Page::IDC_REPORT_REFRESH));
    // The seconds are fixed while the refresh runs.
    EXPECT_FALSE(Control(Page::IDC_REFRESH_SECONDS)->isEnabled());
    // Three digits limit the entry to 999 seconds.
    EXPECT_EQ(Control<QLineEdit>(Page::IDC_REFRESH_SECONDS)->maxLength(), 3);
    EXPECT_EQ(Lamp()->ColourRow(), CLampStatic::RED);
    EXPECT_EQ(Lamp()->Column(), CLampStatic::LIT);
    // Time sync and report refresh are both ticked from the file, yet showing that state must not
    // send what a click on the boxes would.
    EXPECT_TRUE(console_.calls.empty());
}

TEST_F(SystemSetupPageTest, BoxesArePlainCheckBoxesAndTheDefaultButtonIsHiddenAndDisabled) {
    WriteSettings();
    CreatePage();
    for (int id : {Page::IDC_TIME_SYNC, Page::IDC_AUTO_SYNC, Page::IDC_REPORT_REFRESH})
        EXPECT_NE(page_->Item<QCheckBox>(id), nullptr) << id;
    QWidget* ok = Control(IDOK);
    // Checked separately, since a hidden button may still be enabled and a disabled one still
    // visible.
    EXPECT_FALSE(ok->isVisible());
    EXPECT_FALSE(ok->isEnabled());
}

TEST_F(SystemSetupPageTest, ConnectReadsTheFieldsLightsTheLampAndSaves) {
    WriteSettings([](VedAruConfig& r) {
        r.reportRefreshOn = 1;
        // Above the ten-second minimum, so it reaches the console unchanged.
        r.reportRefreshSeconds = 25;
    });
    CreatePage();
    SetAddress(10, 0, 0, 5);
    SetText(Page::IDC_PLC_PORT, "08080"); // decimal, a leading zero is no octal mark
    Click(Page::IDC_CONNECT);

    // The whole list is compared: the refresh follows the connection, and no SetTimeSync is sent.
    EXPECT_EQ(console_.calls,
              (Calls{Call("ConnectToPlc", "10.0.0.5", 8080), Call("SetReportRefresh", 1, 25)}));
    EXPECT_EQ(Lamp()->ColourRow(), CLampStatic::GREEN);
    EXPECT_EQ(Lamp()->Column(), CLampStatic::LIT);
    // The page is still open here, so it is the successful Connect that saved, not the end of the
    // page.
    const VedAruConfig saved = FileRecord();
    EXPECT_EQ(Value(saved.plcAddress), 0x0A000005u);
    EXPECT_EQ(Value(saved.plcPort), 8080u);
    EXPECT_TRUE(Script().MessageTexts().isEmpty());
}

TEST_F(SystemSetupPageTest, AFailedConnectOnlyFlashesTheLamp) {
    WriteSettings();
    CreatePage();
    console_.connectResult = false;
    SetText(Page::IDC_PLC_PORT, "5000");
    Click(Page::IDC_CONNECT);

    // Only the port was typed; the address is the default from the file. No SetReportRefresh
    // follows a failed attempt.
    EXPECT_EQ(console_.calls, (Calls{Call("ConnectToPlc", "127.0.0.1", 5000)}));
    EXPECT_TRUE(Lamp()->IsFlashRunning());
    EXPECT_EQ(Lamp()->ColourRow(), CLampStatic::RED);
    EXPECT_TRUE(Script().MessageTexts().isEmpty());
    EXPECT_EQ(Value(FileRecord().plcPort), kDefaultPlcPort); // nothing saved
}

// One stored address and time sync state, with what Connect should make of them. asked and
// connects are separate because answering No asks and still connects.
struct ConnectQuestionCase {
    const char* name;
    std::uint32_t address;
    bool timeSync;
    int answer; // 0: nothing queued
    bool asked;
    bool connects;
};
// Googletest finds this through the namespace of the argument, so it must stay in the same
// namespace as the struct. Without it a failing case would be printed as raw bytes.
void PrintTo(const ConnectQuestionCase& c, std::ostream* os) {
    *os << c.name;
}

class ConnectQuestionTest : public SystemSetupPageTest,
                            public ::testing::WithParamInterface<ConnectQuestionCase> {};

TEST_P(ConnectQuestionTest, AsksOnlyForTheLocalPlcWithTimeSyncOn) {
    const ConnectQuestionCase& c = GetParam();
    WriteSettings([&](VedAruConfig& r) {
        r.plcAddress = c.address;
        r.timeSync = c.timeSync ? 1 : 0;
    });
    CreatePage();
    if (c.answer != 0)
        Script().QueueMessageBoxAnswer(c.answer);
    Click(Page::IDC_CONNECT);

    EXPECT_EQ(Script().MessageTexts(), c.asked ? QStringList{kConnectQuestion} : QStringList{});
    // Entry 0 of Calls() exists only if a box was shown, so it is read only in that case.
    if (c.asked) {
        // The mask drops the icon and default-button bits and leaves the set of buttons.
        EXPECT_EQ(Script().Calls()[0].type & MB_TYPEMASK, MB_YESNO);
    }
    EXPECT_EQ(console_.connected, c.connects);
    if (c.connects) {
        // Connecting after No keeps time sync as it was: the box stays ticked and nothing is
        // switched off.
        EXPECT_EQ(Checked(Page::IDC_TIME_SYNC), c.timeSync);
        EXPECT_FALSE(console_.Called(Call("SetTimeSync", false)));
    } else {
        // Yes: time sync off, box cleared, no connection attempt.
        EXPECT_EQ(console_.calls, (Calls{Call("SetTimeSync", false)}));
        EXPECT_FALSE(Checked(Page::IDC_TIME_SYNC));
        EXPECT_EQ(Lamp()->ColourRow(), CLampStatic::RED);
        // Once off, the next Connect asks nothing.
        Click(Page::IDC_CONNECT);
        EXPECT_TRUE(console_.connected);
        // Still the one question from the first click.
        EXPECT_EQ(Script().MessageTexts().size(), 1);
        // The second Connect succeeded and therefore saved, replacing the 1 that WriteSettings had
        // put in the file.
        EXPECT_EQ(Value(FileRecord().timeSync), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectQuestionTest,
    ::testing::Values(ConnectQuestionCase{"LocalYes", 0x7F000001, true, IDYES, true, false},
                      ConnectQuestionCase{"LocalNo", 0x7F000001, true, IDNO, true, true},
                      ConnectQuestionCase{"LocalWithoutTimeSync", 0x7F000001, false, 0, false, true},
                      ConnectQuestionCase{"RemoteWithTimeSync", 0x7F000002, true, 0, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// switchedOn stands for two results of the click: the box stays ticked and SetTimeSync(1) is sent.
// When it is false, neither may happen.
struct TimeSyncCase {
    const char* name;
    std::uint32_t address;
    bool connected;
    int answer; // 0: nothing queued
    bool asked;
    bool switchedOn;
};
void PrintTo(const TimeSyncCase& c, std::ostream* os) {
    *os << c.name;
}

class TimeSyncBoxTest : public SystemSetupPageTest, public ::testing::WithParamInterface<TimeSyncCase> {};

TEST_P(TimeSyncBoxTest, SwitchingOnAsksOnlyWhileConnectedToTheLocalPlc) {
    const TimeSyncCase& c = GetParam();
    // Time sync is off in the defaults, so ConnectFirst raises no question of its own and the
    // first click on the box switches it on.
    WriteSettings([&](VedAruConfig& r) { r.plcAddress = c.address; });
    CreatePage();
    if (c.connected)
        ConnectFirst();
    if (c.answer != 0)
        Script().QueueMessageBoxAnswer(c.answer);
    Click(Page::IDC_TIME_SYNC);

    // Also proves that ConnectFirst asked nothing, as the texts cover the whole test.
    EXPECT_EQ(Script().MessageTexts(), c.asked ? QStringList{kTimeSyncQuestion} : QStringList{});
    EXPECT_EQ(Checked(Page::IDC_TIME_SYNC), c.switchedOn);
    EXPECT_EQ(console_.calls, c.switchedOn ? Calls{Call("SetTimeSync", true)} : Calls{});

    // Switching off never asks.
    if (c.switchedOn) {
        console_.calls.clear();
        Click(Page::IDC_TIME_SYNC);
        EXPECT_EQ(console_.calls, (Calls{Call("SetTimeSync", false)}));
        // The count includes the first click, so it stays at 1 if that one asked and at 0 if not.
        EXPECT_EQ(Script().MessageTexts().size(), c.asked ? 1 : 0);
    }
}

// 0xC0A80001 is 192.168.0.1. The disconnected local row expects no question here; for that
// combination the question comes at Connect, as ConnectQuestionTest checks.
INSTANTIATE_TEST_SUITE_P(
    Cases, TimeSyncBoxTest,
    ::testing::Values(TimeSyncCase{"DisconnectedLocal", 0x7F000001, false, 0, false, true},
                      TimeSyncCase{"ConnectedLocalNo", 0x7F000001, true, IDNO, true, false},
                      TimeSyncCase{"ConnectedLocalYes", 0x7F000001, true, IDYES, true, true},
                      TimeSyncCase{"ConnectedRemote", 0xC0A80001, true, 0, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SystemSetupPageTest, AutoSyncChangesTheRecordAtOnceButNotTheFile) {
    WriteSettings();
    CreatePage();
    Click(Page::IDC_AUTO_SYNC);
    EXPECT_EQ(Value(console_.Settings().Record().autoSyncOnConnect), 1u);
    // Read from disk, where the 0 from WriteSettings remains until something saves.
    EXPECT_EQ(Value(FileRecord().autoSyncOnConnect), 0u);
    Click(Page::IDC_AUTO_SYNC);
    EXPECT_EQ(Value(console_.Settings().Record().autoSyncOnConnect), 0u);
    // Unlike the time sync box, this one sends nothing to the console in either direction.
    EXPECT_TRUE(console_.calls.empty());
}

// shown is the text left in the field, seconds the number sent. Both are checked, so the display
// cannot drift from the value in use.
struct RefreshCase {
    const char* typed;
    const char* shown;
    unsigned seconds;
};
void PrintTo(const RefreshCase& c, std::ostream* os) {
    *os << '"' << c.typed << '"';
}

class RefreshBoxTest : public SystemSetupPageTest, public ::testing::WithParamInterface<RefreshCase> {};

TEST_P(RefreshBoxTest, SwitchingOnTakesAtLeastTenSeconds) {
    const RefreshCase& c = GetParam();
    WriteSettings();
    CreatePage();
    ASSERT_TRUE(Control(Page::IDC_REFRESH_SECONDS)->isEnabled());
    SetText(Page::IDC_REFRESH_SECONDS, c.typed);
    Click(Page::IDC_REPORT_REFRESH);

    // With "5" typed, the field itself is rewritten to "10" and 10 is sent. An empty field is
    // treated as too small in the same way.
    EXPECT_EQ(Text(Page::IDC_REFRESH_SECONDS), c.shown);
    EXPECT_FALSE(Control(Page::IDC_REFRESH_SECONDS)->isEnabled());
    EXPECT_EQ(console_.calls, (Calls{Call("SetReportRefresh", 1, c.seconds)}));

    console_.calls.clear();
    Click(Page::IDC_REPORT_REFRESH);
    EXPECT_TRUE(Control(Page::IDC_REFRESH_SECONDS)->isEnabled());
    // Switching off still passes the seconds along, with 0 as the first argument.
    EXPECT_EQ(console_.calls, (Calls{Call("SetReportRefresh", 0, c.seconds)}));
}

// There is no name generator, because an empty typed text could not serve as a test name; the rows
// are numbered instead. The quotes from PrintTo keep the empty one recognisable.
INSTANTIATE_TEST_SUITE_P(Cases, RefreshBoxTest,
                         ::testing::Values(RefreshCase{"5", "10", 10}, RefreshCase{"", "10", 10},
                                           RefreshCase{"10", "10", 10}, RefreshCase{"45", "45", 45}));

// messages and calls are complete lists: a rejected update has one message and no calls, an
// accepted one no message and both calls.
struct UpdateCase {
    const char* name;
    const char* folder;
    const char* size;
    const char* overlap;
    QStringList messages;
    Calls calls;
};
void PrintTo(const UpdateCase& c, std::ostream* os) {
    *os << c.name;
}

class UpdateLoggingTest : public SystemSetupPageTest, public ::testing::WithParamInterface<UpdateCase> {};

TEST_P(UpdateLoggingTest, ChecksFolderThenSizeThenSetsUpLogging) {
    const UpdateCase& c = GetParam();
    WriteSettings();
    CreatePage();
    SetText(Page::IDC_RECORD_FOLDER, c.folder);
    SetText(Page::IDC_MAX_FILE_SIZE, c.size);
    SetText(Page::IDC_LOGGING_OVERLAP, c.overlap);
    Click(Page::IDC_UPDATE_LOGGING);

    EXPECT_EQ(Script().MessageTexts(), c.messages);
    // After a message the list must be empty, so a refused size does not let the folder through on
    // its own.
    EXPECT_EQ(console_.calls, c.calls);
    // The values wait for the next save.
    EXPECT_EQ(Value(FileRecord().maxFileSizeMB), 200u);
}

// The first row breaks both rules and expects only the folder message, which fixes the order of
// the checks. An empty number reads as 0: refused as a size, but accepted as an overlap, hence
// LoggingSetup(300, 0) in the last row.
INSTANTIATE_TEST_SUITE_P(
    Cases, UpdateLoggingTest,
    ::testing::Values(
        UpdateCase{"EmptyFolderAndZeroSize", "", "0", "100", {"Can't have empty storage Directory"}, {}},
        UpdateCase{"EmptyFolder", "", "300", "100", {"Can't have empty storage Directory"}, {}},
        UpdateCase{"ZeroSize", "D:\\Log", "0", "100", {"Can't have Zero length file"}, {}},
        UpdateCase{"EmptySize", "D:\\Log", "", "100", {"Can't have Zero length file"}, {}},
        UpdateCase{
            "Valid", "D:\\Log", "300", "", {}, {Call("LoggingSetup", 300, 0), Call("SetPath", "D:\\Log")}}),
    [](const auto& info) { return std::string(info.param.name); });

// requests is what the click sends at once. Yes gives Shutdown(1) and No gives Shutdown(0), so No
// still sends a shutdown request; only Cancel calls it off.
struct ShutdownCase {
    const char* name;
    int answer;
    Calls requests;
};
void PrintTo(const ShutdownCase& c, std::ostream* os) {
    *os << c.name;
}

class ShutdownTest : public SystemSetupPageTest, public ::testing::WithParamInterface<ShutdownCase> {};

TEST_P(ShutdownTest, AsksThenDisconnectsAfterTheWait) {
    const ShutdownCase& c = GetParam();
    WriteSettings();
    CreatePage();
    ConnectFirst();
    Script().QueueMessageBoxAnswer(c.answer);
    QElapsedTimer clock;
    // Started before the click, so the measured time includes the page's whole wait and cannot
    // come out shorter than it.
    clock.start();
    Click(Page::IDC_SHUTDOWN);

    EXPECT_EQ(Script().MessageTexts(), QStringList{"    Shutdown the Operating System?"});
    EXPECT_EQ(Script().Calls()[0].type & MB_TYPEMASK, MB_YESNOCANCEL);
    EXPECT_EQ(console_.calls, c.requests); // no disconnect yet
    if (c.answer == IDCANCEL) {
        // Twice the page's wait, long enough for a disconnect scheduled despite Cancel to show up.
        test_support::ProcessEventsFor(2 * Page::kShutdownWaitMs);
        EXPECT_EQ(console_.calls, Calls{});
        EXPECT_TRUE(console_.connected);
        return;
    }
    const std::string disconnect = Call("DisconnectFromPlc");
    ASSERT_TRUE(WaitFor([&] { return console_.Called(disconnect); }));
    // Coarse timers may fire up to 5 % early.
    EXPECT_GE(clock.elapsed(), 190);
    // The request followed by exactly one disconnect; Called alone would not notice a second one
    // or a wrong order.
    Calls expected = c.requests;
    expected.push_back(disconnect);
    EXPECT_EQ(console_.calls, expected);
    EXPECT_EQ(Lamp()->ColourRow(), CLampStatic::RED);
    EXPECT_EQ(Lamp()->Column(), CLampStatic::LIT);
}

INSTANTIATE_TEST_SUITE_P(Cases, ShutdownTest,
                         ::testing::Values(ShutdownCase{"Yes", IDYES, {Call("Shutdown", 1)}},
                                           ShutdownCase{"No", IDNO, {Call("Shutdown", 0)}},
                                           ShutdownCase{"Cancel", IDCANCEL, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SystemSetupPageTest, DisconnectTurnsTheLampRedOnlyWhenItSucceeds) {
    WriteSettings();
    CreatePage();
    ConnectFirst();

    // The connection stays up when the console refuses, so the lamp has to stay green.
    console_.disconnectResult = false;
    Click(Page::IDC_DISCONNECT);
    EXPECT_EQ(console_.calls, (Calls{Call("DisconnectFromPlc")}));
    EXPECT_EQ(Lamp()->ColourRow(), CLampStatic::GREEN);

    console_.disconnectResult = true;
    Click(Page::IDC_DISCONNECT);
    EXPECT_FALSE(console_.connected);
    EXPECT_EQ(Lamp()->ColourRow(), CLampStatic::RED);
    EXPECT_EQ(Lamp()->Column(), CLampStatic::LIT);
}

TEST_F(SystemSetupPageTest, PostedDisconnectActsAsTheButton) {
    WriteSettings();
    CreatePage();
    ConnectFirst();
    // Makes sure that red at the end is a change and not the colour the page started with.
    ASSERT_EQ(Lamp()->ColourRow(), CLampStatic::GREEN);

    ASSERT_TRUE(PostMessage(page_.get(), WM_PLC_DISCONNECT));
    // A posted message is handled only once the event loop runs, hence the wait. The handler
    // finishes within one round of events, so the lamp can be checked right after.
    ASSERT_TRUE(WaitFor([&] { return !console_.connected; }));
    EXPECT_EQ(console_.calls, (Calls{Call("DisconnectFromPlc")}));
    EXPECT_EQ(Lamp()->ColourRow(), CLampStatic::RED);
    EXPECT_EQ(Lamp()->Column(), CLampStatic::LIT);
}

TEST_F(SystemSetupPageTest, LoggingNoticesLockAndUnlockTheRecordFolder) {
    WriteSettings();
    CreatePage();
    QWidget* folder = Control(Page::IDC_RECORD_FOLDER);
    ASSERT_TRUE(PostMessage(page_.get(), WM_PLC_LOGGING_ON));
    // The field starts enabled, so the locked state must be seen first; otherwise the second wait
    // would hold at once and prove nothing.
    EXPECT_TRUE(WaitFor([&] { return !folder->isEnabled(); }));
    ASSERT_TRUE(PostMessage(page_.get(), WM_PLC_LOGGING_OFF));
    EXPECT_TRUE(WaitFor([&] { return folder->isEnabled(); }));
}

// typed is text as entered, stored the bytes expected in the record, so the two may differ in
// length.
struct FolderCutCase {
    const char* name;
    QString typed;
    std::string stored;
};
void PrintTo(const FolderCutCase& c, std::ostream* os) {
    *os << c.name;
}

class SaveTest : public SystemSetupPageTest, public ::testing::WithParamInterface<FolderCutCase> {};

TEST_P(SaveTest, EndingThePageStoresItsFieldsOnce) {
    const FolderCutCase& c = GetParam();
    // The test sets no control for consoleLeft, so it serves as a marker: 11 must survive the
    // page's save, and a later value in memory shows whether a second save took place.
    WriteSettings([](VedAruConfig& r) { r.consoleLeft = 11; });
    CreatePage();
    SetAddress(192, 168, 1, 20);
    SetText(Page::IDC_PLC_PORT, "47810");
    SetText(Page::IDC_REFRESH_SECONDS, "5");
    Click(Page::IDC_REPORT_REFRESH); // seconds become 10
    Click(Page::IDC_TIME_SYNC);
    Click(Page::IDC_AUTO_SYNC);
    SetText(Page::IDC_MAX_FILE_SIZE, "512");
    SetText(Page::IDC_LOGGING_OVERLAP, "64");
    SetText(Page::IDC_RECORD_FOLDER, c.typed);

    // Saves while the page object still exists, so the file can be checked before the object is
    // deleted.
    page_->DestroyWindow();
    VedAruConfig saved = FileRecord();
    EXPECT_EQ(Value(saved.plcAddress), 0xC0A80114u); // first octet in the most significant byte
    EXPECT_EQ(Value(saved.plcPort), 47810u);
    EXPECT_EQ(Value(saved.timeSync), 1u);
    EXPECT_EQ(Value(saved.autoSyncOnConnect), 1u);
    EXPECT_EQ(Value(saved.reportRefreshOn), 1u);
    EXPECT_EQ(Value(saved.reportRefreshSeconds), 10u);
    EXPECT_EQ(Value(saved.maxFileSizeMB), 512u);
    EXPECT_EQ(Value(saved.loggingOverlap), 64u);
    EXPECT_EQ(std::string(saved.recordFolder), c.stored);
    EXPECT_EQ(Value(saved.consoleLeft), 11);

    // Deleting the page after DestroyWindow saves nothing more: what others put into the record
    // since stays out of the file.
    console_.Settings().Record().consoleLeft = 99;
    // A second save here would carry the 99 into the file.
    page_.reset();
    EXPECT_EQ(Value(FileRecord().consoleLeft), 11);
}

// The limit is 259 bytes, not characters. 300 letters are cut to 259; 258 letters plus U+00E9,
// which takes two bytes in UTF-8, would need 260, so 258 remain.
INSTANTIATE_TEST_SUITE_P(Cases, SaveTest,
                         ::testing::Values(FolderCutCase{"Short", "D:\\Survey\\Line 7", "D:\\Survey\\Line 7"},
                                           FolderCutCase{"Long", QString(300, u'a'), std::string(259, 'a')},
                                           // A two-byte character that would not fit is left out whole.
                                           FolderCutCase{"LongWithWideLast",
                                                         QString(258, u'b') + QChar(0x00E9),
                                                         std::string(258, 'b')}),
                         [](const auto& info) { return std::string(info.param.name); });

// No DestroyWindow comes first here, so deleting the object must save by itself. Together with
// SaveTest this covers both ways a page can end.
TEST_F(SystemSetupPageTest, DeletingThePageSavesIt) {
    WriteSettings();
    CreatePage();
    SetText(Page::IDC_PLC_PORT, "47999");
    page_.reset();
    EXPECT_EQ(Value(FileRecord().plcPort), 47999u);
}

// The page's controls in their places, in dialog units: the rectangle where the layout gives
// one, else the corner.
// The three link buttons' shades (green Connect, red Disconnect, dark red Shutdown), as a reviewed
// picture of the three side by side.
TEST_F(SystemSetupPageTest, TheLinkButtonsInTheirShades) {
    UseDialogFontForApplication();
    WriteSettings();
    CreatePage();
    const int ids[] = {Page::IDC_CONNECT, Page::IDC_DISCONNECT, Page::IDC_SHUTDOWN};
    QImage strip;
    int x = 0;
    std::vector<QImage> faces;
    for (int id : ids)
        faces.push_back(Control(id)->grab().toImage());
    int width = 0, height = 0;
    for (const QImage& f : faces) {
        width += f.width();
        height = std::max(height, f.height());
    }
    strip = QImage(width, height, QImage::Format_RGB32);
    strip.fill(Qt::black);
    QPainter painter(&strip);
    for (const QImage& f : faces) {
        painter.drawImage(x, 0, f);
        x += f.width();
    }
    painter.end();
    EXPECT_TRUE(test_support::MatchesReferenceOnAverage(strip, QStringLiteral("setup-link-buttons"), 1.5));
}

TEST(SystemSetupPageLayout, EveryControlInItsPlace) {
    const struct {
        int id;
        const char* caption; // for group boxes, found by it
        QRect rect;
        bool cornerOnly;
    } expected[] = {
        {Page::IDC_PLC_ADDRESS, nullptr, {38, 39, 100, 15}, false},
        {Page::IDC_PLC_PORT, nullptr, {38, 67, 51, 14}, false},
        {Page::IDC_CONNECT, nullptr, {38, 86, 50, 22}, false},
        {Page::IDC_DISCONNECT, nullptr, {88, 86, 50, 22}, false},
        {Page::IDC_LINK_LAMP, nullptr, {26, 40, 11, 11}, false},
        {Page::IDC_TIME_SYNC, nullptr, {26, 130, 0, 0}, true},
        {Page::IDC_AUTO_SYNC, nullptr, {26, 144, 0, 0}, true},
        {Page::IDC_REPORT_REFRESH, nullptr, {26, 157, 0, 0}, true},
        {Page::IDC_REFRESH_SECONDS, nullptr, {86, 156, 23, 12}, false},
        {Page::IDC_MAX_FILE_SIZE, nullptr, {245, 30, 31, 14}, false},
        {Page::IDC_LOGGING_OVERLAP, nullptr, {245, 52, 31, 14}, false},
        {Page::IDC_RECORD_FOLDER, nullptr, {177, 81, 124, 14}, false},
        {Page::IDC_UPDATE_LOGGING, nullptr, {208, 103, 63, 16}, false},
        {Page::IDC_SHUTDOWN, nullptr, {208, 147, 63, 19}, false},
        {0, "TCP/IP", {15, 14, 141, 100}, false},
        {0, "Options", {13, 119, 144, 54}, false},
        {0, "Logging Options", {167, 13, 143, 114}, false},
        {0, "PLC Control", {168, 132, 142, 41}, false},
    };
    const DialogTemplate t = Page::PageTemplate();
    EXPECT_EQ(t.size, QSize(327, 186));
    for (const auto& e : expected) {
        const ControlTemplate* found = nullptr;
        for (const ControlTemplate& c : t.controls)
            if (e.caption != nullptr ? c.caption == QString::fromLatin1(e.caption) : c.id == e.id)
                found = &c;
        ASSERT_NE(found, nullptr) << e.id << (e.caption != nullptr ? e.caption : "");
        if (e.cornerOnly)
            EXPECT_EQ(found->rect.topLeft(), e.rect.topLeft()) << e.id;
        else
            EXPECT_EQ(found->rect, e.rect) << e.id << (e.caption != nullptr ? e.caption : "");
    }
}

} // namespace
