#include "remotevesk/PlcSession.h"
#include "remotevesk/VeskRemoteClient.h"
#include "ruskel/ZorvStatus.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using wire::FrameType;

namespace {

using Clock = std::chrono::steady_clock;

template <typename Pred> bool WaitUntil(Pred pred, std::chrono::milliseconds limit = 5000ms) {
    auto deadline = Clock::now() + limit;
    while (!pred()) {
        if (Clock::now() >= deadline)
            return pred();
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

long long MsSince(Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

// Short timing, so that each link-loss case takes well under a second.
VeskLinkTimeouts Quick() {
    VeskLinkTimeouts t;
    t.connectMs = 1000;
    t.handshakeMs = 1000;
    t.ackMs = 1000;
    t.heartbeatMs = 100;
    t.silenceMs = 600;
    return t;
}

// What the callbacks delivered, in the order they ran.
struct Inbox {
    struct Item {
        bool status;
        std::vector<uint8_t> bytes;
        bool operator==(const Item&) const = default;
    };
    std::mutex mutex;
    std::vector<Item> items;
    std::atomic<int> calls{0};
    std::atomic<bool> closed{false}; // set by the test once Disconnect has returned
    std::atomic<int> lateCalls{0};   // callbacks that began after that
    std::function<void()> during;    // run inside each callback when set

    static void OnStatus(void* context, const uint8_t* bytes, uint32_t length) {
        static_cast<Inbox*>(context)->Add(true, bytes, length);
    }
    static void OnRecord(void* context, const uint8_t* bytes, uint32_t length) {
        static_cast<Inbox*>(context)->Add(false, bytes, length);
    }
    void Add(bool status, const uint8_t* bytes, uint32_t length) {
        if (closed)
            ++lateCalls;
        ++calls;
        if (during)
            during();
        std::lock_guard lock(mutex);
        items.push_back({status, {bytes, bytes + length}});
    }
    std::vector<Item> Items() {
        std::lock_guard lock(mutex);
        return items;
    }
};

struct StatusEvent {
    bool decoded = false;
    tagEMESSAGETYPE type{};
    tagEMODE mode{};
    int value = 0;
    std::string text;
};

StatusEvent DecodeStatus(const std::vector<uint8_t>& bytes) {
    CZorvStatus status;
    StatusEvent e;
    e.decoded =
        status.Decode(bytes.data(), static_cast<uint32_t>(bytes.size()), true, &e.type, &e.mode, &e.value);
    e.text = status.Message();
    return e;
}

std::vector<StatusEvent> LinkLostEvents(Inbox& inbox) {
    std::vector<StatusEvent> found;
    for (const auto& item : inbox.Items()) {
        if (!item.status)
            continue;
        StatusEvent e = DecodeStatus(item.bytes);
        if (e.decoded && e.type == EMESSAGE_EVENT && e.value == kLinkLostCode)
            found.push_back(e);
    }
    return found;
}

bool Connect(CVeskRemoteClient& client, Inbox& inbox, unsigned port) {
    return client.Connect(Inbox::OnStatus, &inbox, Inbox::OnRecord, &inbox, "127.0.0.1", port);
}

// A PLC made of the library's own PLC side: accepts connections one after another, records
// each request and answers it (accepted unless `refuse` is set; not at all when `answer` is clear).
class TestPlc {
public:
    explicit TestPlc(wire::PlcSessionOptions options = wire::PlcSessionOptions())
        : options_(std::move(options)) {
        EXPECT_TRUE(listener_.Listen("127.0.0.1", 0));
        thread_ = std::thread([this] { Run(); });
    }
    ~TestPlc() {
        stop_ = true;
        if (auto s = Session())
            s->Close();
        thread_.join();
    }
    unsigned Port() const { return listener_.Port(); }

    std::shared_ptr<wire::CPlcSession> Session() {
        std::lock_guard lock(mutex_);
        return session_;
    }
    // The session of the n-th accepted link, once its handshake is done.
    std::shared_ptr<wire::CPlcSession> WaitForSession(int n = 1) {
        WaitUntil([&] {
            std::lock_guard lock(mutex_);
            return accepted_ >= n && session_ != nullptr;
        });
        return Session();
    }
    bool WaitForEnded(int n) {
        return WaitUntil([&] {
            std::lock_guard lock(mutex_);
            return ended_ >= n;
        });
    }
    std::vector<wire::Request> Requests() {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    std::string ClientName() {
        std::lock_guard lock(mutex_);
        return clientName_;
    }
    std::string LastCloseReason() {
        std::lock_guard lock(mutex_);
        return closeReason_;
    }

    std::atomic<bool> refuse{false};
    std::atomic<bool> answer{true};

private:
    void Run() {
        while (!stop_) {
            wire::CSocket socket = listener_.Accept(20);
            if (!socket.Valid())
                continue;
            auto session = std::make_shared<wire::CPlcSession>(std::move(socket), options_);
            if (!session->Handshake())
                continue;
            {
                std::lock_guard lock(mutex_);
                session_ = session;
                clientName_ = session->ClientName();
                ++accepted_;
            }
            wire::Request request;
            for (;;) {
                auto event = session->Receive(request, 20);
                if (event == wire::CPlcSession::Event::Closed || stop_)
                    break;
                if (event != wire::CPlcSession::Event::Request)
                    continue;
                {
                    std::lock_guard lock(mutex_);
                    requests_.push_back(request);
                }
                if (answer)
                    session->SendAck(request.requestId, !refuse, refuse ? "not today" : "");
            }
            std::lock_guard lock(mutex_);
            closeReason_ = session->CloseReason();
            ++ended_;
            session_.reset();
        }
    }

    wire::PlcSessionOptions options_;
    wire::CListener listener_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::shared_ptr<wire::CPlcSession> session_;
    std::vector<wire::Request> requests_;
    std::string clientName_;
    std::string closeReason_;
    int accepted_ = 0;
    int ended_ = 0;
    std::thread thread_;
};

// A PLC that runs a script on the raw socket of the one connection it accepts: for peers that
// break the protocol.
class ScriptedPlc {
public:
    explicit ScriptedPlc(std::function<void(int fd, wire::CFrameParser& parser)> script) {
        EXPECT_TRUE(listener_.Listen("127.0.0.1", 0));
        thread_ = std::thread([this, script] {
            wire::CSocket socket = listener_.Accept(5000);
            wire::CFrameParser parser;
            if (socket.Valid())
                script(socket.Get(), parser);
        });
    }
    ~ScriptedPlc() { thread_.join(); }
    unsigned Port() const { return listener_.Port(); }

private:
    wire::CListener listener_;
    std::thread thread_;
};

// Script steps.
bool ReadFrame(int fd, wire::CFrameParser& parser, wire::FrameView& frame, int ms = 3000,
               bool skipHeartbeats = true) {
    auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        auto r = parser.Next(frame);
        if (r == wire::CFrameParser::Result::Frame) {
            if (skipHeartbeats && frame.header.type == FrameType::Heartbeat)
                continue;
            return true;
        }
        if (r == wire::CFrameParser::Result::Error || Clock::now() >= deadline)
            return false;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 10) <= 0)
            continue;
        auto room = parser.Prepare(4096);
        ssize_t n = ::recv(fd, room.data(), room.size(), 0);
        if (n <= 0)
            return false;
        parser.Commit(static_cast<size_t>(n));
    }
}

void SendBytes(int fd, const std::vector<uint8_t>& bytes) {
    wire::SendAll(fd, bytes.data(), bytes.size());
}

void AnswerHello(int fd, wire::CFrameParser& parser) {
    wire::FrameView hello;
    ASSERT_TRUE(ReadFrame(fd, parser, hello));
    ASSERT_EQ(hello.header.type, FrameType::ClientHello);
    std::vector<uint8_t> reply;
    wire::EncodeServerHello(reply, "scripted PLC");
    SendBytes(fd, reply);
}

// Reads (and drops) everything until the client closes or ms pass.
void DrainUntilClosed(int fd, int ms) {
    auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    uint8_t sink[4096];
    while (Clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 10) > 0 && ::recv(fd, sink, sizeof sink, 0) <= 0)
            return;
    }
}

