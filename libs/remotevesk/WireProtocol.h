// The Vesk wire protocol between the console (client) and the PLC (server): frame layout,
// frame types, payload encoders and decoders, and the incremental frame parser.
// docs/wire-protocol.md is the reference for every byte; this header is its implementation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace wire {

// "VSKW" in byte order on the wire (little-endian u32 0x574B5356).
inline constexpr uint32_t kMagic = 0x574B5356;
inline constexpr uint16_t kProtocolVersion = 1;
inline constexpr size_t kHeaderSize = 16;
// A data record is at most 2,097,388 bytes; a little headroom, and nothing larger is ever buffered.
inline constexpr uint32_t kMaxPayload = 2'100'000;
// Longest text in any payload (names, reasons, file names, folders), in bytes.
inline constexpr size_t kMaxText = 1024;

// Default timing of a link, in milliseconds.
inline constexpr int kConnectTimeoutMs = 3000;
inline constexpr int kHandshakeTimeoutMs = 3000;
inline constexpr int kAckTimeoutMs = 3000;
inline constexpr int kHeartbeatIntervalMs = 1000;
inline constexpr int kSilenceTimeoutMs = 5000;

enum class FrameType : uint16_t {
    // Link control.
    ClientHello = 0x0001,  // client -> PLC: text client name
    ServerHello = 0x0002,  // PLC -> client: text PLC name
    HelloRefused = 0x0003, // PLC -> client: text reason; the PLC then closes
    Heartbeat = 0x0004,    // both ways, empty
    Goodbye = 0x0005,      // both ways: text reason; the sender then closes
    Ack = 0x0006,          // PLC -> client: u8 result, text reason; request id echoed
    // Pushed by the PLC; the payload is the opaque record or status message.
    Record = 0x0010,
    Status = 0x0011,
    // Requests, client -> PLC, one per remote operation; each is acknowledged.
    Subscribe = 0x0100,       // i32 device, u32 record type
    Unsubscribe = 0x0101,     // i32 device, u32 record type
    PingEnable = 0x0102,      // i32 device, u8 on
    SetRange = 0x0103,        // i32 device, f32 metres
    TxPower = 0x0104,         // i32 device, f32 percent
    RxGain = 0x0105,          // i32 device, i32 gain
    SetDuration = 0x0106,     // i32 device, f32 ping period in ms
    SetPulse = 0x0107,        // i32 device, text pulse file name
    GetPulseFiles = 0x0108,   // i32 device
    Logging = 0x0109,         // u8 on
    LoggingSetup = 0x010A,    // u32 max file size MB, u32 overlap records
    SetPath = 0x010B,         // text remote record folder
    Shutdown = 0x010C,        // i32 osToo (1 = operating system too)
    Alarm = 0x010D,           // i32 alarm code, i32 action (0 disable, 1 enable)
    AutoHealthCheck = 0x010E, // u8 on, u32 interval ms
    ReportAlarms = 0x010F,    // empty
    Report = 0x0110,          // empty
    RunList = 0x0111,         // empty
    Modules = 0x0112,         // empty
    Version = 0x0113,         // empty
    Health = 0x0114,          // empty
};
inline constexpr uint16_t kFirstRequest = 0x0100;
inline constexpr uint16_t kLastRequest = 0x0114;

bool IsKnownFrameType(uint16_t type);
bool IsRequest(FrameType type);
const char* FrameTypeName(FrameType type); // "Subscribe", "Ack", ...; "?" when unknown

enum class WireError : uint8_t {
    None,
    BadMagic,
    UnsupportedVersion,
    UnknownType,
    PayloadTooLong, // over the type's limit or the parser's maximum
    BadPayload,     // too short, or contents that do not decode (text length, bool value, NUL in text)
};
const char* WireErrorText(WireError error);

enum class AckResult : uint8_t { Accepted = 0, Refused = 1 };

struct FrameHeader {
    uint16_t version = kProtocolVersion;
    FrameType type = FrameType::Heartbeat;
    uint32_t requestId = 0;
    uint32_t length = 0; // payload bytes after the header
};

// One parsed frame; payload points into the parser's buffer (see CFrameParser::Next).
struct FrameView {
    FrameHeader header;
    const uint8_t* payload = nullptr;
};

