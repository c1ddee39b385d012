#pragma once
// The sending side of the record format: builds records and status records into caller memory.

#include "ruskel/ZorvFormat.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace ruskel {

// The header fields a sender chooses; the codec fills in the rest.
struct RecordFields {
    std::uint32_t recordType = 0;
    std::uint16_t sonar = 0;
    std::uint32_t sequence = 0;
    tagRECORDTIME time{};
};

struct StatusMessage {
    tagEMESSAGETYPE type = EMESSAGE_REPORT;
    tagEMODE mode = EMODE_CLEARED;
    std::int32_t value = 0;
    std::string_view text;
    std::uint16_t sonar = 0; // names the device of a pulse-file list
    std::uint32_t sequence = 0;
    tagRECORDTIME time{};
};

// Finishes a record whose payload the caller has already written at record + kHeaderSize: writes
// the header with both CRCs. Returns the record size, or 0 (nothing written) when the payload is
// over kMaxPayloadSize or the record does not fit capacity. Lets a sender fill a payload in
// place, with no copy.
std::uint32_t SealRecord(const RecordFields& fields, std::uint8_t* record, std::uint32_t payloadLength,
                         std::uint32_t capacity);

// Header and a copy of the payload into out; returns the record size or 0 as SealRecord. The
// payload may already sit at out + kHeaderSize.
std::uint32_t EncodeRecord(const RecordFields& fields, const std::uint8_t* payload,
                           std::uint32_t payloadLength, std::uint8_t* out, std::uint32_t capacity);

// The same into a vector, resized to the record (its capacity is reused, so a vector kept
// between calls stops allocating). False, leaving out empty, when the payload is too long.
bool EncodeRecord(const RecordFields& fields, std::span<const std::uint8_t> payload,
                  std::vector<std::uint8_t>& out);

// A status record (record type kRecordStatus). Returns the record size, or 0 when the text is
// over kMaxStatusText or the record does not fit capacity.
std::uint32_t EncodeStatus(const StatusMessage& message, std::uint8_t* out, std::uint32_t capacity);
bool EncodeStatus(const StatusMessage& message, std::vector<std::uint8_t>& out);

} // namespace ruskel