std::vector<uint8_t> Pattern(size_t n, uint8_t seed) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = static_cast<uint8_t>(seed + i * 31 + (i >> 8));
    return v;
}

wire::Request Expect(FrameType type, std::function<void(wire::Request&)> fill = {}) {
    wire::Request r;
    r.type = type;
    if (fill)
        fill(r);
    return r;
}

} // namespace

TEST(RemoteClient, ConnectsAfterTheHandshakeAndSaysGoodbyeOnDisconnect) {
    TestPlc plc;
    CVeskRemoteClient client(Quick());
    Inbox inbox;
    ASSERT_TRUE(Connect(client, inbox, plc.Port()));
    ASSERT_NE(plc.WaitForSession(), nullptr);
    EXPECT_EQ(plc.ClientName(), "VeskVedAru");
    EXPECT_FALSE(Connect(client, inbox, plc.Port())) << "already connected";

    EXPECT_TRUE(client.Disconnect());
    ASSERT_TRUE(plc.WaitForEnded(1));
    EXPECT_EQ(plc.LastCloseReason(), "client said goodbye");
    EXPECT_TRUE(client.Disconnect()) << "a second Disconnect is harmless";
    EXPECT_TRUE(LinkLostEvents(inbox).empty()) << "an orderly disconnect is no link loss";
}

TEST(RemoteClient, EveryOperationSendsItsRequestAndReturnsThePlcsAnswer) {
    struct Op {
        std::function<bool(CVeskRemoteClient&)> call;
        wire::Request expected;
    };
    using R = wire::Request;
    const Op ops[] = {
        {[](auto& c) { return c.Subscribe(2, 3000); },
         Expect(FrameType::Subscribe, [](R& r) { r.device = 2, r.recordType = 3000; })},
        {[](auto& c) { return c.Unsubscribe(3, 3100); },
         Expect(FrameType::Unsubscribe, [](R& r) { r.device = 3, r.recordType = 3100; })},
        {[](auto& c) { return c.PingEnable(1, true); },
         Expect(FrameType::PingEnable, [](R& r) { r.device = 1, r.on = true; })},
        {[](auto& c) { return c.SetRange(2, 150.5f); },
         Expect(FrameType::SetRange, [](R& r) { r.device = 2, r.value = 150.5f; })},
        {[](auto& c) { return c.TxPower(1, 87.5f); },
         Expect(FrameType::TxPower, [](R& r) { r.device = 1, r.value = 87.5f; })},
        {[](auto& c) { return c.RxGain(0, -6); },
         Expect(FrameType::RxGain, [](R& r) { r.device = 0, r.gain = -6; })},
        {[](auto& c) { return c.SetDuration(2, 66.7f); },
         Expect(FrameType::SetDuration, [](R& r) { r.device = 2, r.value = 66.7f; })},
        {[](auto& c) { return c.SetPulse(1, "lf_chirp_%n.pls"); },
         Expect(FrameType::SetPulse, [](R& r) { r.device = 1, r.text = "lf_chirp_%n.pls"; })},
        {[](auto& c) { return c.GetPulseFiles(0); },
         Expect(FrameType::GetPulseFiles, [](R& r) { r.device = 0; })},
        {[](auto& c) { return c.Logging(true); }, Expect(FrameType::Logging, [](R& r) { r.on = true; })},
        {[](auto& c) { return c.LoggingSetup(512, 40); },
         Expect(FrameType::LoggingSetup, [](R& r) { r.maxFileSizeMB = 512, r.overlapRecords = 40; })},
        {[](auto& c) { return c.SetPath("/data/line 12"); },
         Expect(FrameType::SetPath, [](R& r) { r.text = "/data/line 12"; })},
        {[](auto& c) { return c.Shutdown(1); }, Expect(FrameType::Shutdown, [](R& r) { r.osToo = 1; })},
        {[](auto& c) { return c.Alarm(9, EALARM_DISABLE); },
         Expect(FrameType::Alarm, [](R& r) { r.alarmCode = 9, r.alarmAction = 0; })},
        {[](auto& c) { return c.AutoHealthCheck(true, 30000); },
         Expect(FrameType::AutoHealthCheck, [](R& r) { r.on = true, r.intervalMs = 30000; })},
        {[](auto& c) { return c.ReportAlarms(); }, Expect(FrameType::ReportAlarms)},
        {[](auto& c) { return c.Report(); }, Expect(FrameType::Report)},
        {[](auto& c) { return c.RunList(); }, Expect(FrameType::RunList)},
        {[](auto& c) { return c.Modules(); }, Expect(FrameType::Modules)},
        {[](auto& c) { return c.Version(); }, Expect(FrameType::Version)},
        {[](auto& c) { return c.Health(); }, Expect(FrameType::Health)},
    };
    ASSERT_EQ(std::size(ops), size_t{wire::kLastRequest - wire::kFirstRequest + 1});

    TestPlc plc;
    CVeskRemoteClient client(Quick());
    Inbox inbox;
    ASSERT_TRUE(Connect(client, inbox, plc.Port()));
    uint32_t lastId = 0;
    for (const Op& op : ops) {
        SCOPED_TRACE(wire::FrameTypeName(op.expected.type));
        for (bool refuse : {false, true}) {
            plc.refuse = refuse;
            size_t before = plc.Requests().size();
            EXPECT_EQ(op.call(client), !refuse);
            auto requests = plc.Requests();
            ASSERT_EQ(requests.size(), before + 1);
            wire::Request got = requests.back();
            EXPECT_GT(got.requestId, lastId) << "ids count up";
            lastId = got.requestId;
            wire::Request expected = op.expected;
            expected.requestId = got.requestId;
            EXPECT_EQ(got, expected);
        }
    }
}

