#include "WireProtocol.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace wire {

namespace {

void PutU16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void PutU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint16_t GetU16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t GetU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

bool TextFits(std::string_view text) {
    return text.size() <= kMaxText && text.find('\0') == std::string_view::npos;
}

// Appends payload fields; fails on a text that may not go on the wire.
class Writer {
public:
    explicit Writer(std::vector<uint8_t>& out) : out_(out) {}
    void U8(uint8_t v) { out_.push_back(v); }
    void Bool(bool v) { U8(v ? 1 : 0); }
    void U32(uint32_t v) {
        uint8_t b[4];
        PutU32(b, v);
        out_.insert(out_.end(), b, b + 4);
    }
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void F32(float v) { U32(std::bit_cast<uint32_t>(v)); }
    void Text(std::string_view t) {
        if (!TextFits(t)) {
            ok_ = false;
            return;
        }
        uint8_t b[2];
        PutU16(b, static_cast<uint16_t>(t.size()));
        out_.insert(out_.end(), b, b + 2);
        out_.insert(out_.end(), t.begin(), t.end());
    }
    bool Ok() const { return ok_; }

private:
    std::vector<uint8_t>& out_;
    bool ok_ = true;
};

// Reads payload fields; every read is bounds-checked and the payload must be used up exactly.
class Reader {
public:
    Reader(const uint8_t* p, size_t n) : p_(p), n_(n) {}
    bool Take(size_t k, const uint8_t*& at) {
        if (!ok_ || n_ - pos_ < k) {
            ok_ = false;
            return false;
        }
        at = p_ + pos_;
        pos_ += k;
        return true;
    }
    void U8(uint8_t& v) {
        const uint8_t* at;
        if (Take(1, at))
            v = at[0];
    }
    void Bool(bool& v) {
        uint8_t b = 0;
        U8(b);
        if (b > 1)
            ok_ = false;
        v = b == 1;
    }
    void U32(uint32_t& v) {
        const uint8_t* at;
        if (Take(4, at))
            v = GetU32(at);
    }
    void I32(int32_t& v) {
        uint32_t u = 0;
        U32(u);
        v = static_cast<int32_t>(u);
    }
    void F32(float& v) {
        uint32_t u = 0;
        U32(u);
        v = std::bit_cast<float>(u);
    }
    void Text(std::string_view& t) {
        const uint8_t* at;
        if (!Take(2, at))
            return;
        size_t len = GetU16(at);
        if (len > kMaxText || !Take(len, at)) {
            ok_ = false;
            return;
        }
        t = std::string_view(reinterpret_cast<const char*>(at), len);
        if (t.find('\0') != std::string_view::npos)
            ok_ = false;
    }
    void Text(std::string& t) {
        std::string_view v;
        Text(v);
        if (ok_)
            t.assign(v);
    }
    bool Done() const { return ok_ && pos_ == n_; }

private:
    const uint8_t* p_;
    size_t n_;
    size_t pos_ = 0;
    bool ok_ = true;
};

// One description of each request's fields, used in both directions so that encoder and
// decoder cannot drift apart. Writer takes values, Reader references; R is Request or const Request.
template <typename IO, typename R> void RequestFields(IO& io, R& r) {
    switch (r.type) {
    case FrameType::Subscribe:
    case FrameType::Unsubscribe:
        io.I32(r.device);
        io.U32(r.recordType);
        break;
    case FrameType::PingEnable:
        io.I32(r.device);
        io.Bool(r.on);
        break;
    case FrameType::SetRange:
    case FrameType::TxPower:
    case FrameType::SetDuration:
        io.I32(r.device);
        io.F32(r.value);
        break;
    case FrameType::RxGain:
        io.I32(r.device);
        io.I32(r.gain);
        break;
    case FrameType::SetPulse:
        io.I32(r.device);
        io.Text(r.text);
        break;
    case FrameType::GetPulseFiles:
        io.I32(r.device);
        break;
    case FrameType::Logging:
        io.Bool(r.on);
        break;
    case FrameType::LoggingSetup:
        io.U32(r.maxFileSizeMB);
        io.U32(r.overlapRecords);
        break;
    case FrameType::SetPath:
        io.Text(r.text);
        break;
    case FrameType::Shutdown:
        io.I32(r.osToo);
        break;
    case FrameType::Alarm:
        io.I32(r.alarmCode);
        io.I32(r.alarmAction);
        break;
    case FrameType::AutoHealthCheck:
        io.Bool(r.on);
        io.U32(r.intervalMs);
        break;
    default: // the report requests carry nothing
        break;
    }
}

bool IsHello(FrameType t) {
    return t == FrameType::ClientHello || t == FrameType::ServerHello || t == FrameType::HelloRefused;
}

constexpr uint32_t kTextMin = 2;
constexpr uint32_t kTextMax = 2 + kMaxText;

} // namespace