// Every remote operation's arguments. Only the fields of the request's type are carried;
// the others stay at their defaults on decode.
struct Request {
    FrameType type = FrameType::Version;
    uint32_t requestId = 0;
    int32_t device = 0;          // Subscribe ... GetPulseFiles
    uint32_t recordType = 0;     // Subscribe, Unsubscribe
    bool on = false;             // PingEnable, Logging, AutoHealthCheck
    float value = 0;             // SetRange (m), TxPower (%), SetDuration (ms)
    int32_t gain = 0;            // RxGain
    std::string text;            // SetPulse (file name), SetPath (folder)
    uint32_t maxFileSizeMB = 0;  // LoggingSetup
    uint32_t overlapRecords = 0; // LoggingSetup
    int32_t osToo = 0;           // Shutdown
    int32_t alarmCode = 0;       // Alarm
    int32_t alarmAction = 0;     // Alarm: 0 disable, 1 enable
    uint32_t intervalMs = 0;     // AutoHealthCheck

    bool operator==(const Request&) const = default;
};

struct Ack {
    uint32_t requestId = 0;
    AckResult result = AckResult::Refused;
    std::string_view reason; // points into the frame
};

// Smallest and largest payload a frame type may carry (largest capped by maxPayload).
struct PayloadLimits {
    uint32_t min = 0;
    uint32_t max = 0;
};
PayloadLimits LimitsFor(FrameType type, uint32_t maxPayload = kMaxPayload);

// Header codec; out/in must hold kHeaderSize bytes.
void WriteHeader(uint8_t* out, const FrameHeader& header);
// Reads the fields without judging them (the magic is returned through magic).
FrameHeader ReadHeader(const uint8_t* in, uint32_t& magic);

// Encoders append one whole frame to out and return true; on false (a text over kMaxText or
// holding a NUL, a payload over kMaxPayload, a type that is not a request) out is unchanged.
bool EncodeFrame(std::vector<uint8_t>& out, FrameType type, uint32_t requestId, const uint8_t* payload,
                 size_t length, uint16_t version = kProtocolVersion);
bool EncodeClientHello(std::vector<uint8_t>& out, std::string_view clientName,
                       uint16_t version = kProtocolVersion);
bool EncodeServerHello(std::vector<uint8_t>& out, std::string_view plcName);
bool EncodeHelloRefused(std::vector<uint8_t>& out, std::string_view reason);
bool EncodeHeartbeat(std::vector<uint8_t>& out);
bool EncodeGoodbye(std::vector<uint8_t>& out, std::string_view reason);
bool EncodeAck(std::vector<uint8_t>& out, uint32_t requestId, AckResult result, std::string_view reason = {});
bool EncodeRecord(std::vector<uint8_t>& out, const uint8_t* bytes, size_t length);
bool EncodeStatus(std::vector<uint8_t>& out, const uint8_t* bytes, size_t length);
bool EncodeRequest(std::vector<uint8_t>& out, const Request& request);

// Decoders check the frame's type and the whole payload; on false the output may be half filled.
// The text of ClientHello, ServerHello, HelloRefused and Goodbye; text points into the frame.
bool DecodeText(const FrameView& frame, std::string_view& text);
bool DecodeAck(const FrameView& frame, Ack& ack);
bool DecodeRequest(const FrameView& frame, Request& request);
// The payload decodes for its type (opaque Record and Status payloads always do).
bool ValidatePayload(const FrameView& frame);

// Incremental parser: bytes in, whole checked frames out. One buffer, grown to the largest
// frame seen and then reused, so the steady state allocates nothing. A frame's header is
// judged as soon as its 16 bytes are in, so an over-long length is refused before anything is
// buffered for it. After an error the parser stays in error until Reset.
class CFrameParser {
public:
    enum class Result { NeedMore, Frame, Error };

    explicit CFrameParser(uint32_t maxPayload = kMaxPayload);

    // Copies bytes in.
    void Feed(const uint8_t* bytes, size_t length);
    // Room for at least `atLeast` more bytes (more when the frame being read needs it), to
    // receive into directly; then Commit the number of bytes written.
    std::span<uint8_t> Prepare(size_t atLeast);
    void Commit(size_t length);

    // The next whole frame. Its payload stays valid until the next Feed, Prepare or Reset.
    // Hello frames are accepted at any version (their layout never changes) so that a
    // mismatch can be answered; any other frame must carry kProtocolVersion.
    Result Next(FrameView& frame);

    WireError Error() const { return error_; }
    // The header of the frame being read when it has been judged and its payload is still
    // coming in, so that a receiver can refuse a frame by its type without waiting for the rest.
    bool PendingHeader(FrameHeader& header) const;
    void Reset();
    size_t Buffered() const { return end_ - begin_; }
    size_t Capacity() const { return buffer_.size(); }

private:
    std::vector<uint8_t> buffer_;
    size_t begin_ = 0;      // first unconsumed byte
    size_t end_ = 0;        // one past the last received byte
    size_t frameBytes_ = 0; // size of the frame whose header has been judged, 0 when none
    uint32_t maxPayload_;
    WireError error_ = WireError::None;
};

} // namespace wire
