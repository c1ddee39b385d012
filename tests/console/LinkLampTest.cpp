// The link lamp against a PLC that misbehaves half-way through a connect: a scripted peer on
// loopback, written to the wire protocol, that acknowledges the first Subscribe and then resets
// the connection instead of acknowledging the second.

#include "ConsoleTestSupport.h"

#include "app/PanelTab.h"
#include "controls/LampStatic.h"
#include "link/DisplaySetupPage.h"
#include "link/SystemSetupPage.h"
#include "platform/ListCtrl.h"
#include "platform/OperatorDialogs.h"
#include "remotevesk/WireProtocol.h"
#include "remotevesk/WireSocket.h"

#include <atomic>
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

// A message box as the operator meets it: modal, so the event loop runs while it is up, until
// the console has dropped the link (or a few seconds pass) and the operator presses OK.
class ModalBoxes : public IOperatorDialogs {
public:
    explicit ModalBoxes(std::function<bool()> until) : until_(std::move(until)) {}
    int MessageBox(QWidget*, const QString& text, const QString&, unsigned) override {
        texts.push_back(text);
        WaitFor(until_, 5000);
        return IDOK;
    }
    QStringList OpenFile(QWidget*, const QString&, const QString&, unsigned) override { return {}; }
    std::optional<std::uint32_t> PickColour(QWidget*, std::uint32_t) override { return std::nullopt; }
    QStringList texts;

private:
    std::function<bool()> until_;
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
    auto modal = std::make_unique<ModalBoxes>([&] { return !Console().IsConnected(); });
    ModalBoxes* boxes = modal.get();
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

} // namespace