bool IsKnownFrameType(uint16_t t) {
    return (t >= 0x0001 && t <= 0x0006) || t == 0x0010 || t == 0x0011 ||
           (t >= kFirstRequest && t <= kLastRequest);
}

bool IsRequest(FrameType type) {
    auto t = static_cast<uint16_t>(type);
    return t >= kFirstRequest && t <= kLastRequest;
}

const char* FrameTypeName(FrameType type) {
    switch (type) {
    case FrameType::ClientHello:
        return "ClientHello";
    case FrameType::ServerHello:
        return "ServerHello";
    case FrameType::HelloRefused:
        return "HelloRefused";
    case FrameType::Heartbeat:
        return "Heartbeat";
    case FrameType::Goodbye:
        return "Goodbye";
    case FrameType::Ack:
        return "Ack";
    case FrameType::Record:
        return "Record";
    case FrameType::Status:
        return "Status";
    case FrameType::Subscribe:
        return "Subscribe";
    case FrameType::Unsubscribe:
        return "Unsubscribe";
    case FrameType::PingEnable:
        return "PingEnable";
    case FrameType::SetRange:
        return "SetRange";
    case FrameType::TxPower:
        return "TxPower";
    case FrameType::RxGain:
        return "RxGain";
    case FrameType::SetDuration:
        return "SetDuration";
    case FrameType::SetPulse:
        return "SetPulse";
    case FrameType::GetPulseFiles:
        return "GetPulseFiles";
    case FrameType::Logging:
        return "Logging";
    case FrameType::LoggingSetup:
        return "LoggingSetup";
    case FrameType::SetPath:
        return "SetPath";
    case FrameType::Shutdown:
        return "Shutdown";
    case FrameType::Alarm:
        return "Alarm";
    case FrameType::AutoHealthCheck:
        return "AutoHealthCheck";
    case FrameType::ReportAlarms:
        return "ReportAlarms";
    case FrameType::Report:
        return "Report";
    case FrameType::RunList:
        return "RunList";
    case FrameType::Modules:
        return "Modules";
    case FrameType::Version:
        return "Version";
    case FrameType::Health:
        return "Health";
    }
    return "?";
}

const char* WireErrorText(WireError error) {
    switch (error) {
    case WireError::None:
        return "no error";
    case WireError::BadMagic:
        return "bad frame magic";
    case WireError::UnsupportedVersion:
        return "unsupported protocol version";
    case WireError::UnknownType:
        return "unknown frame type";
    case WireError::PayloadTooLong:
        return "frame payload too long";
    case WireError::BadPayload:
        return "malformed frame payload";
    }
    return "?";
}

PayloadLimits LimitsFor(FrameType type, uint32_t maxPayload) {
    PayloadLimits l;
    switch (type) {
    case FrameType::ClientHello:
    case FrameType::ServerHello:
    case FrameType::HelloRefused:
    case FrameType::Goodbye:
    case FrameType::SetPath:
        l = {kTextMin, kTextMax};
        break;
    case FrameType::Heartbeat:
    case FrameType::ReportAlarms:
    case FrameType::Report:
    case FrameType::RunList:
    case FrameType::Modules:
    case FrameType::Version:
    case FrameType::Health:
        l = {0, 0};
        break;
    case FrameType::Ack:
        l = {1 + kTextMin, 1 + kTextMax};
        break;
    case FrameType::Record:
    case FrameType::Status:
        l = {1, kMaxPayload};
        break;
    case FrameType::PingEnable:
    case FrameType::AutoHealthCheck:
        l = {5, 5};
        break;
    case FrameType::SetPulse:
        l = {4 + kTextMin, 4 + kTextMax};
        break;
    case FrameType::GetPulseFiles:
    case FrameType::Shutdown:
        l = {4, 4};
        break;
    case FrameType::Logging:
        l = {1, 1};
        break;
    default:
        l = {8, 8};
        break; // the remaining requests are two 32-bit fields
    }
    l.max = std::min(l.max, maxPayload);
    return l;
}

