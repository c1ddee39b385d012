// Feeds arbitrary bytes to the wire frame parser, in chunks the input chooses, and to the
// payload decoders. Beyond "no crash": every frame the parser passes must decode, and a decoded
// frame must encode back to exactly the bytes it came from.
// fuzz-links: remotevesk
#include "remotevesk/WireProtocol.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace wire;

namespace {

void Check(bool ok) {
    if (!ok)
        std::abort();
}

// Re-encodes a checked frame; it must come out byte for byte as it went in.
void RoundTrip(const FrameView& f) {
    std::vector<uint8_t> again;
    std::string_view text;
    Ack ack;
    Request request;
    FrameType t = f.header.type;
    if (IsRequest(t)) {
        Check(DecodeRequest(f, request));
        Check(EncodeRequest(again, request));
    } else if (t == FrameType::Ack) {
        Check(DecodeAck(f, ack));
        Check(EncodeAck(again, ack.requestId, ack.result, ack.reason));
    } else if (t == FrameType::Record || t == FrameType::Status || t == FrameType::Heartbeat) {
        Check(EncodeFrame(again, t, f.header.requestId, f.payload, f.header.length, f.header.version));
    } else {
        Check(DecodeText(f, text));
        std::vector<uint8_t> payload = {static_cast<uint8_t>(text.size()),
                                        static_cast<uint8_t>(text.size() >> 8)};
        payload.insert(payload.end(), text.begin(), text.end());
        Check(EncodeFrame(again, t, f.header.requestId, payload.data(), payload.size(), f.header.version));
    }
    Check(again.size() == kHeaderSize + f.header.length);
    uint8_t header[kHeaderSize];
    WriteHeader(header, f.header);
    Check(std::memcmp(again.data(), header, kHeaderSize) == 0);
    Check(f.header.length == 0 || std::memcmp(again.data() + kHeaderSize, f.payload, f.header.length) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    // Byte 0 picks the chunk size (1 to 256) in which the rest reaches the parser.
    size_t chunk = size_t{data[0]} + 1;
    const uint8_t* bytes = data + 1;
    size_t length = size - 1;

    // A small maximum lets the input reach the "too long" refusal without megabytes.
    CFrameParser parser(data[0] & 1 ? 4096 : kMaxPayload);
    bool failed = false;
    for (size_t at = 0; at < length && !failed; at += chunk) {
        size_t n = std::min(chunk, length - at);
        if (data[0] & 2) {
            parser.Feed(bytes + at, n);
        } else {
            auto room = parser.Prepare(n);
            Check(room.size() >= n);
            std::memcpy(room.data(), bytes + at, n);
            parser.Commit(n);
        }
        FrameView frame;
        CFrameParser::Result r;
        while ((r = parser.Next(frame)) == CFrameParser::Result::Frame) {
            Check(IsKnownFrameType(static_cast<uint16_t>(frame.header.type)));
            Check(ValidatePayload(frame));
            RoundTrip(frame);
        }
        if (r == CFrameParser::Result::Error) {
            Check(parser.Error() != WireError::None);
            failed = true;
        }
        // Never more than one frame and one chunk held.
        Check(parser.Capacity() <= kHeaderSize + kMaxPayload + 256);
    }

    // The same bytes as a payload of every type, straight to the decoders.
    for (uint16_t type = 0; type <= kLastRequest; ++type) {
        if (!IsKnownFrameType(type))
            continue;
        FrameView f;
        f.header.type = static_cast<FrameType>(type);
        f.header.length = static_cast<uint32_t>(length);
        f.payload = bytes;
        if (ValidatePayload(f))
            RoundTrip(f);
    }
    return 0;
}
