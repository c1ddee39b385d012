#pragma once
// Splits one Zorv record (header and payload, exactly as sent or stored) into its parts.

#include "ruskel/ZorvFormat.h"

#include <cstdint>

class CZorvProtocol {
public:
    // True when bytes[0, length) hold exactly one complete, well-framed record: right magic,
    // version and header length, and a payload length within the limit that accounts for every
    // remaining byte; when verifyChecksums is true, also the header CRC and the payload CRC. On
    // true, *header and *payload point into the caller's bytes (which must stay in place while
    // they are used) and *payloadLength is the payload's size; on false they are null and 0. Any
    // record type passes: telling types apart is the caller's business.
    //
    // The framing is checked whatever the flag says: it is what makes the lengths safe to use,
    // because the payload length must agree with the number of bytes actually held. The
    // checksums guard against damage, so they are checked only on request, for bytes nobody has
    // vouched for. The console passes false: its records come over the link, framed and
    // length-checked on a TCP stream, or from CZorvFile::Read, which has verified both CRCs of
    // every record it returns. Mind the polarity: Read's flag is skipChecksum, so false there
    // verifies and false here does not.
    static bool DecodeRecord(const std::uint8_t* bytes, std::uint32_t length, bool verifyChecksums,
                             const tagRECORDHEADERZORV** header, const std::uint8_t** payload,
                             std::uint32_t* payloadLength);

    // The same over writable bytes, for callers that work on the payload in place.
    static bool DecodeRecord(std::uint8_t* bytes, std::uint32_t length, bool verifyChecksums,
                             tagRECORDHEADERZORV** header, std::uint8_t** payload,
                             std::uint32_t* payloadLength);

    // Checks the kHeaderSize bytes of a header on their own (magic, version, header length,
    // payload length limit and, unless skipHeaderCrc, the header CRC) and gives its payload
    // length. For readers that must size a record before they hold all of it.
    static bool CheckHeader(const std::uint8_t* headerBytes, bool skipHeaderCrc,
                            std::uint32_t* payloadLength);
};
