#pragma once
// The Zorv record format: the record header as it lies on the wire and in .szorv files, and the
// numbers that name record types, sonars and status fields. docs/szorv-format.md is the reference;
// this header is its transcription.

#include <bit>
#include <cstddef>
#include <cstdint>

// Fields are read straight out of received bytes through these structs, so their layout must be
// the wire's: little-endian, no padding, alignment 1 (a header may sit at any byte address).
static_assert(std::endian::native == std::endian::little,
              "Zorv structs are read in place: little-endian hosts only");

#pragma pack(push, 1)

// Time of a record, UTC. DayOfYear counts from 1 (1 January); Seconds holds the seconds of the
// minute with their fraction, always below 60.
struct tagRECORDTIME {
    std::uint16_t Year;
    std::uint16_t DayOfYear;
    float Seconds;
    std::uint8_t Hours;
    std::uint8_t Minutes;
};

// The 48-byte header in front of every record. Every field sits at an offset that is a multiple
// of its size, so in a 4-byte aligned buffer (malloc, new, vectors, the console's queue slots)
// the header is naturally aligned and may be used like any struct. Packing makes it valid at any
// other address too, for member reads: the compiler then loads the fields bytewise. At such an
// address do not bind a reference or pointer to a field (std::min, std::max, gtest's EXPECT_EQ
// all take references): copy the field into a local first.
struct tagRECORDHEADERZORV {
    std::uint32_t Magic;         // ruskel::kRecordMagic, the bytes "ZORV"
    std::uint16_t Version;       // ruskel::kFormatVersion
    std::uint16_t HeaderLength;  // ruskel::kHeaderSize
    std::uint32_t PayloadLength; // bytes after the header
    std::uint32_t Sequence;      // the sender's running count of records
    std::uint32_t PayloadCrc;    // CRC-32 of the payload
    tagRECORDTIME RecordTime;
    std::uint16_t Reserved30;
    std::uint32_t RecordType;
    std::uint32_t Reserved36;
    std::uint16_t Sonar;
    std::uint16_t Reserved42;
    std::uint32_t HeaderCrc; // CRC-32 of header bytes 0 to 43
};

#pragma pack(pop)

static_assert(sizeof(tagRECORDTIME) == 10 && alignof(tagRECORDTIME) == 1);
static_assert(offsetof(tagRECORDTIME, Year) == 0 && offsetof(tagRECORDTIME, DayOfYear) == 2 &&
              offsetof(tagRECORDTIME, Seconds) == 4 && offsetof(tagRECORDTIME, Hours) == 8 &&
              offsetof(tagRECORDTIME, Minutes) == 9);
static_assert(sizeof(tagRECORDHEADERZORV) == 48 && alignof(tagRECORDHEADERZORV) == 1);
static_assert(
    offsetof(tagRECORDHEADERZORV, Magic) == 0 && offsetof(tagRECORDHEADERZORV, Version) == 4 &&
    offsetof(tagRECORDHEADERZORV, HeaderLength) == 6 && offsetof(tagRECORDHEADERZORV, PayloadLength) == 8 &&
    offsetof(tagRECORDHEADERZORV, Sequence) == 12 && offsetof(tagRECORDHEADERZORV, PayloadCrc) == 16 &&
    offsetof(tagRECORDHEADERZORV, RecordTime) == 20 && offsetof(tagRECORDHEADERZORV, Reserved30) == 30 &&
    offsetof(tagRECORDHEADERZORV, RecordType) == 32 && offsetof(tagRECORDHEADERZORV, Reserved36) == 36 &&
    offsetof(tagRECORDHEADERZORV, Sonar) == 40 && offsetof(tagRECORDHEADERZORV, Reserved42) == 42 &&
    offsetof(tagRECORDHEADERZORV, HeaderCrc) == 44);

// Status message kinds. The underlying type is fixed, so any 32-bit value a sender puts on the
// wire is a valid value of the enum and reaches the reader unchanged.
enum tagEMESSAGETYPE : std::int32_t {
    EMESSAGE_REPORT = 0, // report text; the value selects the report kind
    EMESSAGE_EVENT = 1,  // alarm, warning or status event; the value is its message code
};

// Whether an event's condition stands. Senders may use any non-zero value for "standing".
enum tagEMODE : std::int32_t {
    EMODE_CLEARED = 0,
    EMODE_STANDING = 1,
};

enum tagZorvFILEMODE : std::int32_t {
    ZORV_FILE_READ = 0,
};

namespace ruskel {

inline constexpr std::uint32_t kRecordMagic = 0x56524F5Au; // "ZORV" in byte order
inline constexpr std::uint16_t kFormatVersion = 1;
inline constexpr std::uint32_t kHeaderSize = sizeof(tagRECORDHEADERZORV);
inline constexpr std::uint32_t kHeaderCrcOffset = offsetof(tagRECORDHEADERZORV, HeaderCrc);

// Largest record, header included. It fits the playback reader's 2,097,152-byte buffer and so
// also the console's 2,097,388-byte queue slots.
inline constexpr std::uint32_t kMaxRecordSize = 2'097'152;
inline constexpr std::uint32_t kMaxPayloadSize = kMaxRecordSize - kHeaderSize;

inline constexpr std::uint32_t kRecordSideScan = 3000;
inline constexpr std::uint32_t kRecordSubBottom = 3001;
inline constexpr std::uint32_t kRecordNavigation = 3100;
inline constexpr std::uint32_t kRecordStatus = 4000;

inline constexpr std::uint16_t kSonarSubBottom = 0;
inline constexpr std::uint16_t kSonarSideScanLow = 20;
inline constexpr std::uint16_t kSonarSideScanHigh = 21;

// Status payload: type, mode, value, text length, then the text (no terminator on the wire).
inline constexpr std::uint32_t kStatusFixedSize = 16;
inline constexpr std::uint32_t kMaxStatusText = kMaxPayloadSize - kStatusFixedSize;

// .szorv file header: 8 magic bytes, u16 version, u16 header length, u32 reserved.
inline constexpr std::uint8_t kFileMagic[8] = {'S', 'Z', 'O', 'R', 'V', '\r', '\n', 0x1A};
inline constexpr std::uint16_t kFileVersion = 1;
inline constexpr std::uint32_t kFileHeaderSize = 16;

} // namespace ruskel