TEST(RemoteClient, RequestsWithoutALinkOrWithUnsendableTextFailWithoutAFrame) {
    CVeskRemoteClient idle(Quick());
    auto t0 = Clock::now();
    EXPECT_FALSE(idle.Subscribe(2, 3000));
    EXPECT_FALSE(idle.Health());
    EXPECT_LT(MsSince(t0), 100);
    EXPECT_TRUE(idle.Disconnect()) << "nothing to disconnect is no failure";

    Inbox inbox;
    for (const char* address : {"localhost", "127.0.0", "256.0.0.1", "", static_cast<const char*>(nullptr)})
        EXPECT_FALSE(idle.Connect(Inbox::OnStatus, &inbox, Inbox::OnRecord, &inbox, address, 4000))
            << address;

    TestPlc plc;
    CVeskRemoteClient client(Quick());
    ASSERT_TRUE(Connect(client, inbox, plc.Port()));
    EXPECT_FALSE(client.SetPath(nullptr));
    EXPECT_FALSE(client.SetPulse(1, nullptr));
    EXPECT_FALSE(client.SetPath(std::string(wire::kMaxText + 1, 'p').c_str()));
    EXPECT_TRUE(plc.Requests().empty());
    EXPECT_TRUE(client.SetPath(std::string(wire::kMaxText, 'p').c_str())) << "the longest text still goes";
    EXPECT_TRUE(client.Health()) << "the link survives the refused texts";
}

TEST(RemoteClient, UnansweredRequestTimesOutAndItsLateAnswerIsIgnored) {
    ScriptedPlc plc([](int fd, wire::CFrameParser& parser) {
        AnswerHello(fd, parser);
        wire::FrameView first, second;
        ASSERT_TRUE(ReadFrame(fd, parser, first));
        uint32_t firstId = first.header.requestId;
        ASSERT_TRUE(ReadFrame(fd, parser, second)); // sent only after the first one timed out
        std::vector<uint8_t> acks;
        wire::EncodeAck(acks, firstId, wire::AckResult::Accepted);
        wire::EncodeAck(acks, second.header.requestId, wire::AckResult::Refused, "busy");
        SendBytes(fd, acks);
        DrainUntilClosed(fd, 3000);
    });
    VeskLinkTimeouts t = Quick();
    t.ackMs = 300;
    t.silenceMs = 5000; // this PLC sends no heartbeats
    CVeskRemoteClient client(t);
    Inbox inbox;
    ASSERT_TRUE(Connect(client, inbox, plc.Port()));
    auto t0 = Clock::now();
    EXPECT_FALSE(client.Version());
    EXPECT_GE(MsSince(t0), 290);
    EXPECT_FALSE(client.Health()) << "the late acceptance of the first request is not the second's answer";
    EXPECT_TRUE(client.Disconnect());
}

TEST(RemoteClient, RecordsAndStatusMessagesArriveWholeAndInOrder) {
    TestPlc plc;
    CVeskRemoteClient client(Quick());
    Inbox inbox;
    ASSERT_TRUE(Connect(client, inbox, plc.Port()));
    auto session = plc.WaitForSession();
    ASSERT_NE(session, nullptr);

    std::vector<Inbox::Item> sent;
    const size_t sizes[] = {1, 48, 1500, 65536 + 3, 2'097'152, 300, 7};
    for (int i = 0; i < 28; ++i) {
        bool status = i % 3 == 1;
        sent.push_back({status, Pattern(sizes[i % std::size(sizes)], static_cast<uint8_t>(i))});
        const auto& b = sent.back().bytes;
        ASSERT_TRUE(status ? session->SendStatus(b.data(), b.size())
                           : session->SendRecord(b.data(), b.size()));
    }
    ASSERT_TRUE(WaitUntil([&] { return inbox.calls.load() >= static_cast<int>(sent.size()); }));
    EXPECT_TRUE(inbox.Items() == sent);
}

