/*
 * Reads a status payload once DecodeRecord has framed the record, and writes the outputs only
 * after the last step that can fail, the text copy.
 */
#include "ruskel/ZorvStatus.h"

#include <cstring>
#include <new>

namespace {

template <typename T> T Load(const std::uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

} // namespace

bool CZorvStatus::Decode(const std::uint8_t* bytes, std::uint32_t length, bool verifyChecksums,
                         tagEMESSAGETYPE* type, tagEMODE* mode, int* value) {
    // Cleared before any check, so that no failure leaves the previous message's text behind.
    message_.clear();
    if (type == nullptr || mode == nullptr || value == nullptr)
        return false;
    const tagRECORDHEADERZORV* header = nullptr;
    const std::uint8_t* payload = nullptr;
    std::uint32_t payloadLength = 0;
    if (!DecodeRecord(bytes, length, verifyChecksums, &header, &payload, &payloadLength))
        return false;
    // The size test guards the read at offset 12 and the subtraction after it: a 21-byte payload
    // must declare 5 bytes of text.
    if (header->RecordType != ruskel::kRecordStatus || payloadLength < ruskel::kStatusFixedSize)
        return false;
    const auto textLength = Load<std::uint32_t>(payload + 12);
    if (textLength != payloadLength - ruskel::kStatusFixedSize)
        return false;

    try {
        message_.assign(reinterpret_cast<const char*>(payload + ruskel::kStatusFixedSize), textLength);
    } catch (const std::bad_alloc&) {
        message_.clear();
        return false;
    }
    *type = static_cast<tagEMESSAGETYPE>(Load<std::int32_t>(payload));
    *mode = static_cast<tagEMODE>(Load<std::int32_t>(payload + 4));
    *value = Load<std::int32_t>(payload + 8);
    return true;
}
