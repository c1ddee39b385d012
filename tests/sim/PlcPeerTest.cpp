// The simulator as a peer under stress: connections that never say hello, one console too
// many, frames sent the wrong way, arguments out of range, and settings that make a lot of
// work, each against a real simulator over loopback.

#include "SimTestSupport.h"

#include "remotevesk/WireProtocol.h"
#include "remotevesk/WireSocket.h"
#include "sim/Payloads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <poll.h>
#include <sys/socket.h>

namespace {

using namespace simtest;
using namespace vesksim;

constexpr std::uint32_t kSideScan = 3000;
constexpr std::uint32_t kNavigation = 3100;

// A peer that speaks the protocol by hand: it sends what a test makes it send and reads frames.
class CRawPeer {
public:
    explicit CRawPeer(unsigned port) : socket_(wire::ConnectTcp("127.0.0.1", port, 3000)) {}

    bool Connected() const { return socket_.Valid(); }
    bool Send(const std::vector<std::uint8_t>& bytes) {
        return wire::SendAll(socket_.Get(), bytes.data(), bytes.size());
    }
    bool SayHello(const char* name = "raw peer") {
        std::vector<std::uint8_t> hello;
        return wire::EncodeClientHello(hello, name) && Send(hello);
    }

    // The next frame within the limit; false on timeout, close or a malformed stream.
    bool Next(wire::FrameHeader& header, std::string* text = nullptr,
              std::chrono::milliseconds limit = 5000ms, std::vector<std::uint8_t>* payload = nullptr) {
        const auto deadline = Clock::now() + limit;
        for (;;) {
            wire::FrameView frame;
            const auto r = parser_.Next(frame);
            if (r == wire::CFrameParser::Result::Frame) {
                header = frame.header;
                if (payload != nullptr) {
                    payload->assign(frame.payload, frame.payload + frame.header.length);
                }
                std::string_view view;
                if (text != nullptr && wire::DecodeText(frame, view)) {
                    text->assign(view);
                }
                return true;
            }
            if (r == wire::CFrameParser::Result::Error || !ReadSome(deadline)) {
                return false;
            }
        }
    }

    // True when the PLC closes the connection within the limit (whatever it sends before).
    bool ClosedWithin(std::chrono::milliseconds limit) {
        const auto deadline = Clock::now() + limit;
        std::uint8_t sink[4096];
        while (Clock::now() < deadline) {
            pollfd p{socket_.Get(), POLLIN, 0};
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (::poll(&p, 1, static_cast<int>(std::max<long long>(left.count(), 1))) <= 0) {
                continue;
            }
            const ssize_t n = ::recv(socket_.Get(), sink, sizeof sink, 0);
            if (n <= 0) {
                return true;
            }
        }
        return false;
    }

private:
    bool ReadSome(Clock::time_point deadline) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd p{socket_.Get(), POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) {
            return false;
        }
        auto room = parser_.Prepare(64 * 1024);
        const ssize_t n = ::recv(socket_.Get(), room.data(), room.size(), 0);
        if (n <= 0) {
            return false;
        }
        parser_.Commit(static_cast<std::size_t>(n));
        return true;
    }

    wire::CSocket socket_;
    wire::CFrameParser parser_;
};

class PlcPeerTest : public ::testing::Test {
protected:
    void SetUp() override { Start(FastOptions(temp_.Path())); }
    void TearDown() override {
        client_.Disconnect();
        sim_->Stop();
    }
    void Start(SimOptions options) {
        if (sim_) {
            sim_->Stop();
        }
        sim_ = std::make_unique<CPlcSimulator>(std::move(options));
        std::string error;
        ASSERT_TRUE(sim_->Start(&error)) << error;
    }
    bool Connect(CVeskRemoteClient& client, CInbox& inbox) {
        return client.Connect(&CInbox::OnStatus, &inbox, &CInbox::OnRecord, &inbox, "127.0.0.1",
                              sim_->Port());
    }

    CTempDir temp_;
    std::unique_ptr<CPlcSimulator> sim_;
    CInbox inbox_;
    CVeskRemoteClient client_;
};

