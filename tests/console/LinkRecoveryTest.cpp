// The console after every kind of end of its link to the real simulator: the requested streams
// come back with the next connect, a loss nobody asked for is retried until the PLC is back, a
// restarted PLC gets the sonar settings the operator sent, and the lamp and lists follow the link
// while a box is open.

#include "LiveConsoleTest.h"
#include "ModalBoxes.h"

#include "app/ConsoleTemplates.h"
#include "app/PanelTab.h"
#include "controls/LampStatic.h"
#include "imagery/HfSonarPage.h"
#include "imagery/WaterfallDlg.h"
#include "link/DisplaySetupPage.h"
#include "link/StatusRouter.h"
#include "link/SystemSetupPage.h"
#include "monitor/AlarmDlg.h"
#include "nav/DataTableDlg.h"
#include "platform/ComboBox.h"
#include "platform/ListCtrl.h"
#include "platform/OperatorDialogs.h"
#include "platform/testing/TestDoubles.h"

namespace {

using console_test::Click;
using console_test::WaitFor;

constexpr unsigned kRetryMs = 200; // instead of the console's 3 s

class LinkRecoveryTest : public console_test::LiveConsoleTest {
protected:
    void SetUp() override {
        LiveConsoleTest::SetUp();
        StartSimulator(Options());
        port_ = sim_->Port();
    }
    static vesksim::SimOptions Options() {
        vesksim::SimOptions options;
        options.samples = 200;
        options.sbpSamples = 150;
        options.alarmInterval = 0;
        return options;
    }
    // A new simulator on the same port, at its own defaults, as a PLC that restarted.
    void RestartSimulator() {
        sim_.reset();
        vesksim::SimOptions options = Options();
        options.dataRoot = folder_ + "plc-data";
        options.quiet = true;
        options.port = port_;
        sim_ = std::make_unique<vesksim::CPlcSimulator>(options);
        std::string error;
        ASSERT_TRUE(sim_->Start(&error)) << error;
    }
    void StartLinked() {
        StartConsole();
        Console().SetReconnectInterval(kRetryMs);
        Connect();
        ASSERT_TRUE(Console().IsConnected());
        console_test::SubscribeAll(Console());
        ASSERT_EQ(Requested().GetItemCount(), CDisplaySetupPage::kStreamCount);
    }
    CSystemSetupPage& SetupPage() { return *Console().Panel()->SetupPage(); }
    CListCtrl& Requested() {
        return *Console().Panel()->DisplaySetupPage()->Item<CListCtrl>(CDisplaySetupPage::IDC_REQUESTED);
    }
    int LampRow() { return SetupPage().LinkLamp()->ColourRow(); }
    std::uint64_t NavigationShown() { return Console().Displays().DataTable()->Received().count; }
    // Every stream listed in table order, and records coming again.
    void ExpectEveryStreamBack() {
        ASSERT_EQ(Requested().GetItemCount(), CDisplaySetupPage::kStreamCount);
        for (int s = 0; s < CDisplaySetupPage::kStreamCount; ++s)
            EXPECT_EQ(Requested().GetItemText(s, 0),
                      QString::fromLatin1(CDisplaySetupPage::kStreams[s].listText));
        const std::uint64_t before = NavigationShown();
        EXPECT_TRUE(WaitFor([&] { return NavigationShown() > before + 2; }));
        const std::uint32_t lines = Console().Displays().HighFrequency()->Image().History().Count();
        EXPECT_TRUE(
            WaitFor([&] { return Console().Displays().HighFrequency()->Image().History().Count() > lines; }));
    }

