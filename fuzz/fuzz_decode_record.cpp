// fuzz-links: ruskel
// CZorvProtocol::DecodeRecord on arbitrary bytes. Input: one options byte (bit 0: verify the
// payload CRC), then the bytes to decode; they end where libFuzzer's buffer ends, so ASan sees any
// read past them.

#include "ruskel/Crc32.h"
#include "ruskel/ZorvEncode.h"
#include "ruskel/ZorvProtocol.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size - 1 > UINT32_MAX)
        return 0;
    const bool verifyPayloadCrc = (data[0] & 1) != 0;
    const std::uint8_t* bytes = data + 1;
    const auto length = static_cast<std::uint32_t>(size - 1);

    const tagRECORDHEADERZORV* header = nullptr;
    const std::uint8_t* payload = nullptr;
    std::uint32_t payloadLength = 0;
    if (!CZorvProtocol::DecodeRecord(bytes, length, verifyPayloadCrc, &header, &payload, &payloadLength)) {
        if (header != nullptr || payload != nullptr || payloadLength != 0)
            __builtin_trap();
        // Verifying can only refuse more: what fails unverified fails verified too, and what
        // fails verified but passes unverified has a payload CRC that does not match.
        const bool otherPasses =
            CZorvProtocol::DecodeRecord(bytes, length, !verifyPayloadCrc, &header, &payload, &payloadLength);
        if (otherPasses && (!verifyPayloadCrc || ruskel::Crc32(payload, payloadLength) == header->PayloadCrc))
            __builtin_trap();
        return 0;
    }
    if (static_cast<const void*>(header) != bytes || payload != bytes + ruskel::kHeaderSize ||
        payloadLength != length - ruskel::kHeaderSize || payloadLength > ruskel::kMaxPayloadSize)
        __builtin_trap();

    // The header CRC is checked whatever the flag says; the payload CRC exactly when it is set.
    const std::uint32_t headerCrc = header->HeaderCrc;
    const std::uint32_t payloadCrc = header->PayloadCrc;
    if (ruskel::Crc32(bytes, ruskel::kHeaderCrcOffset) != headerCrc)
        __builtin_trap();
    const bool payloadCrcMatches = ruskel::Crc32(payload, payloadLength) == payloadCrc;
    if (verifyPayloadCrc && !payloadCrcMatches)
        __builtin_trap();
    const tagRECORDHEADERZORV* otherHeader = nullptr;
    const std::uint8_t* otherPayload = nullptr;
    std::uint32_t otherLength = 0;
    if (CZorvProtocol::DecodeRecord(bytes, length, !verifyPayloadCrc, &otherHeader, &otherPayload,
                                    &otherLength) != (verifyPayloadCrc || payloadCrcMatches))
        __builtin_trap();

    // Read what a router reads, and every payload byte.
    volatile std::uint32_t sink = header->RecordType + header->Sonar + header->RecordTime.Hours +
                                  header->RecordTime.Minutes +
                                  static_cast<std::uint32_t>(header->RecordTime.Year);
    for (std::uint32_t i = 0; i < payloadLength; ++i)
        sink = sink + payload[i];

    // A record whose checksums both match and whose reserved bytes are clear is what the encoder
    // makes.
    if (payloadCrcMatches && header->Reserved30 == 0 && header->Reserved36 == 0 && header->Reserved42 == 0) {
        const ruskel::RecordFields fields{header->RecordType, header->Sonar, header->Sequence,
                                          header->RecordTime};
        std::vector<std::uint8_t> again;
        if (!ruskel::EncodeRecord(fields, std::span(payload, payloadLength), again) ||
            again.size() != length || !std::equal(again.begin(), again.end(), bytes))
            __builtin_trap();
    }
    return 0;
}
