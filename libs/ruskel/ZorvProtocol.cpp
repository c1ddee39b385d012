/*
 * Framing is settled in two steps: the header is judged by itself first, then its declared payload
 * length is held against the bytes present before the payload is touched. The const DecodeRecord
 * does this work and the writable overload forwards to it. No state is kept and nothing is copied,
 * so results point into the caller's buffer.
 */
#include "ruskel/ZorvProtocol.h"

#include "ruskel/Crc32.h"

#include <cstring>

namespace {

// Copies bytewise because a record may start at any address, where reading through a cast pointer
// could be misaligned.
template <typename T> T Load(const std::uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

} // namespace

// Takes no length, so the caller must already hold kHeaderSize bytes. On false *payloadLength is
// left as it was.
bool CZorvProtocol::CheckHeader(const std::uint8_t* h, bool skipHeaderCrc, std::uint32_t* payloadLength) {
    if (h == nullptr || payloadLength == nullptr)
        return false;
    const auto length = Load<std::uint32_t>(h + offsetof(tagRECORDHEADERZORV, PayloadLength));
    if (Load<std::uint32_t>(h + offsetof(tagRECORDHEADERZORV, Magic)) != ruskel::kRecordMagic ||
        Load<std::uint16_t>(h + offsetof(tagRECORDHEADERZORV, Version)) != ruskel::kFormatVersion ||
        Load<std::uint16_t>(h + offsetof(tagRECORDHEADERZORV, HeaderLength)) != ruskel::kHeaderSize ||
        length > ruskel::kMaxPayloadSize)
        return false;
    if (!skipHeaderCrc &&
        Load<std::uint32_t>(h + ruskel::kHeaderCrcOffset) != ruskel::Crc32(h, ruskel::kHeaderCrcOffset))
        return false;
    *payloadLength = length;
    return true;
}

bool CZorvProtocol::DecodeRecord(const std::uint8_t* bytes, std::uint32_t length, bool verifyChecksums,
                                 const tagRECORDHEADERZORV** header, const std::uint8_t** payload,
                                 std::uint32_t* payloadLength) {
    if (header == nullptr || payload == nullptr || payloadLength == nullptr)
        return false;
    *header = nullptr;
    *payload = nullptr;
    *payloadLength = 0;

    std::uint32_t declared = 0;
    // The size test must come before CheckHeader, which reads 48 bytes unasked. It also keeps the
    // subtraction below from wrapping: 68 bytes leave 20, which the header must declare.
    if (bytes == nullptr || length < ruskel::kHeaderSize || !CheckHeader(bytes, !verifyChecksums, &declared))
        return false;
    // Exactly one record: a short delivery is cut off, a long one carries bytes nobody framed.
    if (length - ruskel::kHeaderSize != declared)
        return false;
    const std::uint8_t* body = bytes + ruskel::kHeaderSize;
    // Comes last, since only now are all declared bytes known to be present.
    if (verifyChecksums && Load<std::uint32_t>(bytes + offsetof(tagRECORDHEADERZORV, PayloadCrc)) !=
                                ruskel::Crc32(body, declared))
        return false;

    *header = reinterpret_cast<const tagRECORDHEADERZORV*>(bytes);
    *payload = body;
    *payloadLength = declared;
    return true;
}

bool CZorvProtocol::DecodeRecord(std::uint8_t* bytes, std::uint32_t length, bool verifyChecksums,
                                 tagRECORDHEADERZORV** header, std::uint8_t** payload,
                                 std::uint32_t* payloadLength) {
    if (header == nullptr || payload == nullptr)
        return false;
    // Both stay null when the const overload fails, even on a null payloadLength, so the caller
    // then gets nulls.
    const tagRECORDHEADERZORV* h = nullptr;
    const std::uint8_t* p = nullptr;
    const bool ok = DecodeRecord(static_cast<const std::uint8_t*>(bytes), length, verifyChecksums, &h, &p,
                                 payloadLength);
    // The bytes were the caller's writable ones all along.
    *header = const_cast<tagRECORDHEADERZORV*>(h);
    *payload = const_cast<std::uint8_t*>(p);
    return ok;
}
