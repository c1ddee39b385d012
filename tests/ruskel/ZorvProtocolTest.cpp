/*
 * Checks the encoder and CZorvProtocol::DecodeRecord against each other and against fixed byte
 * offsets, using records built by the zorvtest helpers. Intact records come first, then damaged
 * copies, null arguments and payloads that do not fit. A successful decode copies nothing and
 * hands back pointers into the caller's buffer, so each test keeps its byte vector alive while it
 * reads the header and payload. Plain offsets used here, such as 8 for the payload length or 44
 * for the header CRC, must move with the format.
 */
#include "ruskel/ZorvProtocol.h"
#include "ruskel/ZorvEncode.h"

#include "ZorvTestRecords.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using zorvtest::Get;
using zorvtest::Put;

struct RoundTripCase {
    const char* name;
    std::uint32_t type;
    std::uint16_t sonar;
    std::vector<std::uint8_t> payload;
};

TEST(ZorvProtocol, RoundTripOfEachRecordType) {
    // The rows span the payload range from zero bytes to exactly kMaxPayloadSize, and type 9999
    // shows that decoding does not depend on knowing the record type.
    const RoundTripCase cases[] = {
        {"side scan, high frequency", ruskel::kRecordSideScan, ruskel::kSonarSideScanHigh,
         zorvtest::SideScanPayload(3, 3)},
        {"side scan, low frequency, long lines", ruskel::kRecordSideScan, ruskel::kSonarSideScanLow,
         zorvtest::SideScanPayload(5000, 4000)},
        {"sub-bottom profiler", ruskel::kRecordSubBottom, ruskel::kSonarSubBottom,
         zorvtest::SubBottomPayload(2048)},
        {"navigation", ruskel::kRecordNavigation, 0, zorvtest::NavigationPayload()},
        {"unknown type, no payload", 9999, 7, {}},
        {"largest payload", ruskel::kRecordSideScan, ruskel::kSonarSideScanHigh,
         std::vector<std::uint8_t>(ruskel::kMaxPayloadSize, 0x5A)},
    };
    // Members go in as year, day of year, seconds, hours, minutes. 59.5 has an exact float form,
    // so the equality checks on seconds need no tolerance.
    const tagRECORDTIME time{2025, 365, 59.5f, 23, 58};
    // Incremented before use, so the six rows carry 0xFFFFFFF1 to 0xFFFFFFF6: high enough that a
    // sequence narrowed to 16 bits on the way would not compare equal, and without wrapping to
    // zero.
    std::uint32_t sequence = 0xFFFFFFF0u;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++sequence;
        // Exactly the record's size on the heap, so any read past it shows under ASan.
        const std::vector<std::uint8_t> bytes = zorvtest::Record(c.type, c.sonar, sequence, c.payload, time);
        ASSERT_EQ(bytes.size(), ruskel::kHeaderSize + c.payload.size());

        // The fields the console reads, at their wire offsets.
        EXPECT_EQ(Get<std::uint16_t>(bytes.data(), 20), 2025);
        EXPECT_EQ(Get<std::uint16_t>(bytes.data(), 22), 365);
        EXPECT_EQ(Get<float>(bytes.data(), 24), 59.5f);
        EXPECT_EQ(bytes[28], 23);
        EXPECT_EQ(bytes[29], 58);
        EXPECT_EQ(Get<std::uint32_t>(bytes.data(), 32), c.type);
        EXPECT_EQ(Get<std::uint16_t>(bytes.data(), 40), c.sonar);

        const tagRECORDHEADERZORV* header = nullptr;
        const std::uint8_t* payload = nullptr;
        std::uint32_t payloadLength = 0;
        ASSERT_TRUE(CZorvProtocol::DecodeRecord(bytes.data(), static_cast<std::uint32_t>(bytes.size()), false,
                                                &header, &payload, &payloadLength));
        EXPECT_EQ(static_cast<const void*>(header), bytes.data());
        EXPECT_EQ(payload, bytes.data() + ruskel::kHeaderSize);
        // Equal lengths are needed before std::equal, which takes only the start of c.payload and
        // would run past its end if payloadLength were larger. With the empty payload it compares
        // nothing and does not dereference the pointer.
        ASSERT_EQ(payloadLength, c.payload.size());
        EXPECT_TRUE(std::equal(payload, payload + payloadLength, c.payload.begin()));
        EXPECT_EQ(header->RecordType, c.type);
        EXPECT_EQ(header->Sonar, c.sonar);
        EXPECT_EQ(header->Sequence, sequence);
        EXPECT_EQ(header->RecordTime.Year, 2025);
        EXPECT_EQ(header->RecordTime.DayOfYear, 365);
        EXPECT_EQ(header->RecordTime.Seconds, 59.5f);
        EXPECT_EQ(header->RecordTime.Hours, 23);
        EXPECT_EQ(header->RecordTime.Minutes, 58);
        // ORing the gaps at offsets 30, 36 and 42 gives zero only if each of them is zero, so one
        // check covers all eight bytes.
        EXPECT_EQ(Get<std::uint16_t>(bytes.data(), 30) | Get<std::uint32_t>(bytes.data(), 36) |
                      Get<std::uint16_t>(bytes.data(), 42),
                  0u)
            << "reserved bytes are written as zero";
    }
}