void WriteHeader(uint8_t* out, const FrameHeader& h) {
    PutU32(out, kMagic);
    PutU16(out + 4, h.version);
    PutU16(out + 6, static_cast<uint16_t>(h.type));
    PutU32(out + 8, h.requestId);
    PutU32(out + 12, h.length);
}

FrameHeader ReadHeader(const uint8_t* in, uint32_t& magic) {
    magic = GetU32(in);
    FrameHeader h;
    h.version = GetU16(in + 4);
    h.type = static_cast<FrameType>(GetU16(in + 6));
    h.requestId = GetU32(in + 8);
    h.length = GetU32(in + 12);
    return h;
}

bool EncodeFrame(std::vector<uint8_t>& out, FrameType type, uint32_t requestId, const uint8_t* payload,
                 size_t length, uint16_t version) {
    if (length > kMaxPayload || (length > 0 && payload == nullptr))
        return false;
    FrameHeader h{version, type, requestId, static_cast<uint32_t>(length)};
    size_t at = out.size();
    out.resize(at + kHeaderSize);
    WriteHeader(out.data() + at, h);
    out.insert(out.end(), payload, payload + length);
    return true;
}

namespace {

// Writes a header with a zero length, lets fill() append the payload, then patches the length.
template <typename Fill>
bool EncodeWith(std::vector<uint8_t>& out, FrameType type, uint32_t requestId, uint16_t version, Fill fill) {
    size_t at = out.size();
    out.resize(at + kHeaderSize);
    Writer w(out);
    fill(w);
    if (!w.Ok()) {
        out.resize(at);
        return false;
    }
    FrameHeader h{version, type, requestId, static_cast<uint32_t>(out.size() - at - kHeaderSize)};
    WriteHeader(out.data() + at, h);
    return true;
}

} // namespace

bool EncodeClientHello(std::vector<uint8_t>& out, std::string_view clientName, uint16_t version) {
    return EncodeWith(out, FrameType::ClientHello, 0, version, [&](Writer& w) { w.Text(clientName); });
}

bool EncodeServerHello(std::vector<uint8_t>& out, std::string_view plcName) {
    return EncodeWith(out, FrameType::ServerHello, 0, kProtocolVersion, [&](Writer& w) { w.Text(plcName); });
}

bool EncodeHelloRefused(std::vector<uint8_t>& out, std::string_view reason) {
    return EncodeWith(out, FrameType::HelloRefused, 0, kProtocolVersion, [&](Writer& w) { w.Text(reason); });
}

bool EncodeHeartbeat(std::vector<uint8_t>& out) {
    return EncodeFrame(out, FrameType::Heartbeat, 0, nullptr, 0);
}

bool EncodeGoodbye(std::vector<uint8_t>& out, std::string_view reason) {
    return EncodeWith(out, FrameType::Goodbye, 0, kProtocolVersion, [&](Writer& w) { w.Text(reason); });
}

bool EncodeAck(std::vector<uint8_t>& out, uint32_t requestId, AckResult result, std::string_view reason) {
    return EncodeWith(out, FrameType::Ack, requestId, kProtocolVersion, [&](Writer& w) {
        w.U8(static_cast<uint8_t>(result));
        w.Text(reason);
    });
}

bool EncodeRecord(std::vector<uint8_t>& out, const uint8_t* bytes, size_t length) {
    return length > 0 && EncodeFrame(out, FrameType::Record, 0, bytes, length);
}

bool EncodeStatus(std::vector<uint8_t>& out, const uint8_t* bytes, size_t length) {
    return length > 0 && EncodeFrame(out, FrameType::Status, 0, bytes, length);
}

bool EncodeRequest(std::vector<uint8_t>& out, const Request& request) {
    if (!IsRequest(request.type))
        return false;
    return EncodeWith(out, request.type, request.requestId, kProtocolVersion,
                      [&](Writer& w) { RequestFields(w, request); });
}

bool DecodeText(const FrameView& frame, std::string_view& text) {
    FrameType t = frame.header.type;
    if (!IsHello(t) && t != FrameType::Goodbye)
        return false;
    Reader r(frame.payload, frame.header.length);
    r.Text(text);
    return r.Done();
}

