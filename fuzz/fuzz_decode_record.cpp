// fuzz-links: ruskel
// CZorvProtocol::DecodeRecord on arbitrary bytes. Input: one options byte (bit 0: verify both
// CRCs), then the bytes to decode; they end where libFuzzer's buffer ends, so ASan sees any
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
    const bool verifyChecksums = (data[0] & 1) != 0;
    const std::uint8_t* bytes = data + 1;
    const auto length = static_cast<std::uint32_t>(size - 1);

    const tagRECORDHEADERZORV* header = nullptr;
    const std::uint8_t* payload = nullptr;
    std::uint32_t payloadLength = 0;
    if (!CZorvProtocol::DecodeRecord(bytes, length, verifyChecksums, &header, &payload, &payloadLength)) {
        if (header != nullptr || payload != nullptr || payloadLength != 0)
            __builtin_trap();
        // Verifying can only refuse more: what fails unverified fails verified too, and what
        // fails verified but passes unverified has a CRC that does not match.
        const bool otherPasses =
            CZorvProtocol::DecodeRecord(bytes, length, !verifyChecksums, &header, &payload, &payloadLength);
        if (otherPasses && (!verifyChecksums || (ruskel::Crc32(bytes, ruskel::kHeaderCrcOffset) == header->HeaderCrc &&
                                                 ruskel::Crc32(payload, payloadLength) == header->PayloadCrc)))
            __builtin_trap();
        return 0;
    }
    if (static_cast<const void*>(header) != bytes || payload != bytes + ruskel::kHeaderSize ||
        payloadLength != length - ruskel::kHeaderSize || payloadLength > ruskel::kMaxPayloadSize)
        __builtin_trap();

    // The framing is checked whatever the flag says; both CRCs exactly when it is set.
    const std::uint32_t headerCrc = header->HeaderCrc;
    const std::uint32_t payloadCrc = header->PayloadCrc;
    const bool crcsMatch = ruskel::Crc32(bytes, ruskel::kHeaderCrcOffset) == headerCrc &&
                           ruskel::Crc32(payload, payloadLength) == payloadCrc;
    if (verifyChecksums && !crcsMatch)
        __builtin_trap();
    const tagRECORDHEADERZORV* otherHeader = nullptr;
    const std::uint8_t* otherPayload = nullptr;
    std::uint32_t otherLength = 0;
    if (CZorvProtocol::DecodeRecord(bytes, length, !verifyChecksums, &otherHeader, &otherPayload,
                                    &otherLength) != (verifyChecksums || crcsMatch))
        __builtin_trap();

    // Read what a router reads, and every payload byte.
    volatile std::uint32_t sink = header->RecordType + header->Sonar + header->RecordTime.Hours +
                                  header->RecordTime.Minutes +
                                  static_cast<std::uint32_t>(header->RecordTime.Year);
    for (std::uint32_t i = 0; i < payloadLength; ++i)
        sink = sink + payload[i];

    // A record whose checksums both match and whose reserved bytes are clear is what the encoder
    // makes.
    if (crcsMatch && header->Reserved30 == 0 && header->Reserved36 == 0 && header->Reserved42 == 0) {
        const ruskel::RecordFields fields{header->RecordType, header->Sonar, header->Sequence,
                                          header->RecordTime};
        std::vector<std::uint8_t> again;
        if (!ruskel::EncodeRecord(fields, std::span(payload, payloadLength), again) ||
            again.size() != length || !std::equal(again.begin(), again.end(), bytes))
            __builtin_trap();
    }
    return 0;
}