TEST_F(PlcPeerTest, ConnectionsThatNeverSayHelloDoNotKeepAConsoleOut) {
    // More silent connections than there are console slots, all still inside their 3 s.
    std::vector<std::unique_ptr<CRawPeer>> silent;
    for (int i = 0; i < 24; ++i) {
        silent.push_back(std::make_unique<CRawPeer>(sim_->Port()));
        ASSERT_TRUE(silent.back()->Connected());
    }
    ASSERT_TRUE(Connect(client_, inbox_));
    ASSERT_TRUE(client_.Subscribe(3, kNavigation));
    EXPECT_TRUE(WaitUntil([&] { return inbox_.CountRecords(kNavigation) >= 3; }));
    EXPECT_EQ(sim_->ClientCount(), 1u) << "a connection counts as a console only once its hello is admitted";
    // The oldest silent ones made room; none of them was ever answered.
    EXPECT_TRUE(silent.front()->ClosedWithin(2000ms));
}

TEST_F(PlcPeerTest, AConsoleOverTheLimitIsToldWhyAndAFreedSlotIsTakenAgain) {
    std::vector<std::unique_ptr<CRawPeer>> consoles;
    for (int i = 0; i < 16; ++i) {
        consoles.push_back(std::make_unique<CRawPeer>(sim_->Port()));
        ASSERT_TRUE(consoles.back()->SayHello());
        wire::FrameHeader h;
        ASSERT_TRUE(consoles.back()->Next(h)) << i;
        ASSERT_EQ(h.type, wire::FrameType::ServerHello) << i;
    }
    EXPECT_EQ(sim_->ClientCount(), 16u);

    CRawPeer extra(sim_->Port());
    ASSERT_TRUE(extra.SayHello());
    wire::FrameHeader h;
    std::string reason;
    ASSERT_TRUE(extra.Next(h, &reason));
    EXPECT_EQ(h.type, wire::FrameType::HelloRefused);
    EXPECT_EQ(reason, "PLC already serves 16 consoles");
    EXPECT_TRUE(extra.ClosedWithin(2000ms));
    EXPECT_FALSE(Connect(client_, inbox_)) << "the remote client counts a refused hello as a failed connect";

    consoles.front().reset();
    ASSERT_TRUE(WaitUntil([&] { return sim_->ClientCount() == 15; }));
    ASSERT_TRUE(Connect(client_, inbox_));
    EXPECT_EQ(sim_->ClientCount(), 16u);
}

TEST_F(PlcPeerTest, FramesThePlcNeverReceivesAreRefusedByTheirHeader) {
    // The largest payload a frame may carry is announced, and only a little of it follows: the
    // link must end at the header, long before the 3 s of a handshake or the 5 s of silence.
    struct Case {
        const char* name;
        bool helloFirst;
        wire::FrameType type;
    };
    const Case cases[] = {
        {"record after hello", true, wire::FrameType::Record},
        {"status after hello", true, wire::FrameType::Status},
        {"record instead of hello", false, wire::FrameType::Record},
        {"status instead of hello", false, wire::FrameType::Status},
    };
    for (const Case& c : cases) {
        CRawPeer peer(sim_->Port());
        ASSERT_TRUE(peer.Connected()) << c.name;
        if (c.helloFirst) {
            ASSERT_TRUE(peer.SayHello()) << c.name;
            wire::FrameHeader h;
            ASSERT_TRUE(peer.Next(h)) << c.name;
            ASSERT_EQ(h.type, wire::FrameType::ServerHello) << c.name;
        }
        std::vector<std::uint8_t> bytes(wire::kHeaderSize + 100, 0xAB);
        wire::WriteHeader(bytes.data(), {wire::kProtocolVersion, c.type, 0, wire::kMaxPayload});
        ASSERT_TRUE(peer.Send(bytes)) << c.name;
        EXPECT_TRUE(peer.ClosedWithin(1500ms)) << c.name;
    }
    // The simulator serves on.
    EXPECT_TRUE(Connect(client_, inbox_));
}