// The router scales samples in place through the payload pointer, and a header may sit at any
// address (here one byte past an aligned one).
TEST(ZorvProtocol, WritableDecodeAtAnyAlignment) {
    const std::vector<std::uint8_t> record =
        zorvtest::Record(ruskel::kRecordSideScan, 21, 1, zorvtest::SideScanPayload(3, 3));
    // One spare byte in front shifts the record off the start of the allocation; the length passed
    // to the decoder stays record.size(), without that byte.
    std::vector<std::uint8_t> buffer(record.size() + 1);
    std::copy(record.begin(), record.end(), buffer.begin() + 1);
    std::uint8_t* bytes = buffer.data() + 1;

    tagRECORDHEADERZORV* header = nullptr;
    std::uint8_t* payload = nullptr;
    std::uint32_t payloadLength = 0;
    ASSERT_TRUE(CZorvProtocol::DecodeRecord(bytes, static_cast<std::uint32_t>(record.size()), false, &header,
                                            &payload, &payloadLength));
    // Member reads are bytewise at any address; EXPECT_EQ binds references, so copy first.
    const std::uint32_t type = header->RecordType;
    const float seconds = header->RecordTime.Seconds;
    EXPECT_EQ(type, ruskel::kRecordSideScan);
    EXPECT_EQ(seconds, 56.25f);
    EXPECT_EQ(Get<std::uint32_t>(payload, 40), 3u);
    // A write through payload has to appear in the caller's buffer at kHeaderSize + 96, which
    // shows that the writable form returns a view and not a copy.
    payload[96] = 0xEE;
    EXPECT_EQ(bytes[ruskel::kHeaderSize + 96], 0xEE);
}

// What DecodeRecord makes of a damaged record with each value of its flag: the framing and every
// length are checked either way, the two CRCs only when asked for.
struct Corruption {
    const char* name;
    std::function<void(std::vector<std::uint8_t>&)> apply;
    bool passesUnverified; // verifyChecksums false, as the console decodes
    bool passesVerified;
};

