#include "ruskel/ZorvEncode.h"

#include "ruskel/Crc32.h"

#include <cstring>

namespace ruskel {
namespace {

template <typename T> void Store(std::uint8_t* p, T v) {
    std::memcpy(p, &v, sizeof v);
}

bool Fits(std::uint32_t payloadLength, std::uint32_t capacity) {
    return payloadLength <= kMaxPayloadSize && capacity >= kHeaderSize &&
           payloadLength <= capacity - kHeaderSize;
}

} // namespace

std::uint32_t SealRecord(const RecordFields& fields, std::uint8_t* record, std::uint32_t payloadLength,
                         std::uint32_t capacity) {
    if (record == nullptr || !Fits(payloadLength, capacity))
        return 0;
    tagRECORDHEADERZORV h{};
    h.Magic = kRecordMagic;
    h.Version = kFormatVersion;
    h.HeaderLength = static_cast<std::uint16_t>(kHeaderSize);
    h.PayloadLength = payloadLength;
    h.Sequence = fields.sequence;
    h.PayloadCrc = Crc32(record + kHeaderSize, payloadLength);
    h.RecordTime = fields.time;
    h.RecordType = fields.recordType;
    h.Sonar = fields.sonar;
    std::memcpy(record, &h, kHeaderSize);
    Store(record + kHeaderCrcOffset, Crc32(record, kHeaderCrcOffset));
    return kHeaderSize + payloadLength;
}

std::uint32_t EncodeRecord(const RecordFields& fields, const std::uint8_t* payload,
                           std::uint32_t payloadLength, std::uint8_t* out, std::uint32_t capacity) {
    if (out == nullptr || (payload == nullptr && payloadLength > 0) || !Fits(payloadLength, capacity))
        return 0;
    if (payloadLength > 0)
        std::memmove(out + kHeaderSize, payload, payloadLength);
    return SealRecord(fields, out, payloadLength, capacity);
}

bool EncodeRecord(const RecordFields& fields, std::span<const std::uint8_t> payload,
                  std::vector<std::uint8_t>& out) {
    out.clear();
    if (payload.size() > kMaxPayloadSize)
        return false;
    const auto length = static_cast<std::uint32_t>(payload.size());
    out.resize(kHeaderSize + length);
    return EncodeRecord(fields, payload.data(), length, out.data(), static_cast<std::uint32_t>(out.size())) !=
           0;
}

std::uint32_t EncodeStatus(const StatusMessage& message, std::uint8_t* out, std::uint32_t capacity) {
    if (message.text.size() > kMaxStatusText)
        return 0;
    const auto textLength = static_cast<std::uint32_t>(message.text.size());
    const std::uint32_t payloadLength = kStatusFixedSize + textLength;
    if (out == nullptr || !Fits(payloadLength, capacity))
        return 0;
    std::uint8_t* p = out + kHeaderSize;
    Store<std::int32_t>(p, message.type);
    Store<std::int32_t>(p + 4, message.mode);
    Store<std::int32_t>(p + 8, message.value);
    Store<std::uint32_t>(p + 12, textLength);
    if (textLength > 0)
        std::memcpy(p + kStatusFixedSize, message.text.data(), textLength);
    const RecordFields fields{kRecordStatus, message.sonar, message.sequence, message.time};
    return SealRecord(fields, out, payloadLength, capacity);
}

bool EncodeStatus(const StatusMessage& message, std::vector<std::uint8_t>& out) {
    out.clear();
    if (message.text.size() > kMaxStatusText)
        return false;
    out.resize(kHeaderSize + kStatusFixedSize + message.text.size());
    return EncodeStatus(message, out.data(), static_cast<std::uint32_t>(out.size())) != 0;
}

} // namespace ruskel
