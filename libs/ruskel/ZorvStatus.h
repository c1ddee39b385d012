#pragma once
// Decodes one status record (record type ruskel::kRecordStatus): the PLC's reports and events.

#include "ruskel/ZorvProtocol.h"

#include <cstdint>
#include <string>

class CZorvStatus : public CZorvProtocol {
public:
    // True when bytes[0, length) hold exactly one valid status record (DecodeRecord's checks,
    // record type kRecordStatus, a text length that fills the payload exactly); then the outputs
    // receive the message type, mode and value, and Message() its text. On false the outputs
    // are left alone and Message() is empty. verifyChecksums as for DecodeRecord: the framing
    // and the lengths are always checked, the header and payload CRCs only when it is true.
    bool Decode(const std::uint8_t* bytes, std::uint32_t length, bool verifyChecksums, tagEMESSAGETYPE* type,
                tagEMODE* mode, int* value);

    // The text of the message last decoded, zero-terminated. It is a copy: the record's bytes
    // may be reused at once. Text that itself holds a zero byte reads as cut short here;
    // MessageLength() gives the whole length.
    const char* Message() const { return message_.c_str(); }
    std::uint32_t MessageLength() const { return static_cast<std::uint32_t>(message_.size()); }

private:
    std::string message_; // keeps its capacity, so steady traffic allocates nothing
};