TEST(RemoteClient, NoCallbackRunsAfterDisconnectOrDestruction) {
    for (bool byDestruction : {false, true}) {
        SCOPED_TRACE(byDestruction ? "destruction" : "Disconnect");
        TestPlc plc;
        Inbox inbox;
        auto client = std::make_unique<CVeskRemoteClient>(Quick());
        ASSERT_TRUE(Connect(*client, inbox, plc.Port()));
        auto session = plc.WaitForSession();
        ASSERT_NE(session, nullptr);
        std::atomic<bool> stop{false};
        std::thread streamer([&] {
            auto record = Pattern(2000, 3);
            while (!stop && session->SendRecord(record.data(), record.size())) {
            }
        });
        ASSERT_TRUE(WaitUntil([&] { return inbox.calls.load() > 50; }));
        if (byDestruction)
            client.reset();
        else
            EXPECT_TRUE(client->Disconnect());
        inbox.closed = true;
        EXPECT_TRUE(plc.WaitForEnded(1)); // the PLC keeps sending until it sees the link end
        stop = true;
        streamer.join();
        EXPECT_EQ(inbox.lateCalls.load(), 0);
        EXPECT_TRUE(LinkLostEvents(inbox).empty());
    }
}

TEST(RemoteClient, DisconnectWaitsForACallbackInProgress) {
    TestPlc plc;
    CVeskRemoteClient client(Quick());
    Inbox inbox;
    std::atomic<bool> inside{false}, finished{false};
    inbox.during = [&] {
        if (inside.exchange(true))
            return;
        std::this_thread::sleep_for(300ms); // a slow consumer
        finished = true;
    };
    ASSERT_TRUE(Connect(client, inbox, plc.Port()));
    auto session = plc.WaitForSession();
    ASSERT_NE(session, nullptr);
    auto record = Pattern(100, 1);
    for (int i = 0; i < 5; ++i)
        session->SendRecord(record.data(), record.size());
    ASSERT_TRUE(WaitUntil([&] { return inside.load(); }));
    EXPECT_TRUE(client.Disconnect());
    EXPECT_TRUE(finished.load()) << "Disconnect returned while a callback still ran";
    inbox.closed = true;
    EXPECT_EQ(inbox.calls.load(), 1) << "the records queued behind the slow one are not delivered";
}

// A PLC streaming as fast as the link takes it: Disconnect still returns at once and its goodbye
// is on the wire at once, however much waits in the socket behind it.
TEST(RemoteClient, DisconnectInAFloodReachesTheWirePromptly) {
    std::atomic<Clock::rep> goodbyeAt{0};
    ScriptedPlc plc([&](int fd, wire::CFrameParser& parser) {
        AnswerHello(fd, parser);
        const auto record = Pattern(1000, 5);
        std::vector<uint8_t> burst;
        for (int i = 0; i < 64; ++i)
            wire::EncodeRecord(burst, record.data(), record.size());
        size_t at = 0;
        const auto end = Clock::now() + 10s;
        while (Clock::now() < end) {
            pollfd p{fd, POLLIN | POLLOUT, 0};
            if (::poll(&p, 1, 10) <= 0)
                continue;
            if (p.revents & POLLIN) {
                auto room = parser.Prepare(4096);
                const ssize_t n = ::recv(fd, room.data(), room.size(), MSG_DONTWAIT);
                if (n <= 0)
                    return;
                parser.Commit(static_cast<size_t>(n));
                wire::FrameView f;
                while (parser.Next(f) == wire::CFrameParser::Result::Frame)
                    if (f.header.type == FrameType::Goodbye) {
                        goodbyeAt = Clock::now().time_since_epoch().count();
                        return;
                    }
            }
            if (p.revents & POLLOUT) {
                const ssize_t n =
                    ::send(fd, burst.data() + at, burst.size() - at, MSG_DONTWAIT | MSG_NOSIGNAL);
                if (n > 0)
                    at = (at + static_cast<size_t>(n)) % burst.size();
            }
        }
    });
    VeskLinkTimeouts t = Quick();
    t.silenceMs = 5000;
    CVeskRemoteClient client(t);
    Inbox inbox;
    ASSERT_TRUE(Connect(client, inbox, plc.Port()));
    ASSERT_TRUE(WaitUntil([&] { return inbox.calls.load() > 2000; }));
    const auto t0 = Clock::now();
    EXPECT_TRUE(client.Disconnect());
    EXPECT_LT(MsSince(t0), 500) << "Disconnect returned late";
    ASSERT_TRUE(WaitUntil([&] { return goodbyeAt.load() != 0; }, 2000ms));
    const auto onTheWire = Clock::time_point(Clock::duration(goodbyeAt.load())) - t0;
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(onTheWire).count(), 500);
    EXPECT_TRUE(LinkLostEvents(inbox).empty()) << "a Disconnect is no link loss";
}

// Whatever the PLC does, a Disconnect from another thread returns within 100 ms and ends what
// that thread waits for: a request without an answer, a hello that never comes, and a send that
// a PLC which stopped reading has blocked (no send timeout here, so it would block for ever).
TEST(RemoteClient, DisconnectReturnsAtOnceWhateverThePlcDoes) {
    enum class Stuck { OnTheAnswer, OnTheHello, OnASend };
    const struct {
        const char* what;
        Stuck stuck;
    } cases[] = {
        {"a request the PLC never answers", Stuck::OnTheAnswer},
        {"a Connect whose hello never comes", Stuck::OnTheHello},
        {"a send into a PLC that stopped reading", Stuck::OnASend},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::atomic<bool> done{false};
        ScriptedPlc plc([&](int fd, wire::CFrameParser& parser) {
            if (c.stuck != Stuck::OnTheHello)
                AnswerHello(fd, parser);
            if (c.stuck == Stuck::OnTheAnswer) {
                DrainUntilClosed(fd, 8000);
                return;
            }
            WaitUntil([&] { return done.load(); }, 8000ms); // reads nothing
        });
        VeskLinkTimeouts t = Quick();
        t.handshakeMs = 5000;
        t.ackMs = c.stuck == Stuck::OnASend ? 0 : 5000; // 0: no send timeout, no wait for answers
        t.silenceMs = 8000;
        CVeskRemoteClient client(t);
        Inbox inbox;
        std::atomic<int> requests{0};
        std::atomic<bool> connected{false};
        const std::string text(1000, 'p'); // outlives the caller thread
        std::thread caller;
        if (c.stuck == Stuck::OnTheHello) {
            caller = std::thread([&] { connected = Connect(client, inbox, plc.Port()); });
            std::this_thread::sleep_for(100ms);
        } else {
            ASSERT_TRUE(Connect(client, inbox, plc.Port()));
            caller = std::thread([&] {
                while (!done) {
                    if (c.stuck == Stuck::OnASend)
                        client.SetPulse(0, text.c_str());
                    else
                        client.Version();
                    ++requests;
                    if (!client.LinkUp())
                        return;
                }
            });
            // Stuck once no request has ended for a while.
            int seen = -1;
            ASSERT_TRUE(WaitUntil([&] {
                const int now = requests.load();
                const bool still = now == seen;
                seen = now;
                std::this_thread::sleep_for(100ms);
                return still;
            }));
        }
        const auto t0 = Clock::now();
        EXPECT_TRUE(client.Disconnect());
        EXPECT_LT(MsSince(t0), 100) << "Disconnect returned late";
        EXPECT_FALSE(client.LinkUp());
        done = true;
        caller.join();
        EXPECT_LT(MsSince(t0), 300) << "the waiting thread was not released";
        EXPECT_FALSE(connected.load());
        EXPECT_TRUE(LinkLostEvents(inbox).empty()) << "a Disconnect is no link loss";
    }
}