TEST(ZorvProtocol, CorruptRecordsAreRefusedAndTheCrcsOnlyWhenAsked) {
    using Bytes = std::vector<std::uint8_t>;
    // Overwrites one header field, then recomputes the header CRC so that the new value itself has
    // to cause the refusal, not a stale checksum. The type of value sets how many bytes are
    // written, hence the explicit std::uint16_t and std::uint32_t in the rows.
    const auto setAndReseal = [](std::size_t offset, auto value) {
        return [=](Bytes& b) {
            Put(b, offset, value);
            zorvtest::ResealHeader(b);
        };
    };
    // Rows with false, false break the size or framing and fail whatever the flag says; rows with
    // true, false damage only CRCs or bytes under them. The stated length must match exactly: with
    // 200 payload bytes present, both 201 and 199 are refused. The last row reseals the header
    // after changing the payload CRC, leaving only the payload check to catch it.
    const Corruption cases[] = {
        {"untouched", [](Bytes&) {}, true, true},
        {"no bytes", [](Bytes& b) { b.clear(); }, false, false},
        {"one byte", [](Bytes& b) { b.resize(1); }, false, false},
        {"header less its last byte", [](Bytes& b) { b.resize(ruskel::kHeaderSize - 1); }, false, false},
        {"header without its payload", [](Bytes& b) { b.resize(ruskel::kHeaderSize); }, false, false},
        {"payload less its last byte", [](Bytes& b) { b.pop_back(); }, false, false},
        {"one byte too many", [](Bytes& b) { b.push_back(0); }, false, false},
        {"wrong magic", setAndReseal(0, std::uint32_t{0x56524F5B}), false, false},
        {"wrong version", setAndReseal(4, std::uint16_t{2}), false, false},
        {"wrong header length", setAndReseal(6, std::uint16_t{52}), false, false},
        {"payload length past the end", setAndReseal(8, std::uint32_t{201}), false, false},
        {"payload length short of the end", setAndReseal(8, std::uint32_t{199}), false, false},
        {"payload length over the limit", setAndReseal(8, std::uint32_t{0xFFFFFFFF}), false, false},
        {"header CRC", [](Bytes& b) { b[44] ^= 0x01; }, true, false},
        {"header byte under the CRC", [](Bytes& b) { b[28] ^= 0x10; }, true, false},
        {"payload CRC field, header not resealed", [](Bytes& b) { b[16] ^= 0x01; }, true, false},
        {"first payload byte", [](Bytes& b) { b[ruskel::kHeaderSize] ^= 0x01; }, true, false},
        {"payload byte", [](Bytes& b) { b[ruskel::kHeaderSize + 150] ^= 0x80; }, true, false},
        {"last payload byte", [](Bytes& b) { b.back() ^= 0x01; }, true, false},
        {"payload CRC, header resealed", setAndReseal(16, std::uint32_t{0x12345678}), true, false},
    };
    // The length rows above assume this 200-byte payload; 199 and 201 stop being off by one if it
    // changes.
    const Bytes good = zorvtest::Record(ruskel::kRecordNavigation, 0, 9, Bytes(200, 0x33));
    for (const auto& c : cases) {
        Bytes bytes = good;
        c.apply(bytes);
        const auto length = static_cast<std::uint32_t>(bytes.size());
        for (const bool verify : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (verify ? ", CRCs verified" : ", unverified"));
            const bool passes = verify ? c.passesVerified : c.passesUnverified;
            // Sentinels: outputs must come back set on success and cleared on failure.
            const auto* header = reinterpret_cast<const tagRECORDHEADERZORV*>(good.data());
            const std::uint8_t* payload = good.data();
            std::uint32_t payloadLength = 77;
            EXPECT_EQ(
                CZorvProtocol::DecodeRecord(bytes.data(), length, verify, &header, &payload, &payloadLength),
                passes);
            if (passes) {
                EXPECT_EQ(static_cast<const void*>(header), bytes.data());
                EXPECT_EQ(payload, bytes.data() + ruskel::kHeaderSize);
                EXPECT_EQ(payloadLength, 200u);
            } else {
                EXPECT_EQ(header, nullptr);
                EXPECT_EQ(payload, nullptr);
                EXPECT_EQ(payloadLength, 0u);
            }
        }
    }
}

