#include "remotevesk/WireProtocol.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace wire;

namespace {

std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
    std::vector<uint8_t> out;
    for (int v : values)
        out.push_back(static_cast<uint8_t>(v));
    return out;
}

Request Make(FrameType type, auto fill) {
    Request r;
    r.type = type;
    r.requestId = 0x01020304;
    fill(r);
    return r;
}

// One request of every type, with values that show byte order and sign.
std::vector<Request> EveryRequest() {
    auto none = [](Request&) {};
    return {
        Make(FrameType::Subscribe, [](Request& r) { r.device = 2, r.recordType = 3000; }),
        Make(FrameType::Unsubscribe, [](Request& r) { r.device = 3, r.recordType = 3100; }),
        Make(FrameType::PingEnable, [](Request& r) { r.device = 1, r.on = true; }),
        Make(FrameType::SetRange, [](Request& r) { r.device = 2, r.value = 75.5f; }),
        Make(FrameType::TxPower, [](Request& r) { r.device = 1, r.value = -0.25f; }),
        Make(FrameType::RxGain, [](Request& r) { r.device = 0, r.gain = -12; }),
        Make(FrameType::SetDuration, [](Request& r) { r.device = 2, r.value = 125.0f; }),
        Make(FrameType::SetPulse, [](Request& r) { r.device = 1, r.text = "chirp 2-16kHz %s.pls"; }),
        Make(FrameType::GetPulseFiles, [](Request& r) { r.device = -1; }),
        Make(FrameType::Logging, [](Request& r) { r.on = true; }),
        Make(FrameType::LoggingSetup,
             [](Request& r) { r.maxFileSizeMB = 0xFFFFFFFF, r.overlapRecords = 25; }),
        Make(FrameType::SetPath, [](Request& r) { r.text = "D:\\Survey\\Line 7"; }),
        Make(FrameType::Shutdown, [](Request& r) { r.osToo = 1; }),
        Make(FrameType::Alarm, [](Request& r) { r.alarmCode = 4, r.alarmAction = 1; }),
        Make(FrameType::AutoHealthCheck, [](Request& r) { r.on = true, r.intervalMs = 60000; }),
        Make(FrameType::ReportAlarms, none),
        Make(FrameType::Report, none),
        Make(FrameType::RunList, none),
        Make(FrameType::Modules, none),
        Make(FrameType::Version, none),
        Make(FrameType::Health, none),
    };
}

FrameView ViewOf(const std::vector<uint8_t>& frame) {
    uint32_t magic = 0;
    FrameView v;
    v.header = ReadHeader(frame.data(), magic);
    v.payload = frame.data() + kHeaderSize;
    return v;
}

} // namespace

TEST(WireCodec, EveryRequestRoundTripsWithinItsTypeLimits) {
    auto requests = EveryRequest();
    ASSERT_EQ(requests.size(), size_t{kLastRequest - kFirstRequest + 1});
    for (const Request& r : requests) {
        SCOPED_TRACE(FrameTypeName(r.type));
        std::vector<uint8_t> frame;
        ASSERT_TRUE(EncodeRequest(frame, r));
        FrameView v = ViewOf(frame);
        EXPECT_EQ(v.header.type, r.type);
        EXPECT_EQ(v.header.requestId, r.requestId);
        EXPECT_EQ(v.header.length, frame.size() - kHeaderSize);
        PayloadLimits l = LimitsFor(r.type);
        EXPECT_GE(v.header.length, l.min);
        EXPECT_LE(v.header.length, l.max);
        Request back;
        ASSERT_TRUE(DecodeRequest(v, back));
        EXPECT_EQ(back, r);
    }
}

TEST(WireCodec, BytesMatchThePublishedExample) {
    Request subscribe;
    subscribe.type = FrameType::Subscribe;
    subscribe.requestId = 7;
    subscribe.device = 2;
    subscribe.recordType = 3000;
    std::vector<uint8_t> frame;
    ASSERT_TRUE(EncodeRequest(frame, subscribe));
    EXPECT_EQ(frame, Bytes({0x56, 0x53, 0x4B, 0x57, 0x01, 0x00, 0x00, 0x01, 0x07, 0x00, 0x00, 0x00,
                            0x08, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0xB8, 0x0B, 0x00, 0x00}));

    std::vector<uint8_t> ack;
    ASSERT_TRUE(EncodeAck(ack, 7, AckResult::Accepted));
    EXPECT_EQ(ack, Bytes({0x56, 0x53, 0x4B, 0x57, 0x01, 0x00, 0x06, 0x00, 0x07, 0x00, 0x00, 0x00, 0x03, 0x00,
                          0x00, 0x00, 0x00, 0x00, 0x00}));

    // Floats go out as their IEEE bit pattern, little-endian: 1.0f is 0x3F800000.
    Request range;
    range.type = FrameType::SetRange;
    range.device = 1;
    range.value = 1.0f;
    frame.clear();
    ASSERT_TRUE(EncodeRequest(frame, range));
    EXPECT_EQ(std::vector<uint8_t>(frame.begin() + kHeaderSize, frame.end()),
              Bytes({0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3F}));
}