TEST(RemoteClient, ConnectAndDisconnectFromInsideACallbackAreRefused) {
    TestPlc plc;
    CVeskRemoteClient client(Quick());
    Inbox inbox;
    std::atomic<int> disconnectResult{-1}, connectResult{-1};
    inbox.during = [&] {
        if (disconnectResult.load() == -1) {
            disconnectResult = client.Disconnect();
            connectResult = Connect(client, inbox, plc.Port());
        }
    };
    ASSERT_TRUE(Connect(client, inbox, plc.Port()));
    auto session = plc.WaitForSession();
    ASSERT_NE(session, nullptr);
    const uint8_t status[] = {1};
    session->SendStatus(status, 1);
    ASSERT_TRUE(WaitUntil([&] { return connectResult.load() != -1; }));
    EXPECT_EQ(disconnectResult.load(), 0);
    EXPECT_EQ(connectResult.load(), 0);
    EXPECT_TRUE(client.Health()) << "the link is untouched";
    EXPECT_TRUE(client.Disconnect());
}

TEST(RemoteClient, ClosedPortFailsFast) {
    wire::CListener listener;
    ASSERT_TRUE(listener.Listen("127.0.0.1", 0));
    unsigned port = listener.Port();
    listener.Close();
    CVeskRemoteClient client; // default timeouts: refusal must not wait for them
    Inbox inbox;
    auto t0 = Clock::now();
    EXPECT_FALSE(Connect(client, inbox, port));
    EXPECT_LT(MsSince(t0), 1000);
}

// Ports 1 to 65535 are tried, others refused before any socket is made.
TEST(RemoteClient, PortsOneTo65535AreTriedOthersRefused) {
    const struct {
        unsigned port;
        bool tried;
    } cases[] = {{0, false}, {1, true}, {65535, true}, {65536, false}};
    for (const auto& c : cases) {
        std::string why;
        const wire::CSocket socket = wire::ConnectTcp("127.0.0.1", c.port, 200, &why);
        EXPECT_EQ(why != "port out of range", c.tried) << c.port << ": " << why;
    }
}

TEST(RemoteClient, SilentPlcFailsTheConnectWithinTheHandshakeTimeout) {
    ScriptedPlc plc([](int fd, wire::CFrameParser&) { DrainUntilClosed(fd, 8000); });
    CVeskRemoteClient client; // the default 3 s
    Inbox inbox;
    auto t0 = Clock::now();
    EXPECT_FALSE(Connect(client, inbox, plc.Port()));
    auto ms = MsSince(t0);
    EXPECT_GE(ms, wire::kHandshakeTimeoutMs - 50);
    EXPECT_LT(ms, wire::kHandshakeTimeoutMs + 1000);
    EXPECT_EQ(inbox.calls.load(), 0);
}

// The hello has its own deadline, apart from the acknowledgement timeout: a short handshake
// timeout ends the wait for a silent PLC early, and a long one waits for a slow PLC's hello even
// when acknowledgements time out sooner.
TEST(RemoteClient, HandshakeDeadlineIsItsOwnTimeout) {
    struct Case {
        int handshakeMs;
        int ackMs;
        int helloAfterMs; // -1: never
        bool connects;
    };
    const Case cases[] = {
        {300, 3000, -1, false},
        {2000, 200, 700, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "handshake " << c.handshakeMs << " ms, ack " << c.ackMs << " ms");
        ScriptedPlc plc([&](int fd, wire::CFrameParser& parser) {
            wire::FrameView hello;
            ASSERT_TRUE(ReadFrame(fd, parser, hello));
            if (c.helloAfterMs >= 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(c.helloAfterMs)); // a slow PLC
                std::vector<uint8_t> reply;
                wire::EncodeServerHello(reply, "slow PLC");
                SendBytes(fd, reply);
            }
            DrainUntilClosed(fd, 4000);
        });
        VeskLinkTimeouts t = Quick();
        t.handshakeMs = c.handshakeMs;
        t.ackMs = c.ackMs;
        t.silenceMs = 3000;
        CVeskRemoteClient client(t);
        Inbox inbox;
        auto t0 = Clock::now();
        EXPECT_EQ(Connect(client, inbox, plc.Port()), c.connects);
        const auto ms = MsSince(t0);
        if (c.connects) {
            EXPECT_GE(ms, c.helloAfterMs - 50);
        } else {
            EXPECT_GE(ms, c.handshakeMs - 50);
            EXPECT_LT(ms, c.handshakeMs + 700);
        }
        client.Disconnect();
    }
}

