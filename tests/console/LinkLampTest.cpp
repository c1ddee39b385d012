// The link lamp against a PLC that misbehaves half-way through a connect: a scripted peer on
// loopback, written to the wire protocol, that acknowledges the first Subscribe and then resets
// the connection instead of acknowledging the second.

#include "ConsoleTestSupport.h"
#include "ModalBoxes.h"

#include "app/PanelTab.h"
#include "controls/LampStatic.h"
#include "link/DisplaySetupPage.h"
#include "link/SystemSetupPage.h"
#include "platform/ComboBox.h"
#include "platform/ListCtrl.h"
#include "platform/OperatorDialogs.h"
#include "remotevesk/WireProtocol.h"
#include "remotevesk/WireSocket.h"

#include <QTimer>
#include <atomic>
#include <chrono>
#include <poll.h>
#include <sys/socket.h>
#include <thread>

namespace {

using console_test::Click;
using console_test::WaitFor;

// Accepts links one after another; answers the hello and acknowledges every request, except
// that with resetOnSecondSubscribe it resets the link when the second Subscribe of a link comes.
class RoguePlc {
public:
    RoguePlc() {
        EXPECT_TRUE(listener_.Listen("127.0.0.1", 0));
        thread_ = std::thread([this] { Run(); });
    }
    ~RoguePlc() {
        stop_ = true;
        thread_.join();
    }
    unsigned Port() const { return listener_.Port(); }

    std::atomic<bool> resetOnSecondSubscribe{false};
    std::atomic<bool> acknowledges{true}; // false: no request is ever answered
    std::atomic<int> goodbyes{0};
    std::atomic<int> subscribes{0};
    std::atomic<int> resets{0};

private:
    void Run() {
        while (!stop_) {
            wire::CSocket socket = listener_.Accept(20);
            if (socket.Valid())
                Serve(socket);
        }
    }
    void Serve(wire::CSocket& socket) {
        const int fd = socket.Get();
        wire::CFrameParser parser;
        int subscribesHere = 0;
        std::vector<std::uint8_t> out;
        while (!stop_) {
            wire::FrameView frame;
            const auto r = parser.Next(frame);
            if (r == wire::CFrameParser::Result::Error)
                return;
            if (r == wire::CFrameParser::Result::NeedMore) {
                pollfd p{fd, POLLIN, 0};
                if (::poll(&p, 1, 20) <= 0)
                    continue;
                auto room = parser.Prepare(4096);
                const ssize_t n = ::recv(fd, room.data(), room.size(), 0);
                if (n <= 0)
                    return;
                parser.Commit(static_cast<std::size_t>(n));
                continue;
            }
            out.clear();
            const wire::FrameType type = frame.header.type;
            if (type == wire::FrameType::ClientHello) {
                wire::EncodeServerHello(out, "rogue PLC");
            } else if (type == wire::FrameType::Goodbye) {
                ++goodbyes;
                return;
            } else if (wire::IsRequest(type)) {
                if (type == wire::FrameType::Subscribe) {
                    ++subscribes;
                    if (++subscribesHere == 2 && resetOnSecondSubscribe) {
                        const linger reset{1, 0}; // close sends RST, as a PLC that restarts
                        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
                        socket.Close();
                        ++resets;
                        return;
                    }
                }
                if (!acknowledges)
                    continue;
                wire::EncodeAck(out, frame.header.requestId, wire::AckResult::Accepted);
            } else {
                continue; // heartbeats
            }
            wire::SendAll(fd, out.data(), out.size());
        }
    }