TEST(WireCodec, TextsOverTheLimitOrHoldingNulAreNotSent) {
    std::vector<uint8_t> out = {0xAA};
    Request r;
    r.type = FrameType::SetPath;
    r.text.assign(kMaxText, 'x');
    ASSERT_TRUE(EncodeRequest(out, r));
    EXPECT_EQ(out.size(), 1 + kHeaderSize + 2 + kMaxText);

    out = {0xAA};
    r.text.assign(kMaxText + 1, 'x');
    EXPECT_FALSE(EncodeRequest(out, r));
    r.text = std::string("a\0b", 3);
    EXPECT_FALSE(EncodeRequest(out, r));
    EXPECT_FALSE(EncodeGoodbye(out, std::string(kMaxText + 1, 'g')));
    r.type = FrameType::Ack; // not a request
    r.text.clear();
    EXPECT_FALSE(EncodeRequest(out, r));
    EXPECT_FALSE(EncodeRecord(out, nullptr, 0));
    EXPECT_EQ(out, std::vector<uint8_t>{0xAA}) << "a refused encode leaves the buffer as it was";
}

TEST(WireCodec, MalformedPayloadsDoNotDecode) {
    struct Case {
        const char* what;
        FrameType type;
        std::vector<uint8_t> payload;
    };
    const Case cases[] = {
        {"fixed request one byte short", FrameType::Subscribe, Bytes({2, 0, 0, 0, 0xB8, 0x0B, 0})},
        {"fixed request one byte long", FrameType::GetPulseFiles, Bytes({2, 0, 0, 0, 0})},
        {"bool of 2", FrameType::Logging, Bytes({2})},
        {"text count past the end", FrameType::SetPath, Bytes({5, 0, 'a', 'b'})},
        {"text count short of the end", FrameType::SetPath, Bytes({1, 0, 'a', 'b'})},
        {"text over 1024", FrameType::SetPath,
         [] {
             std::vector<uint8_t> p = {0x01, 0x04}; // 1025
             p.resize(2 + 1025, 'x');
             return p;
         }()},
        {"NUL inside a text", FrameType::SetPulse, Bytes({1, 0, 0, 0, 3, 0, 'a', 0, 'b'})},
        {"payload on an empty request", FrameType::Version, Bytes({0})},
        {"ack result 2", FrameType::Ack, Bytes({2, 0, 0})},
        {"ack without its reason", FrameType::Ack, Bytes({0})},
        {"hello without its name", FrameType::ClientHello, Bytes({})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FrameView v;
        v.header.type = c.type;
        v.header.length = static_cast<uint32_t>(c.payload.size());
        v.payload = c.payload.data();
        EXPECT_FALSE(ValidatePayload(v));
        Request r;
        Ack a;
        std::string_view t;
        if (IsRequest(c.type))
            EXPECT_FALSE(DecodeRequest(v, r));
        else if (c.type == FrameType::Ack)
            EXPECT_FALSE(DecodeAck(v, a));
        else
            EXPECT_FALSE(DecodeText(v, t));
    }
}

TEST(WireCodec, DecodersRefuseFramesOfAnotherType) {
    std::vector<uint8_t> frame;
    ASSERT_TRUE(EncodeGoodbye(frame, "bye"));
    FrameView v = ViewOf(frame);
    Request r;
    Ack a;
    std::string_view text;
    EXPECT_FALSE(DecodeRequest(v, r));
    EXPECT_FALSE(DecodeAck(v, a));
    ASSERT_TRUE(DecodeText(v, text));
    EXPECT_EQ(text, "bye");
}

// ---- The incremental parser ----

namespace {

// A stream of several kinds of frame, as a PLC or a client would send it.
std::vector<uint8_t> MixedStream() {
    std::vector<uint8_t> s;
    EncodeClientHello(s, "VeskVedAru");
    EncodeHeartbeat(s);
    std::vector<uint8_t> record(3000);
    for (size_t i = 0; i < record.size(); ++i)
        record[i] = static_cast<uint8_t>(i * 7);
    EncodeRecord(s, record.data(), record.size());
    for (const Request& r : EveryRequest())
        EncodeRequest(s, r);
    EncodeAck(s, 9, AckResult::Refused, "device 7 does not exist");
    const uint8_t status[] = {1, 2, 3};
    EncodeStatus(s, status, sizeof status);
    EncodeGoodbye(s, "");
    return s;
}

struct Seen {
    FrameType type;
    uint32_t requestId;
    std::vector<uint8_t> payload;
    bool operator==(const Seen&) const = default;
};

// Drains every whole frame the parser holds.
CFrameParser::Result Drain(CFrameParser& p, std::vector<Seen>& seen) {
    FrameView f;
    CFrameParser::Result r;
    while ((r = p.Next(f)) == CFrameParser::Result::Frame)
        seen.push_back({f.header.type, f.header.requestId, {f.payload, f.payload + f.header.length}});
    return r;
}

std::vector<uint8_t> Header(uint32_t magic, uint16_t version, uint16_t type, uint32_t length) {
    std::vector<uint8_t> h(kHeaderSize);
    WriteHeader(h.data(), FrameHeader{version, static_cast<FrameType>(type), 0, length});
    std::memcpy(h.data(), &magic, 4); // little-endian host, as the codec's users are
    return h;
}

} // namespace

TEST(FrameParser, OneFeedAndEverySplitPointGiveTheSameFrames) {
    std::vector<uint8_t> stream = MixedStream();
    std::vector<Seen> whole;
    CFrameParser reference;
    reference.Feed(stream.data(), stream.size());
    ASSERT_EQ(Drain(reference, whole), CFrameParser::Result::NeedMore);
    ASSERT_EQ(whole.size(), 3 + EveryRequest().size() + 3);
    EXPECT_EQ(whole[2].type, FrameType::Record);
    EXPECT_EQ(whole[2].payload.size(), 3000u);
    EXPECT_EQ(whole.back().type, FrameType::Goodbye);
    EXPECT_EQ(reference.Buffered(), 0u);

    for (size_t cut = 1; cut < stream.size(); ++cut) {
        CFrameParser p;
        std::vector<Seen> seen;
        p.Feed(stream.data(), cut);
        ASSERT_EQ(Drain(p, seen), CFrameParser::Result::NeedMore) << "cut at " << cut;
        p.Feed(stream.data() + cut, stream.size() - cut);
        ASSERT_EQ(Drain(p, seen), CFrameParser::Result::NeedMore) << "cut at " << cut;
        ASSERT_EQ(seen, whole) << "cut at " << cut;
    }
}

TEST(FrameParser, ByteByByteThroughPrepareAndCommit) {
    std::vector<uint8_t> stream = MixedStream();
    CFrameParser p;
    std::vector<Seen> seen;
    for (uint8_t b : stream) {
        std::span<uint8_t> room = p.Prepare(1);
        ASSERT_GE(room.size(), 1u);
        room[0] = b;
        p.Commit(1);
        ASSERT_NE(Drain(p, seen), CFrameParser::Result::Error);
    }
    EXPECT_EQ(seen.size(), 3 + EveryRequest().size() + 3);
}

TEST(FrameParser, BufferIsReusedOnceItHoldsTheLargestFrame) {
    std::vector<uint8_t> record(kMaxPayload, 0x5A);
    std::vector<uint8_t> frame;
    ASSERT_TRUE(EncodeRecord(frame, record.data(), record.size()));
    CFrameParser p;
    size_t capacity = 0;
    for (int round = 0; round < 4; ++round) {
        for (size_t at = 0; at < frame.size(); at += 65536) {
            size_t n = std::min<size_t>(65536, frame.size() - at);
            std::span<uint8_t> room = p.Prepare(n);
            std::memcpy(room.data(), frame.data() + at, n);
            p.Commit(n);
        }
        FrameView f;
        ASSERT_EQ(p.Next(f), CFrameParser::Result::Frame);
        EXPECT_EQ(f.header.length, kMaxPayload);
        EXPECT_EQ(std::memcmp(f.payload, record.data(), record.size()), 0);
        if (round == 0)
            capacity = p.Capacity();
        EXPECT_EQ(p.Capacity(), capacity) << "no growth after the first frame of this size";
    }
    EXPECT_LE(capacity, kHeaderSize + kMaxPayload + 65536);
}

TEST(FrameParser, EachErrorIsReportedAndSticksUntilReset) {
    std::vector<uint8_t> goodHello;
    EncodeClientHello(goodHello, "x");
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        WireError expected;
    };
    std::vector<uint8_t> badMagic = goodHello;
    badMagic[0] ^= 0xFF;
    const Case cases[] = {
        {"bad magic", badMagic, WireError::BadMagic},
        {"garbage", Bytes({'G', 'E', 'T', ' ', '/', ' ', 'H', 'T', 'T', 'P', '/', '1', '.', '1', '\r', '\n'}),
         WireError::BadMagic},
        {"version 2 on a heartbeat", Header(kMagic, 2, 0x0004, 0), WireError::UnsupportedVersion},
        {"version 0 on a request", Header(kMagic, 0, 0x0113, 0), WireError::UnsupportedVersion},
        {"unknown type", Header(kMagic, 1, 0x0007, 0), WireError::UnknownType},
        {"unknown type past the requests", Header(kMagic, 1, kLastRequest + 1, 0), WireError::UnknownType},
        {"record over the maximum", Header(kMagic, 1, 0x0010, kMaxPayload + 1), WireError::PayloadTooLong},
        {"length of 4 GiB", Header(kMagic, 1, 0x0011, 0xFFFFFFFF), WireError::PayloadTooLong},
        {"request over its fixed size", Header(kMagic, 1, 0x0100, 9), WireError::PayloadTooLong},
        {"heartbeat with a payload", Header(kMagic, 1, 0x0004, 1), WireError::PayloadTooLong},
        {"request under its fixed size", Header(kMagic, 1, 0x0100, 7), WireError::BadPayload},
        {"empty record", Header(kMagic, 1, 0x0010, 0), WireError::BadPayload},
        {"text count disagrees",
         [] {
             auto b = Header(kMagic, 1, 0x010B, 4);
             b.insert(b.end(), {3, 0, 'a', 'b'});
             return b;
         }(),
         WireError::BadPayload},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CFrameParser p;
        p.Feed(c.bytes.data(), c.bytes.size());
        FrameView f;
        ASSERT_EQ(p.Next(f), CFrameParser::Result::Error);
        EXPECT_EQ(p.Error(), c.expected);
        // An over-long length is refused from the header alone: nothing is reserved for it.
        EXPECT_LT(p.Capacity(), 4096u);
        p.Feed(goodHello.data(), goodHello.size());
        EXPECT_EQ(p.Next(f), CFrameParser::Result::Error) << "errors stick";
        p.Reset();
        p.Feed(goodHello.data(), goodHello.size());
        EXPECT_EQ(p.Next(f), CFrameParser::Result::Frame) << "Reset starts a clean stream";
    }
}