    unsigned port_ = 0;
};

TEST_F(LinkRecoveryTest, EveryKindOfLossKeepsTheStreamsRequestedAndTheNextLinkResumesThem) {
    enum class End { Reset, Restart, PlcAsksToGo, PlcShutdown };
    const struct {
        const char* what;
        End end;
        bool retried; // a loss nobody asked for: the console connects again by itself
    } cases[] = {
        {"the PLC resets the link", End::Reset, true},
        {"the PLC stops and starts again", End::Restart, true},
        {"the PLC's event of code 15", End::PlcAsksToGo, false},
        {"the PLC shuts down", End::PlcShutdown, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(StartLinked());
        switch (c.end) {
        case End::Reset:
            sim_->Abort();
            break;
        case End::Restart:
            sim_->Stop();
            break;
        case End::PlcAsksToGo:
            sim_->RaiseAlarm(15, 0, "Link closed by the PLC");
            break;
        case End::PlcShutdown:
            ASSERT_TRUE(Console().Shutdown(0));
            break;
        }
        ASSERT_TRUE(WaitFor([&] { return !Console().IsConnected(); }));
        EXPECT_EQ(Requested().GetItemCount(), 0);
        for (int s = 0; s < CDisplaySetupPage::kStreamCount; ++s)
            EXPECT_TRUE(Console().Panel()->DisplaySetupPage()->IsRequested(s)) << s;
        EXPECT_EQ(Console().IsReconnecting(), c.retried);
        if (c.retried) {
            // The loss in the alarm list, and after it that the console tries again.
            const CAlarmHistory& events = Console().AlarmWindow()->History();
            ASSERT_GE(events.Size(), 2u);
            EXPECT_EQ(events.Entry(events.Size() - 2).code, CAlarmDlg::kCodeLinkLost);
            EXPECT_EQ(events.Entry(events.Size() - 1).info, "Connecting to the PLC again every 0.2 s");
        }
        EXPECT_TRUE(
            WaitFor([&] { return LampRow() == (c.retried ? CLampStatic::YELLOW : CLampStatic::RED); }));
        if (c.end != End::PlcAsksToGo)
            ASSERT_NO_FATAL_FAILURE(RestartSimulator());
        if (c.retried) {
            ASSERT_TRUE(WaitFor([&] { return Console().IsConnected(); }));
            ASSERT_TRUE(console_test::WaitForTheLink(Console()));
            EXPECT_TRUE(WaitFor([&] { return LampRow() == CLampStatic::GREEN; }));
            EXPECT_FALSE(SetupPage().LinkLamp()->IsBlinkRunning());
            EXPECT_FALSE(Console().IsReconnecting());
        } else {
            test_support::ProcessEventsFor(3 * kRetryMs);
            EXPECT_FALSE(Console().IsConnected()) << "an end the PLC asked for is not retried";
            Connect();
            ASSERT_TRUE(Console().IsConnected());
        }
        ExpectEveryStreamBack();
        console_.reset();
        if (c.end == End::PlcShutdown || c.end == End::Restart || c.end == End::Reset)
            ASSERT_NO_FATAL_FAILURE(RestartSimulator());
        platform::testing::DialogScript().Reset();
    }
}

TEST_F(LinkRecoveryTest, RetriesStopWithDisconnectAndWithPlayback) {
    for (const bool byPlayback : {false, true}) {
        SCOPED_TRACE(byPlayback ? "Playback" : "Disconnect");
        ASSERT_NO_FATAL_FAILURE(StartLinked());
        sim_->Abort();
        ASSERT_TRUE(WaitFor([&] { return Console().IsReconnecting(); }));
        if (byPlayback)
            console_test::Choose(Console().Item<CComboBox>(IDC_MODE), CVedAruDlg::MODE_PLAYBACK);
        else
            Click(SetupPage().GetDlgItem(CSystemSetupPage::IDC_DISCONNECT));
        EXPECT_FALSE(Console().IsReconnecting());
        EXPECT_TRUE(WaitFor([&] { return LampRow() == CLampStatic::RED; }));
        EXPECT_FALSE(SetupPage().LinkLamp()->IsBlinkRunning()) << "the retries' blinking goes with them";
        ASSERT_NO_FATAL_FAILURE(RestartSimulator());
        test_support::ProcessEventsFor(4 * kRetryMs);
        EXPECT_FALSE(Console().IsConnected());
        EXPECT_EQ(sim_->ClientCount(), 0u);
        console_.reset();
    }
}

// The PLC that restarted runs at its own range (100 m); the console sends the 25 m the operator
// last sent with "UPDATE" again, after the streams, and the window's title shows it again.
TEST_F(LinkRecoveryTest, ARestartedPlcGetsTheSonarSettingsSentInThisRun) {
    ASSERT_NO_FATAL_FAILURE(StartLinked());
    CWaterfallDlg* hf = Console().Displays().HighFrequency();
    const QString own = QStringLiteral("SSS HF    Range = 99m"); // the whole metres covered, less one
    const QString sent = QStringLiteral("SSS HF    Range = 24m");
    ASSERT_TRUE(WaitFor([&] { return hf->GetWindowText() == own; })) << hf->GetWindowText().toStdString();
    Click(Console().Panel()->HfSonarPage()->GetDlgItem(CHfSonarPage::IDC_UPDATE));
    ASSERT_TRUE(WaitFor([&] { return hf->GetWindowText() == sent; })) << hf->GetWindowText().toStdString();

    sim_->Stop();
    ASSERT_TRUE(WaitFor([&] { return Console().IsReconnecting(); }));
    ASSERT_NO_FATAL_FAILURE(RestartSimulator());
    ASSERT_TRUE(WaitFor([&] { return Console().IsConnected(); }));
    // Lines of the new link retitle the window (every fifth): by then it shows the range sent.
    const std::uint32_t lines = hf->Image().History().Count();
    ASSERT_TRUE(WaitFor([&] { return hf->Image().History().Count() > lines + 30; }));
    EXPECT_TRUE(WaitFor([&] { return hf->GetWindowText() == sent; })) << hf->GetWindowText().toStdString();
}

TEST_F(LinkRecoveryTest, TheFirstConnectOfARunSendsNoSonarSettings) {
    StartConsole();
    // "UPDATE" before any link: the page keeps it, and the first connect leaves the PLC alone.
    Click(Console().Panel()->HfSonarPage()->GetDlgItem(CHfSonarPage::IDC_UPDATE));
    Connect();
    ASSERT_TRUE(Console().IsConnected());
    console_test::SubscribeAll(Console());
    CWaterfallDlg* hf = Console().Displays().HighFrequency();
    const std::uint32_t lines = hf->Image().History().Count();
    ASSERT_TRUE(WaitFor([&] { return hf->Image().History().Count() > lines + 10; }));
    EXPECT_EQ(hf->GetWindowText(), QStringLiteral("SSS HF    Range = 99m"));
}

// The PLC says it shuts down and closes the link: while its notice is still open, the lamp is
// red, the console disconnected and the loss in the alarm list.
TEST_F(LinkRecoveryTest, TheLampAndTheListsFollowTheLinkWhileTheShutdownNoticeIsOpen) {
    StartConsole();
    Connect();
    ASSERT_TRUE(Console().IsConnected());
    const auto lostListed = [&] {
        const CAlarmHistory& events = Console().AlarmWindow()->History();
        for (std::size_t i = 0; i < events.Size(); ++i)
            if (events.Entry(i).code == CAlarmDlg::kCodeLinkLost)
                return true;
        return false;
    };
    auto modal = std::make_unique<console_test::ModalBoxes>(
        [&] { return !Console().IsConnected() && LampRow() == CLampStatic::RED && lostListed(); });
    console_test::ModalBoxes* boxes = modal.get();
    std::unique_ptr<IOperatorDialogs> script = platform::InstallOperatorDialogs(std::move(modal));
    ASSERT_TRUE(Console().Shutdown(0));
    const bool shown = WaitFor([&] { return !boxes->texts.isEmpty(); });
    const QStringList texts = boxes->texts;
    const std::vector<bool> held = boxes->heldWhileOpen;
    platform::InstallOperatorDialogs(std::move(script));
    ASSERT_TRUE(shown);
    EXPECT_EQ(texts, QStringList{QString::fromLatin1(CStatusRouter::kShutdownNotice)});
    EXPECT_EQ(held, std::vector<bool>{true});
    EXPECT_FALSE(Console().IsReconnecting());
}

} // namespace