// Each call has exactly one null argument beside otherwise valid ones, so no other check can
// account for the refusal.
TEST(ZorvProtocol, MissingArgumentsAreRefused) {
    const auto bytes = zorvtest::Record(ruskel::kRecordNavigation, 0, 1, zorvtest::NavigationPayload());
    const auto length = static_cast<std::uint32_t>(bytes.size());
    const tagRECORDHEADERZORV* header = nullptr;
    const std::uint8_t* payload = nullptr;
    std::uint32_t payloadLength = 0;
    const std::uint8_t* none = nullptr;
    EXPECT_FALSE(CZorvProtocol::DecodeRecord(none, length, false, &header, &payload, &payloadLength));
    EXPECT_FALSE(CZorvProtocol::DecodeRecord(bytes.data(), length, false, nullptr, &payload, &payloadLength));
    EXPECT_FALSE(CZorvProtocol::DecodeRecord(bytes.data(), length, false, &header, nullptr, &payloadLength));
    EXPECT_FALSE(CZorvProtocol::DecodeRecord(bytes.data(), length, false, &header, &payload, nullptr));
    std::uint32_t ignored = 0;
    EXPECT_FALSE(CZorvProtocol::CheckHeader(nullptr, false, &ignored));
}

TEST(ZorvEncode, RefusesWhatDoesNotFit) {
    const std::vector<std::uint8_t> payload(100, 1);
    const ruskel::RecordFields fields{ruskel::kRecordNavigation, 0, 1, {}};
    // Room for kHeaderSize + 99 bytes where kHeaderSize + 100 are needed, one too few. The 0xCC
    // fill lets the check below notice a header written before the size was tested.
    std::vector<std::uint8_t> out(ruskel::kHeaderSize + 99, 0xCC);
    EXPECT_EQ(
        ruskel::EncodeRecord(fields, payload.data(), 100, out.data(), static_cast<std::uint32_t>(out.size())),
        0u);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](std::uint8_t b) { return b == 0xCC; }))
        << "nothing written";
    EXPECT_EQ(ruskel::EncodeRecord(fields, payload.data(), 100, out.data(), 10), 0u);

    // Starts non-empty so that the empty() check below proves the failing call cleared it.
    std::vector<std::uint8_t> record{1, 2, 3};
    const std::vector<std::uint8_t> tooLong(ruskel::kMaxPayloadSize + 1);
    EXPECT_FALSE(ruskel::EncodeRecord(fields, tooLong, record));
    EXPECT_TRUE(record.empty());
    const std::string text(ruskel::kMaxStatusText + 1, 'x');
    EXPECT_FALSE(
        ruskel::EncodeStatus(ruskel::StatusMessage{EMESSAGE_REPORT, EMODE_CLEARED, 0, text}, record));
}

// A sender fills the payload where it will travel, then seals the record around it.
TEST(ZorvEncode, SealsAPayloadWrittenInPlace) {
    const std::vector<std::uint8_t> payload = zorvtest::SubBottomPayload(10);
    std::vector<std::uint8_t> buffer(4096);
    // The payload has to be in place, right after the space kept for the header, before SealRecord
    // runs: the call gets only its length and finds the bytes there.
    std::copy(payload.begin(), payload.end(), buffer.begin() + ruskel::kHeaderSize);
    const ruskel::RecordFields fields{ruskel::kRecordSubBottom, 0, 5, zorvtest::SampleTime()};
    const std::uint32_t size =
        ruskel::SealRecord(fields, buffer.data(), static_cast<std::uint32_t>(payload.size()), 4096);
    ASSERT_EQ(size, ruskel::kHeaderSize + payload.size());
    // Drops the unused tail of the 4096 bytes, which would otherwise make the two vectors differ
    // in size.
    buffer.resize(size);
    // Record is called without a time here, so this holds only while its default equals
    // SampleTime().
    EXPECT_EQ(buffer, zorvtest::Record(ruskel::kRecordSubBottom, 0, 5, payload));
}

} // namespace