TEST(RemoteClient, WrongAnswerToTheHelloFailsTheConnectAtOnce) {
    auto text = [](const char* s) {
        std::vector<uint8_t> p = {static_cast<uint8_t>(std::strlen(s)), 0};
        p.insert(p.end(), s, s + std::strlen(s));
        return p;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> reply;
    };
    std::vector<Case> cases;
    {
        std::vector<uint8_t> b;
        wire::EncodeHelloRefused(b, "Protocol version 1 is not supported; this PLC speaks version 2");
        cases.push_back({"refused", b});
        b.clear();
        auto name = text("PLC v2");
        wire::EncodeFrame(b, FrameType::ServerHello, 0, name.data(), name.size(), 2);
        cases.push_back({"server hello of version 2", b});
        b.clear();
        const uint8_t record[] = {1, 2, 3};
        wire::EncodeRecord(b, record, 3);
        cases.push_back({"record before the hello", b});
        cases.push_back({"garbage", Pattern(64, 9)});
        cases.push_back({"nothing, then close", {}});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedPlc plc([&](int fd, wire::CFrameParser& parser) {
            wire::FrameView hello;
            ASSERT_TRUE(ReadFrame(fd, parser, hello));
            SendBytes(fd, c.reply);
            if (!c.reply.empty())
                DrainUntilClosed(fd, 3000);
        });
        CVeskRemoteClient client;
        Inbox inbox;
        auto t0 = Clock::now();
        EXPECT_FALSE(Connect(client, inbox, plc.Port()));
        EXPECT_LT(MsSince(t0), 1000);
    }
}

TEST(RemoteClient, FramesThatCameWithTheServerHelloAreDelivered) {
    const auto status = Pattern(40, 8);
    ScriptedPlc plc([&](int fd, wire::CFrameParser& parser) {
        wire::FrameView hello;
        ASSERT_TRUE(ReadFrame(fd, parser, hello));
        std::vector<uint8_t> b;
        wire::EncodeServerHello(b, "eager PLC");
        wire::EncodeStatus(b, status.data(), status.size()); // in the same segment as the hello
        SendBytes(fd, b);
        DrainUntilClosed(fd, 3000);
    });
    VeskLinkTimeouts t = Quick();
    t.silenceMs = 3000;
    CVeskRemoteClient client(t);
    Inbox inbox;
    ASSERT_TRUE(Connect(client, inbox, plc.Port()));
    ASSERT_TRUE(WaitUntil([&] { return inbox.calls.load() > 0; }, 1000ms));
    EXPECT_EQ(inbox.Items()[0], (Inbox::Item{true, status}));
    EXPECT_TRUE(client.Disconnect());
}

TEST(PlcSession, RefusesAClientOfAnotherVersionWithAReason) {
    wire::CListener listener;
    ASSERT_TRUE(listener.Listen("127.0.0.1", 0));
    std::atomic<int> handshake{-1};
    std::thread plc([&] {
        wire::CPlcSession session(listener.Accept(3000));
        handshake = session.Handshake();
    });
    wire::CSocket socket = wire::ConnectTcp("127.0.0.1", listener.Port(), 1000);
    ASSERT_TRUE(socket.Valid());
    std::vector<uint8_t> hello;
    wire::EncodeClientHello(hello, "console of tomorrow", 2);
    SendBytes(socket.Get(), hello);
    wire::CFrameParser parser;
    wire::FrameView reply;
    ASSERT_TRUE(ReadFrame(socket.Get(), parser, reply));
    EXPECT_EQ(reply.header.type, FrameType::HelloRefused);
    std::string_view reason;
    ASSERT_TRUE(wire::DecodeText(reply, reason));
    EXPECT_NE(reason.find("version 2"), std::string_view::npos) << reason;
    EXPECT_FALSE(ReadFrame(socket.Get(), parser, reply, 2000)) << "the PLC closes after refusing";
    plc.join();
    EXPECT_EQ(handshake.load(), 0);
}

TEST(PlcSession, EndsTheLinkOnASilentOrMisbehavingClient) {
    struct Case {
        const char* what;
        std::vector<uint8_t> after; // sent after a good hello; empty: nothing at all
        const char* reason;
    };
    std::vector<Case> cases;
    {
        cases.push_back({"silence", {}, "client fell silent"});
        std::vector<uint8_t> b;
        const uint8_t record[] = {1};
        wire::EncodeRecord(b, record, 1);
        cases.push_back({"a record from the client", b, "unexpected Record frame from the client"});
        cases.push_back({"garbage", Pattern(32, 5), "bad frame magic"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wire::CListener listener;
        ASSERT_TRUE(listener.Listen("127.0.0.1", 0));
        std::string reason;
        long long ms = 0;
        std::thread plc([&] {
            wire::PlcSessionOptions o;
            o.silenceTimeoutMs = 400;
            wire::CPlcSession session(listener.Accept(3000), o);
            ASSERT_TRUE(session.Handshake());
            auto t0 = Clock::now();
            wire::Request r;
            while (session.Receive(r, 50) != wire::CPlcSession::Event::Closed)
                ASSERT_LT(MsSince(t0), 3000);
            ms = MsSince(t0);
            reason = session.CloseReason();
        });
        wire::CSocket socket = wire::ConnectTcp("127.0.0.1", listener.Port(), 1000);
        std::vector<uint8_t> hello;
        wire::EncodeClientHello(hello, "raw client");
        SendBytes(socket.Get(), hello);
        SendBytes(socket.Get(), c.after);
        plc.join();
        EXPECT_EQ(reason, c.reason);
        if (c.after.empty()) {
            EXPECT_GE(ms, 350);
        }
    }
}

TEST(RemoteClient, LinkLossIsOneStandingEventOfCode15AndTheClientRecovers) {
    TestPlc plc;
    CVeskRemoteClient client(Quick());
    Inbox inbox;
    ASSERT_TRUE(Connect(client, inbox, plc.Port()));
    auto session = plc.WaitForSession(1);
    ASSERT_NE(session, nullptr);
    auto record = Pattern(500, 2);
    session->SendRecord(record.data(), record.size());
    session->Close(); // the PLC drops the link without a goodbye

    ASSERT_TRUE(WaitUntil([&] { return !LinkLostEvents(inbox).empty(); }, 1000ms));
    auto items = inbox.Items();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0], (Inbox::Item{false, record})) << "what came before the loss is delivered first";
    StatusEvent e = DecodeStatus(items[1].bytes);
    EXPECT_EQ(e.type, EMESSAGE_EVENT);
    EXPECT_NE(e.mode, EMODE_CLEARED);
    EXPECT_EQ(e.value, 15);
    EXPECT_EQ(e.text.rfind("Link to PLC lost", 0), 0u) << e.text;

    auto t0 = Clock::now();
    EXPECT_FALSE(client.Subscribe(2, 3000));
    EXPECT_LT(MsSince(t0), 100) << "requests after the loss fail at once";
    EXPECT_TRUE(client.Disconnect());
    EXPECT_EQ(LinkLostEvents(inbox).size(), 1u);

    ASSERT_TRUE(Connect(client, inbox, plc.Port())) << "a new link after the loss";
    ASSERT_NE(plc.WaitForSession(2), nullptr);
    EXPECT_TRUE(client.Subscribe(2, 3000));
    EXPECT_TRUE(client.Disconnect());
}