TEST_F(PlcPeerTest, ARequestWithIdZeroIsAnsweredButNotCarriedOut) {
    CRawPeer peer(sim_->Port());
    ASSERT_TRUE(peer.SayHello());
    wire::FrameHeader h;
    ASSERT_TRUE(peer.Next(h));
    ASSERT_EQ(h.type, wire::FrameType::ServerHello);
    for (const std::uint32_t id : {0u, 5u}) {
        wire::Request logging;
        logging.type = wire::FrameType::Logging;
        logging.requestId = id;
        logging.on = true;
        std::vector<std::uint8_t> bytes;
        ASSERT_TRUE(wire::EncodeRequest(bytes, logging));
        ASSERT_TRUE(peer.Send(bytes));
        std::vector<std::uint8_t> payload;
        do {
            ASSERT_TRUE(peer.Next(h, nullptr, 5000ms, &payload)) << id;
        } while (h.type != wire::FrameType::Ack);
        EXPECT_EQ(h.requestId, id);
        ASSERT_FALSE(payload.empty());
        EXPECT_EQ(payload[0], id == 0 ? 1 : 0) << "result of request " << id;
        if (id == 0) {
            EXPECT_TRUE(sim_->LogFilePath().empty()) << "logging did not start";
        }
    }
    EXPECT_FALSE(sim_->LogFilePath().empty());
}

TEST_F(PlcPeerTest, ShutdownArgumentsOtherThanZeroAndOneAreRefused) {
    ASSERT_TRUE(Connect(client_, inbox_));
    for (const int osToo : {2, -1}) {
        const std::size_t from = inbox_.StatusCount();
        EXPECT_FALSE(client_.Shutdown(osToo)) << osToo;
        Status refusal;
        EXPECT_TRUE(inbox_.WaitStatus([](const Status& s) { return s.type == 1 && s.value == 14; }, &refusal,
                                      5000ms, from))
            << osToo;
        EXPECT_NE(refusal.text.find("Shutdown refused"), std::string::npos) << refusal.text;
    }
    EXPECT_TRUE(client_.Version()) << "still serving";
    EXPECT_FALSE(sim_->ShutdownRequested());
    EXPECT_FALSE(sim_->WaitUntilStopped(200));
}

TEST_F(PlcPeerTest, APingWaitsForTheEchoOfItsFullRange) {
    ASSERT_TRUE(Connect(client_, inbox_));
    ASSERT_TRUE(client_.Subscribe(2, kSideScan));
    // 30 m out and back at 1500 m/s is 40 ms, whatever period is asked.
    ASSERT_TRUE(client_.SetRange(2, 30.0f));
    ASSERT_TRUE(client_.SetDuration(2, 1.0f));
    inbox_.Clear();
    const auto start = Clock::now();
    std::this_thread::sleep_for(1000ms); // a measuring window, not a wait for a condition
    const auto elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    const auto pings = static_cast<double>(inbox_.CountRecords(kSideScan, 21));
    EXPECT_LE(pings, elapsed / 0.040 + 3);
    EXPECT_GE(pings, 5) << "it still pings";
}

TEST_F(PlcPeerTest, HeavySettingsDoNotHoldUpAnotherConsole) {
    // The largest records at the shortest range: the sonars ping as fast as their echoes allow,
    // more work than a small machine can do.
    SimOptions options = FastOptions(temp_.Path());
    options.samples = 16'000;
    options.sbpSamples = 8'000;
    Start(options);
    CInbox busyInbox;
    CVeskRemoteClient busy;
    ASSERT_TRUE(Connect(busy, busyInbox));
    for (const int device : {0, 1, 2}) {
        ASSERT_TRUE(busy.Subscribe(device, device == 0 ? 3001u : kSideScan));
        ASSERT_TRUE(busy.SetRange(device, 5.0f));
        ASSERT_TRUE(busy.SetDuration(device, 1.0f));
    }
    ASSERT_TRUE(WaitUntil([&] { return busyInbox.CountRecords(kSideScan) >= 20; }));

    const auto connecting = Clock::now();
    ASSERT_TRUE(Connect(client_, inbox_));
    EXPECT_LT(Clock::now() - connecting, 1000ms) << "the handshake";
    ASSERT_TRUE(client_.Subscribe(3, kNavigation));
    auto slowest = Clock::duration::zero();
    const auto start = Clock::now();
    const std::size_t navBefore = inbox_.CountRecords(kNavigation);
    for (int i = 0; i < 20; ++i) {
        const auto asked = Clock::now();
        ASSERT_TRUE(client_.Version());
        slowest = std::max(slowest, Clock::now() - asked);
    }
    EXPECT_LT(slowest, 250ms) << "an acknowledgement";
    ASSERT_TRUE(WaitUntil([&] { return Clock::now() - start >= 1000ms; }));
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double navRate = static_cast<double>(inbox_.CountRecords(kNavigation) - navBefore) / seconds;
    EXPECT_GT(navRate, options.navRate / 2) << "navigation keeps its own pace";
    busy.Disconnect();
}

} // namespace