TEST(FrameParser, HelloOfAnotherVersionPassesSoItCanBeAnswered) {
    std::vector<uint8_t> s;
    ASSERT_TRUE(EncodeClientHello(s, "future console", 7));
    CFrameParser p;
    p.Feed(s.data(), s.size());
    FrameView f;
    ASSERT_EQ(p.Next(f), CFrameParser::Result::Frame);
    EXPECT_EQ(f.header.version, 7);
    std::string_view name;
    ASSERT_TRUE(DecodeText(f, name));
    EXPECT_EQ(name, "future console");
}

TEST(FrameParser, SmallerMaximumRefusesLargerRecords) {
    CFrameParser p(100);
    std::vector<uint8_t> s;
    std::vector<uint8_t> record(101, 1);
    EncodeRecord(s, record.data(), 100);
    EncodeRecord(s, record.data(), 101);
    p.Feed(s.data(), s.size());
    FrameView f;
    EXPECT_EQ(p.Next(f), CFrameParser::Result::Frame);
    EXPECT_EQ(p.Next(f), CFrameParser::Result::Error);
    EXPECT_EQ(p.Error(), WireError::PayloadTooLong);
}

// A stream read in chunks that each end inside a frame never leaves the parser empty between two
// reads: it must move the unread tail to the front rather than grow the buffer behind it.
TEST(FrameParser, ChunksEndingInsideFramesKeepTheBufferBounded) {
    std::vector<uint8_t> record(1000, 0x33);
    std::vector<uint8_t> stream;
    for (int i = 0; i < 4000; ++i) // about 4 MB
        ASSERT_TRUE(EncodeRecord(stream, record.data(), record.size()));
    constexpr size_t kChunk = 4096; // 4096 is no multiple of the 1,016-byte frame
    CFrameParser p;
    size_t frames = 0, largestCapacity = 0;
    for (size_t at = 0; at < stream.size(); at += kChunk) {
        const size_t n = std::min(kChunk, stream.size() - at);
        std::span<uint8_t> room = p.Prepare(kChunk);
        ASSERT_GE(room.size(), kChunk);
        std::memcpy(room.data(), stream.data() + at, n);
        p.Commit(n);
        FrameView f;
        while (p.Next(f) == CFrameParser::Result::Frame) {
            ASSERT_EQ(f.header.length, record.size());
            ++frames;
        }
        largestCapacity = std::max(largestCapacity, p.Capacity());
    }
    EXPECT_EQ(frames, 4000u);
    EXPECT_EQ(p.Buffered(), 0u);
    EXPECT_LE(largestCapacity, 2 * kChunk + kHeaderSize + record.size());
}