TEST(RemoteClient, ConnectAfterLinkLossNeedsNoDisconnectFirst) {
    TestPlc plc;
    CVeskRemoteClient client(Quick());
    Inbox inbox;
    ASSERT_TRUE(Connect(client, inbox, plc.Port()));
    plc.WaitForSession(1)->Close();
    ASSERT_TRUE(WaitUntil([&] { return !LinkLostEvents(inbox).empty(); }, 1000ms));
    ASSERT_TRUE(Connect(client, inbox, plc.Port()));
    EXPECT_TRUE(client.Health());
}

TEST(RemoteClient, PendingRequestFailsAtOnceWhenTheLinkIsLost) {
    ScriptedPlc plc([](int fd, wire::CFrameParser& parser) {
        AnswerHello(fd, parser);
        wire::FrameView request;
        ASSERT_TRUE(ReadFrame(fd, parser, request));
        ::shutdown(fd, SHUT_RDWR); // and never answer
    });
    CVeskRemoteClient client; // the default 3 s acknowledgement timeout
    Inbox inbox;
    ASSERT_TRUE(Connect(client, inbox, plc.Port()));
    auto t0 = Clock::now();
    EXPECT_FALSE(client.Modules());
    EXPECT_LT(MsSince(t0), 1000);
    EXPECT_TRUE(WaitUntil([&] { return LinkLostEvents(inbox).size() == 1; }, 1000ms));
}

TEST(RemoteClient, GoodbyeFromThePlcIsALinkLossCarryingItsReason) {
    TestPlc plc;
    CVeskRemoteClient client(Quick());
    Inbox inbox;
    ASSERT_TRUE(Connect(client, inbox, plc.Port()));
    plc.WaitForSession()->SendGoodbye("PLC shutting down");
    ASSERT_TRUE(WaitUntil([&] { return !LinkLostEvents(inbox).empty(); }, 1000ms));
    std::string text = LinkLostEvents(inbox)[0].text;
    EXPECT_NE(text.find("PLC shutting down"), std::string::npos) << text;
}

TEST(RemoteClient, HeartbeatsKeepAnIdleLinkUpBothWays) {
    wire::PlcSessionOptions o;
    o.heartbeatIntervalMs = 100;
    o.silenceTimeoutMs = 600;
    TestPlc plc(o);
    CVeskRemoteClient client(Quick()); // also 100 ms / 600 ms
    Inbox inbox;
    ASSERT_TRUE(Connect(client, inbox, plc.Port()));
    ASSERT_NE(plc.WaitForSession(), nullptr);
    std::this_thread::sleep_for(1500ms); // idle for over twice the silence timeout
    EXPECT_EQ(inbox.calls.load(), 0) << "no link-lost event";
    EXPECT_NE(plc.Session(), nullptr) << "the PLC still holds the link";
    EXPECT_TRUE(client.Health());
}

// A PLC that streams without pause still hears the client's heartbeats at their interval:
// traffic coming in is no reason to stay quiet, and no reason to send more.
TEST(RemoteClient, HeartbeatsGoOutAtTheirIntervalWhileThePlcStreams) {
    constexpr int kStreamMs = 1200;
    std::atomic<int> heartbeats{0};
    std::atomic<int> otherFrames{0};
    std::atomic<bool> streamed{false};
    ScriptedPlc plc([&](int fd, wire::CFrameParser& parser) {
        AnswerHello(fd, parser);
        const auto record = Pattern(200, 3);
        std::vector<uint8_t> frame;
        wire::EncodeRecord(frame, record.data(), record.size());
        const auto end = Clock::now() + std::chrono::milliseconds(kStreamMs);
        while (Clock::now() < end) {
            SendBytes(fd, frame);
            std::this_thread::sleep_for(2ms);
            for (;;) { // everything the client sent meanwhile
                wire::FrameView f;
                auto r = parser.Next(f);
                if (r == wire::CFrameParser::Result::Frame) {
                    ++(f.header.type == FrameType::Heartbeat ? heartbeats : otherFrames);
                    continue;
                }
                if (r == wire::CFrameParser::Result::Error)
                    return;
                auto room = parser.Prepare(4096);
                ssize_t n = ::recv(fd, room.data(), room.size(), MSG_DONTWAIT);
                if (n <= 0)
                    break;
                parser.Commit(static_cast<size_t>(n));
            }
        }
        streamed = true;
        DrainUntilClosed(fd, 2000);
    });
    VeskLinkTimeouts t = Quick(); // a heartbeat every 100 ms
    CVeskRemoteClient client(t);
    Inbox inbox;
    ASSERT_TRUE(Connect(client, inbox, plc.Port()));
    ASSERT_TRUE(WaitUntil([&] { return streamed.load(); }));
    EXPECT_GE(inbox.calls.load(), 50) << "the PLC streamed";
    EXPECT_TRUE(LinkLostEvents(inbox).empty());
    client.Disconnect();
    const int expected = kStreamMs / t.heartbeatMs;
    EXPECT_GE(heartbeats.load(), expected / 2);
    EXPECT_LE(heartbeats.load(), expected * 2);
    EXPECT_EQ(otherFrames.load(), 0);
}