bool DecodeAck(const FrameView& frame, Ack& ack) {
    if (frame.header.type != FrameType::Ack)
        return false;
    Reader r(frame.payload, frame.header.length);
    uint8_t result = 0xFF;
    r.U8(result);
    r.Text(ack.reason);
    if (!r.Done() || result > 1)
        return false;
    ack.requestId = frame.header.requestId;
    ack.result = static_cast<AckResult>(result);
    return true;
}

bool DecodeRequest(const FrameView& frame, Request& request) {
    if (!IsRequest(frame.header.type))
        return false;
    request = Request{};
    request.type = frame.header.type;
    request.requestId = frame.header.requestId;
    Reader r(frame.payload, frame.header.length);
    RequestFields(r, request);
    return r.Done();
}

bool ValidatePayload(const FrameView& frame) {
    FrameType t = frame.header.type;
    PayloadLimits l = LimitsFor(t);
    if (frame.header.length < l.min || frame.header.length > l.max)
        return false;
    if (t == FrameType::Record || t == FrameType::Status || t == FrameType::Heartbeat)
        return true;
    if (t == FrameType::Ack) {
        Ack ack;
        return DecodeAck(frame, ack);
    }
    if (IsRequest(t)) {
        Request request;
        return DecodeRequest(frame, request);
    }
    std::string_view text;
    return DecodeText(frame, text);
}

CFrameParser::CFrameParser(uint32_t maxPayload) : maxPayload_(std::min(maxPayload, kMaxPayload)) {}

void CFrameParser::Feed(const uint8_t* bytes, size_t length) {
    if (length == 0)
        return;
    std::span<uint8_t> room = Prepare(length);
    std::memcpy(room.data(), bytes, length);
    Commit(length);
}

std::span<uint8_t> CFrameParser::Prepare(size_t atLeast) {
    if (begin_ == end_)
        begin_ = end_ = 0;
    size_t buffered = end_ - begin_;
    // While a large frame is coming in, make room for all of it at once.
    size_t want = std::max(atLeast, frameBytes_ > buffered ? frameBytes_ - buffered : 0);
    if (buffer_.size() - end_ < want) {
        if (begin_ > 0) {
            std::memmove(buffer_.data(), buffer_.data() + begin_, buffered);
            begin_ = 0;
            end_ = buffered;
        }
        if (buffer_.size() - end_ < want)
            buffer_.resize(end_ + want);
    }
    return {buffer_.data() + end_, buffer_.size() - end_};
}

void CFrameParser::Commit(size_t length) {
    end_ = std::min(end_ + length, buffer_.size());
}

CFrameParser::Result CFrameParser::Next(FrameView& frame) {
    if (error_ != WireError::None)
        return Result::Error;
    size_t buffered = end_ - begin_;
    if (buffered < kHeaderSize)
        return Result::NeedMore;
    const uint8_t* p = buffer_.data() + begin_;
    uint32_t magic = 0;
    FrameHeader h = ReadHeader(p, magic);
    auto fail = [&](WireError e) {
        error_ = e;
        frameBytes_ = 0;
        return Result::Error;
    };
    if (magic != kMagic)
        return fail(WireError::BadMagic);
    if (!IsKnownFrameType(static_cast<uint16_t>(h.type)))
        return fail(h.version != kProtocolVersion ? WireError::UnsupportedVersion : WireError::UnknownType);
    if (h.version != kProtocolVersion && !IsHello(h.type))
        return fail(WireError::UnsupportedVersion);
    PayloadLimits l = LimitsFor(h.type, maxPayload_);
    if (h.length > l.max)
        return fail(WireError::PayloadTooLong);
    if (h.length < l.min)
        return fail(WireError::BadPayload);
    frameBytes_ = kHeaderSize + h.length;
    if (buffered < frameBytes_)
        return Result::NeedMore;
    frame.header = h;
    frame.payload = p + kHeaderSize;
    if (!ValidatePayload(frame))
        return fail(WireError::BadPayload);
    begin_ += frameBytes_;
    frameBytes_ = 0;
    return Result::Frame;
}

bool CFrameParser::PendingHeader(FrameHeader& header) const {
    if (error_ != WireError::None || frameBytes_ == 0 || end_ - begin_ < kHeaderSize)
        return false;
    uint32_t magic = 0;
    header = ReadHeader(buffer_.data() + begin_, magic);
    return true;
}

void CFrameParser::Reset() {
    begin_ = end_ = frameBytes_ = 0;
    error_ = WireError::None;
}

} // namespace wire