    wire::CListener listener_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

class LinkLampTest : public console_test::ConsoleTest {
protected:
    CSystemSetupPage& SetupPage() { return *Console().Panel()->SetupPage(); }
    int LinkLampRow() { return SetupPage().LinkLamp()->ColourRow(); }
    void Connect(unsigned port) { console_test::ConnectThroughSetupPage(Console(), port); }
};

TEST_F(LinkLampTest, PlcResettingDuringTheResubscribeShowsOneBoxAndTheRetriesUntilDisconnect) {
    // Nothing asked on connect but the streams, so the second Subscribe is the second request.
    settings_->Record().queryAllOnConnect = 0;
    settings_->Record().autoSyncOnConnect = 0;
    settings_->Record().autoHealthCheck = 0;
    ASSERT_TRUE(settings_->Save()); // the setup page reads the file
    RoguePlc plc;
    StartConsole();

    // The streams requested on an earlier link, which then ended as the operator ended it.
    Connect(plc.Port());
    ASSERT_TRUE(Console().IsConnected());
    console_test::SubscribeAll(Console());
    ASSERT_EQ(plc.subscribes.load(), CDisplaySetupPage::kStreamCount);
    Click(SetupPage().GetDlgItem(CSystemSetupPage::IDC_DISCONNECT));
    ASSERT_FALSE(Console().IsConnected());
    ASSERT_EQ(LinkLampRow(), CLampStatic::RED);

    plc.resetOnSecondSubscribe = true;
    auto modal = std::make_unique<console_test::ModalBoxes>([&] { return !Console().IsConnected(); });
    console_test::ModalBoxes* boxes = modal.get();
    std::unique_ptr<IOperatorDialogs> script = platform::InstallOperatorDialogs(std::move(modal));
    Connect(plc.Port());
    const QStringList texts = boxes->texts;
    platform::InstallOperatorDialogs(std::move(script));

    EXPECT_EQ(plc.resets.load(), 1);
    EXPECT_EQ(texts, QStringList{QStringLiteral("Error requesting data")});
    EXPECT_FALSE(Console().IsConnected());
    // Not a loss the operator asked for: yellow while the console tries again, until Disconnect.
    EXPECT_TRUE(WaitFor([&] { return LinkLampRow() == CLampStatic::YELLOW; }));
    EXPECT_TRUE(Console().IsReconnecting());
    Click(SetupPage().GetDlgItem(CSystemSetupPage::IDC_DISCONNECT));
    EXPECT_FALSE(Console().IsReconnecting());
    EXPECT_EQ(LinkLampRow(), CLampStatic::RED);
    test_support::ProcessEventsFor(200); // and it stays so
    EXPECT_FALSE(Console().IsConnected());
    EXPECT_EQ(LinkLampRow(), CLampStatic::RED);
}

// Against a PLC that never answers a request: the click on "ADD" returns at once, the clock and
// every other timer keep their pace through the acknowledgement timeout, the usual box comes
// once it has run out, and a "Disconnect" while the next request waits acts at once
// (its goodbye on the wire, no box for the request it ended).
TEST_F(LinkLampTest, APlcThatNeverAnswersStopsNothingAndDisconnectActsAtOnce) {
    using Clock = std::chrono::steady_clock;
    settings_->Record().queryAllOnConnect = 0;
    settings_->Record().autoSyncOnConnect = 0;
    settings_->Record().autoHealthCheck = 0;
    ASSERT_TRUE(settings_->Save());
    RoguePlc plc;
    plc.acknowledges = false;
    StartConsole();
    Connect(plc.Port());
    ASSERT_TRUE(Console().IsConnected());
    ASSERT_EQ(LinkLampRow(), CLampStatic::GREEN);

    // A 20 ms timer as every timer of the console: the longest gap between its ticks.
    std::vector<Clock::time_point> ticks;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] { ticks.push_back(Clock::now()); });
    probe.start(20);
    CDisplaySetupPage& displays = *Console().Panel()->DisplaySetupPage();
    auto* requested = displays.Item<CListCtrl>(CDisplaySetupPage::IDC_REQUESTED);
    const auto add = [&](int entry) {
        console_test::Choose(displays.Item<CComboBox>(CDisplaySetupPage::IDC_SENSORS), entry);
        const auto t0 = Clock::now();
        Click(displays.GetDlgItem(CDisplaySetupPage::IDC_ADD));
        return Clock::now() - t0;
    };
    const auto clicked = Clock::now();
    EXPECT_LT(add(1), std::chrono::milliseconds(100));
    ASSERT_TRUE(WaitFor([&] { return !platform::testing::DialogScript().MessageTexts().isEmpty(); }, 6000));
    const auto boxAfter = Clock::now() - clicked;
    probe.stop();
    EXPECT_EQ(platform::testing::DialogScript().MessageTexts(),
              QStringList{QStringLiteral("Error requesting data")});
    EXPECT_GE(boxAfter, std::chrono::milliseconds(wire::kAckTimeoutMs - 100)) << "the timeout is kept";
    EXPECT_EQ(requested->GetItemCount(), 0);
    Clock::duration longest{};
    for (std::size_t i = 1; i < ticks.size(); ++i)
        longest = std::max(longest, ticks[i] - ticks[i - 1]);
    EXPECT_GT(ticks.size(), 50u);
    EXPECT_LT(longest, std::chrono::milliseconds(500));

    EXPECT_LT(add(2), std::chrono::milliseconds(100));
    const auto t0 = Clock::now();
    Click(SetupPage().GetDlgItem(CSystemSetupPage::IDC_DISCONNECT));
    EXPECT_LT(Clock::now() - t0, std::chrono::milliseconds(100));
    EXPECT_FALSE(Console().IsConnected());
    EXPECT_EQ(LinkLampRow(), CLampStatic::RED);
    EXPECT_TRUE(WaitFor([&] { return plc.goodbyes.load() == 1; }, 1000));
    ASSERT_TRUE(console_test::WaitForTheLink(Console(), 1000));
    test_support::ProcessEventsFor(50);
    EXPECT_EQ(platform::testing::DialogScript().MessageTexts().size(), 1) << "no box for the ended request";

    // The console's end (QUIT, or a stop signal) while a request waits: at once too.
    Connect(plc.Port());
    ASSERT_TRUE(Console().IsConnected());
    EXPECT_LT(add(3), std::chrono::milliseconds(100));
    const auto ending = Clock::now();
    Console().EndConsole();
    EXPECT_LT(Clock::now() - ending, std::chrono::milliseconds(300));
}

} // namespace