TEST(RemoteClient, SlowCallbackIsNotTakenForASilentPlc) {
    wire::PlcSessionOptions o;
    o.heartbeatIntervalMs = 100;
    TestPlc plc(o);
    CVeskRemoteClient client(Quick()); // 600 ms of silence ends the link
    Inbox inbox;
    std::atomic<bool> slowBegun{false}, slowDone{false};
    inbox.during = [&] {
        if (slowBegun.exchange(true))
            return;
        std::this_thread::sleep_for(900ms); // the PLC's heartbeats pile up meanwhile
        slowDone = true;
    };
    ASSERT_TRUE(Connect(client, inbox, plc.Port()));
    auto session = plc.WaitForSession();
    ASSERT_NE(session, nullptr);
    const uint8_t record[] = {42};
    session->SendRecord(record, 1);
    ASSERT_TRUE(WaitUntil([&] { return slowDone.load(); }));
    EXPECT_TRUE(client.Health()) << "link still up after the slow callback";
    EXPECT_TRUE(LinkLostEvents(inbox).empty());
}

TEST(RemoteClient, PlcFallingSilentAfterTheHandshakeIsALinkLoss) {
    ScriptedPlc plc([](int fd, wire::CFrameParser& parser) {
        AnswerHello(fd, parser);
        DrainUntilClosed(fd, 5000); // no heartbeats, nothing
    });
    CVeskRemoteClient client(Quick());
    Inbox inbox;
    ASSERT_TRUE(Connect(client, inbox, plc.Port()));
    auto t0 = Clock::now();
    ASSERT_TRUE(WaitUntil([&] { return !LinkLostEvents(inbox).empty(); }, 2000ms));
    auto ms = MsSince(t0);
    EXPECT_GE(ms, Quick().silenceMs - 50);
    EXPECT_LT(ms, Quick().silenceMs + 500);
    EXPECT_FALSE(client.Version());
}

TEST(RemoteClient, RoguePlcEndsTheLinkNotTheProcess) {
    auto header = [](uint32_t magic, uint16_t version, uint16_t type, uint32_t length) {
        std::vector<uint8_t> h(wire::kHeaderSize);
        wire::WriteHeader(h.data(), wire::FrameHeader{version, static_cast<FrameType>(type), 0, length});
        for (int i = 0; i < 4; ++i)
            h[i] = static_cast<uint8_t>(magic >> (8 * i));
        return h;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* cause;
    };
    std::vector<Case> cases = {
        {"garbage", Pattern(4096, 77), "bad frame magic"},
        {"bad magic", header(0x12345678, 1, 0x0010, 4), "bad frame magic"},
        {"length of 4 GiB", header(wire::kMagic, 1, 0x0010, 0xFFFFFFFF), "too long"},
        {"one byte over the maximum", header(wire::kMagic, 1, 0x0011, wire::kMaxPayload + 1), "too long"},
        {"unknown type", header(wire::kMagic, 1, 0x0042, 0), "unknown frame type"},
        {"another version", header(wire::kMagic, 9, 0x0004, 0), "unsupported protocol version"},
        {"a request sent to the client", header(wire::kMagic, 1, 0x0113, 0), "unexpected Version frame"},
        {"ack with result 7",
         [&] {
             auto b = header(wire::kMagic, 1, 0x0006, 3);
             b.insert(b.end(), {7, 0, 0});
             return b;
         }(),
         "malformed"},
        {"cut in the middle of a record",
         [&] {
             auto b = header(wire::kMagic, 1, 0x0010, 1000);
             auto half = Pattern(500, 1);
             b.insert(b.end(), half.begin(), half.end());
             return b;
         }(),
         "closed the connection"},
    };
    const auto good = Pattern(64, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedPlc plc([&](int fd, wire::CFrameParser& parser) {
            AnswerHello(fd, parser);
            std::vector<uint8_t> b;
            wire::EncodeRecord(b, good.data(), good.size());
            b.insert(b.end(), c.bytes.begin(), c.bytes.end());
            SendBytes(fd, b);
            if (std::string(c.cause) == "closed the connection")
                ::shutdown(fd, SHUT_RDWR);
            DrainUntilClosed(fd, 3000);
        });
        CVeskRemoteClient client(Quick());
        Inbox inbox;
        ASSERT_TRUE(Connect(client, inbox, plc.Port()));
        ASSERT_TRUE(WaitUntil([&] { return !LinkLostEvents(inbox).empty(); }, 1000ms));
        auto items = inbox.Items();
        ASSERT_EQ(items.size(), 2u) << "the good record, then the loss; nothing of the bad frame: "
                                    << LinkLostEvents(inbox)[0].text;
        EXPECT_EQ(items[0], (Inbox::Item{false, good}));
        std::string text = LinkLostEvents(inbox)[0].text;
        EXPECT_NE(text.find(c.cause), std::string::npos) << text;
        EXPECT_TRUE(client.Disconnect());
    }
}

TEST(RemoteClient, LinkLossRacingDisconnectNeverCallsBackLate) {
    TestPlc plc;
    for (int round = 0; round < 25; ++round) {
        SCOPED_TRACE(round);
        CVeskRemoteClient client(Quick());
        Inbox inbox;
        ASSERT_TRUE(Connect(client, inbox, plc.Port()));
        auto session = plc.WaitForSession(round + 1);
        ASSERT_NE(session, nullptr);
        std::thread killer([&] {
            if (round % 2)
                std::this_thread::sleep_for(std::chrono::microseconds(50 * round));
            session->Close();
        });
        EXPECT_TRUE(client.Disconnect());
        inbox.closed = true;
        killer.join();
        EXPECT_TRUE(plc.WaitForEnded(round + 1));
        EXPECT_EQ(inbox.lateCalls.load(), 0);
        EXPECT_LE(LinkLostEvents(inbox).size(), 1u);
    }
}
