// fuzz-links: ruskel
// CZorvFile::Read over an in-memory .szorv image. Input: an options byte (bit 0: skip the
// checksums; bit 1: put a valid file header in front of the image; bit 2: the playback reader's
// full capacity instead of the next field), a 16-bit little-endian capacity, then the image.

#include "ruskel/ZorvFile.h"
#include "ruskel/ZorvProtocol.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static std::vector<std::uint8_t> fullBuffer(ruskel::kMaxRecordSize);
    if (size < 3)
        return 0;
    const bool skipChecksum = (data[0] & 1) != 0;
    const bool addFileHeader = (data[0] & 2) != 0;
    const bool fullCapacity = (data[0] & 4) != 0;
    std::uint16_t smallCapacity;
    std::memcpy(&smallCapacity, data + 1, 2);

    std::vector<std::uint8_t> image;
    if (addFileHeader) {
        image.assign(ruskel::kFileHeaderSize, 0);
        std::memcpy(image.data(), ruskel::kFileMagic, sizeof ruskel::kFileMagic);
        const std::uint16_t fields[2] = {ruskel::kFileVersion,
                                         static_cast<std::uint16_t>(ruskel::kFileHeaderSize)};
        std::memcpy(image.data() + 8, fields, sizeof fields);
    }
    image.insert(image.end(), data + 3, data + size);

    // A small capacity gets a buffer of exactly that size, so ASan sees a write past it.
    std::vector<std::uint8_t> smallBuffer(fullCapacity ? 0 : std::max<std::size_t>(smallCapacity, 1));
    std::uint8_t* buffer = fullCapacity ? fullBuffer.data() : smallBuffer.data();
    const std::uint32_t capacity = fullCapacity ? ruskel::kMaxRecordSize : smallCapacity;

    CZorvFile file;
    if (!file.OpenMemory(image.data(), image.size()))
        return 0;
    std::uint64_t accounted = ruskel::kFileHeaderSize; // delivered, refused and skipped bytes
    for (;;) {
        const std::uint64_t before = file.Position();
        const std::uint64_t skippedBefore = file.SkippedBytes();
        std::uint32_t length = 0;
        const bool ok = file.Read(buffer, &length, capacity, skipChecksum);
        const std::uint64_t skipped = file.SkippedBytes() - skippedBefore;
        if (file.Position() != before + skipped + length || file.Position() > image.size())
            __builtin_trap();
        accounted += skipped + length;
        if (ok) {
            // Checked, a record passes the full decode; unchecked, it is at least framed right.
            const tagRECORDHEADERZORV* header = nullptr;
            const std::uint8_t* payload = nullptr;
            std::uint32_t payloadLength = 0;
            const bool valid = skipChecksum ? length >= ruskel::kHeaderSize &&
                                                  CZorvProtocol::CheckHeader(buffer, true, &payloadLength) &&
                                                  length - ruskel::kHeaderSize == payloadLength
                                            : CZorvProtocol::DecodeRecord(buffer, length, true, &header,
                                                                          &payload, &payloadLength);
            if (length > capacity || !valid)
                __builtin_trap();
        } else if (length > 0) {
            if (length <= capacity)
                __builtin_trap(); // a refusal only for a record that does not fit
        } else {
            break;
        }
    }
    if (file.Position() != image.size() || accounted != image.size())
        __builtin_trap();
    return 0;
}
