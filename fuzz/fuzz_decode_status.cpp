// fuzz-links: ruskel
// CZorvStatus::Decode on arbitrary bytes. Input: one options byte (bit 0: verify both CRCs),
// then the bytes to decode, ending where libFuzzer's buffer ends. One decoder serves every input,
// as the console's does, so what one message leaves behind meets the next.

#include "ruskel/Crc32.h"
#include "ruskel/ZorvEncode.h"
#include "ruskel/ZorvStatus.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

// Whether bytes decode as a status message with the flag given, through a decoder of its own so
// that the shared one keeps what it holds.
bool DecodesWith(const std::uint8_t* bytes, std::uint32_t length, bool verifyChecksums) {
    static CZorvStatus other;
    tagEMESSAGETYPE type{};
    tagEMODE mode{};
    int value = 0;
    return other.Decode(bytes, length, verifyChecksums, &type, &mode, &value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static CZorvStatus status;
    if (size < 1 || size - 1 > UINT32_MAX)
        return 0;
    const bool verifyChecksums = (data[0] & 1) != 0;
    const std::uint8_t* bytes = data + 1;
    const auto length = static_cast<std::uint32_t>(size - 1);

    tagEMESSAGETYPE type{};
    tagEMODE mode{};
    int value = 0;
    if (!status.Decode(bytes, length, verifyChecksums, &type, &mode, &value)) {
        if (status.MessageLength() != 0 || status.Message()[0] != '\0')
            __builtin_trap();
        // Verifying can only refuse more; a message refused only when verified has a CRC that
        // does not match.
        if (DecodesWith(bytes, length, !verifyChecksums)) {
            const auto* header = reinterpret_cast<const tagRECORDHEADERZORV*>(bytes);
            if (!verifyChecksums ||
                (ruskel::Crc32(bytes, ruskel::kHeaderCrcOffset) == header->HeaderCrc &&
                 ruskel::Crc32(bytes + ruskel::kHeaderSize, length - ruskel::kHeaderSize) == header->PayloadCrc))
                __builtin_trap();
        }
        return 0;
    }
    const std::uint32_t textLength = status.MessageLength();
    if (textLength + ruskel::kHeaderSize + ruskel::kStatusFixedSize != length ||
        std::strlen(status.Message()) > textLength || status.Message()[textLength] != '\0')
        __builtin_trap();

    const tagRECORDHEADERZORV* header = nullptr;
    const std::uint8_t* payload = nullptr;
    std::uint32_t payloadLength = 0;
    if (!status.DecodeRecord(bytes, length, verifyChecksums, &header, &payload, &payloadLength) ||
        header->RecordType != ruskel::kRecordStatus)
        __builtin_trap();

    // The framing is checked whatever the flag says; both CRCs exactly when it is set.
    const std::uint32_t headerCrc = header->HeaderCrc;
    const std::uint32_t payloadCrc = header->PayloadCrc;
    const bool headerCrcMatches = ruskel::Crc32(bytes, ruskel::kHeaderCrcOffset) == headerCrc;
    const bool payloadCrcMatches = ruskel::Crc32(payload, payloadLength) == payloadCrc;
    if (verifyChecksums && !(headerCrcMatches && payloadCrcMatches))
        __builtin_trap();
    if (DecodesWith(bytes, length, !verifyChecksums) != (verifyChecksums || (headerCrcMatches && payloadCrcMatches)))
        __builtin_trap();

    if (headerCrcMatches && payloadCrcMatches && header->Reserved30 == 0 && header->Reserved36 == 0 && header->Reserved42 == 0) {
        const ruskel::StatusMessage message{type,
                                            mode,
                                            value,
                                            std::string_view(status.Message(), textLength),
                                            header->Sonar,
                                            header->Sequence,
                                            header->RecordTime};
        std::vector<std::uint8_t> again;
        if (!ruskel::EncodeStatus(message, again) || again.size() != length ||
            !std::equal(again.begin(), again.end(), bytes))
            __builtin_trap();
    }
    return 0;
}
