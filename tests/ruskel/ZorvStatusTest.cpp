/*
 * Exercises CZorvStatus::Decode, which takes a status record apart into type, mode, value and a
 * text that the object keeps for Message() and MessageLength(). Valid messages go through a full
 * round trip, a fixed byte sequence pins the layout, and malformed records must be refused. One
 * decoder object serves many records in a row, so the tests also show that no text survives from
 * an earlier call.
 */
#include "ruskel/ZorvStatus.h"

#include "ZorvTestRecords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zorvtest::Get;
using zorvtest::Put;
using namespace std::string_literals;

struct StatusCase {
    const char* name;
    tagEMESSAGETYPE type;
    tagEMODE mode;
    int value;
    std::string text;
    std::uint16_t sonar;
};

TEST(ZorvStatus, RoundTrip) {
    // Type 7, mode -1 and value -5 have to come back unchanged: decoding does not restrict the
    // enums to their named values, and negative numbers keep their sign.
    const StatusCase cases[] = {
        {"pulse-file list", EMESSAGE_REPORT, EMODE_CLEARED, 4, "chirp_2-8.pls\r\nchirp_4-24.pls",
         ruskel::kSonarSideScanHigh},
        {"standing event", EMESSAGE_EVENT, EMODE_STANDING, 1203, "WARNING: Leak detected aft", 0},
        {"event with no text and code 0", EMESSAGE_EVENT, static_cast<tagEMODE>(2), 0, "", 0},
        {"type and mode the console does not know", static_cast<tagEMESSAGETYPE>(7),
         static_cast<tagEMODE>(-1), -5, "x", 20},
        {"text holding a zero byte", EMESSAGE_REPORT, EMODE_CLEARED, 0, "ab\0cd"s, 0},
        {"long report", EMESSAGE_REPORT, EMODE_CLEARED, 6, std::string(100'000, 'h'), 0},
        {"longest text", EMESSAGE_REPORT, EMODE_CLEARED, 2, std::string(ruskel::kMaxStatusText, 'r'), 0},
    };
    CZorvStatus status;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Exactly the record's size: the text has no terminator on the wire, so a decoder that
        // looked for one would read past the end (caught under ASan).
        std::vector<std::uint8_t> bytes = zorvtest::Status(c.type, c.mode, c.value, c.text, c.sonar, 17);
        ASSERT_EQ(bytes.size(), ruskel::kHeaderSize + ruskel::kStatusFixedSize + c.text.size());
        EXPECT_EQ(Get<std::uint32_t>(bytes.data(), 32), ruskel::kRecordStatus);
        EXPECT_EQ(Get<std::uint16_t>(bytes.data(), 40), c.sonar);
        EXPECT_EQ(bytes[28], 12);
        EXPECT_EQ(bytes[29], 34);

        tagEMESSAGETYPE type{};
        tagEMODE mode{};
        int value = 0;
        const auto length = static_cast<std::uint32_t>(bytes.size());
        ASSERT_TRUE(status.Decode(bytes.data(), length, false, &type, &mode, &value));
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(mode, c.mode);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(status.MessageLength(), c.text.size());
        // EXPECT_STREQ stops at the first zero byte, so for the text with one inside it compares
        // only "ab"; the length check above and the std::string comparison below cover the other
        // three bytes.
        EXPECT_STREQ(status.Message(), c.text.c_str());

        // The header of the same bytes, as the status router reaches it.
        const tagRECORDHEADERZORV* header = nullptr;
        const std::uint8_t* payload = nullptr;
        std::uint32_t payloadLength = 0;
        ASSERT_TRUE(status.DecodeRecord(bytes.data(), length, false, &header, &payload, &payloadLength));
        // Read before the buffer is wiped, as header points into bytes and would then show zeros.
        EXPECT_EQ(header->Sonar, c.sonar);
        EXPECT_EQ(header->RecordTime.Minutes, 34);

        // The text is the object's own copy.
        std::fill(bytes.begin(), bytes.end(), 0);
        EXPECT_EQ(std::string(status.Message(), status.MessageLength()), c.text);
    }
}

// The example record of docs/szorv-format.md, byte for byte: a round trip alone would not notice
// an encoder and a decoder that agree on the wrong offsets or CRC coverage.
TEST(ZorvStatus, MatchesTheDocumentedExample) {
    // Used against each side on its own: the encoder's output is compared with it, then the
    // decoder is fed these literals and not what the encoder produced.
    const std::vector<std::uint8_t> expected = {
        0x5a, 0x4f, 0x52, 0x56, 0x01, 0x00, 0x30, 0x00, 0x14, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00, 0x4e,
        0xcb, 0x61, 0xca, 0xe8, 0x07, 0x3c, 0x00, 0x00, 0x00, 0x61, 0x42, 0x0c, 0x22, 0x00, 0x00, 0xa0, 0x0f,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x84, 0x44, 0xbf, 0x4a, 0x01, 0x00, 0x00,
        0x00, 0x01, 0x00, 0x00, 0x00, 0xb3, 0x04, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x4c, 0x65, 0x61, 0x6b,
    };
    EXPECT_EQ(zorvtest::Status(EMESSAGE_EVENT, EMODE_STANDING, 1203, "Leak", 0, 7), expected);

    CZorvStatus status;
    tagEMESSAGETYPE type{};
    tagEMODE mode{};
    int value = 0;
    ASSERT_TRUE(status.Decode(expected.data(), static_cast<std::uint32_t>(expected.size()), false, &type,
                              &mode, &value));
    EXPECT_EQ(type, EMESSAGE_EVENT);
    EXPECT_EQ(value, 1203);
    EXPECT_STREQ(status.Message(), "Leak");
}

TEST(ZorvStatus, BadMessagesAreRefused) {
    using Bytes = std::vector<std::uint8_t>;
    // A status payload with its text length stated apart from the bytes that follow.
    const auto statusPayload = [](std::uint32_t statedLength, std::size_t actualLength) {
        Bytes p(ruskel::kStatusFixedSize + actualLength, 'T');
        Put<std::int32_t>(p, 0, EMESSAGE_EVENT);
        Put<std::int32_t>(p, 4, EMODE_STANDING);
        Put<std::int32_t>(p, 8, 42);
        Put<std::uint32_t>(p, 12, statedLength);
        return p;
    };
    struct Case {
        const char* name;
        Bytes bytes;
        const char* textUnverified = nullptr; // only a CRC is wrong: decodes unverified
    };
    Bytes badPayloadCrc = zorvtest::Status(EMESSAGE_EVENT, EMODE_STANDING, 42, "Leak");
    badPayloadCrc.back() ^= 0x01; // "Leaj"
    Bytes badHeaderCrc = zorvtest::Status(EMESSAGE_EVENT, EMODE_STANDING, 42, "Leak");
    badHeaderCrc[44] ^= 0x01;
    Bytes cut = zorvtest::Status(EMESSAGE_EVENT, EMODE_STANDING, 42, "Leak");
    cut.pop_back();
    // The rows built with Record carry matching CRCs, so even with verification their refusal
    // comes from shape or type. The stated text length must equal what follows the fixed fields: 5
    // and 3 both fail against 4. The value 0xFFFFFFF0 matters because adding the 16 fixed bytes
    // wraps to 0 in 32 bits, which would slip past a bounds check done in that width.
    const Case cases[] = {
        {"data record of the same shape",
         zorvtest::Record(ruskel::kRecordNavigation, 0, 1, statusPayload(4, 4))},
        {"payload too short for the fixed fields",
         zorvtest::Record(ruskel::kRecordStatus, 0, 1, Bytes(15, 0))},
        {"text length past the end", zorvtest::Record(ruskel::kRecordStatus, 0, 1, statusPayload(5, 4))},
        {"text length far past the end",
         zorvtest::Record(ruskel::kRecordStatus, 0, 1, statusPayload(0xFFFFFFF0u, 4))},
        {"bytes after the text", zorvtest::Record(ruskel::kRecordStatus, 0, 1, statusPayload(3, 4))},
        {"header CRC", badHeaderCrc, "Leak"},
        {"payload CRC", badPayloadCrc, "Leaj"},
        {"cut short", cut},
    };
    // Type, value and text all differ from those statusPayload writes, so a partial write to the
    // outputs by a failing call would be noticed.
    const Bytes good = zorvtest::Status(EMESSAGE_REPORT, EMODE_CLEARED, 3, "Logging ON");
    CZorvStatus status;
    for (const auto& c : cases) {
        for (const bool verify : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (verify ? ", CRCs verified" : ", unverified"));
            tagEMESSAGETYPE type{};
            tagEMODE mode{};
            int value = 0;
            // Refills the object and the outputs before each attempt; without it the empty text
            // and kept values checked below could be left from an earlier pass.
            ASSERT_TRUE(status.Decode(good.data(), static_cast<std::uint32_t>(good.size()), verify, &type,
                                      &mode, &value));
            ASSERT_STREQ(status.Message(), "Logging ON");

            const auto length = static_cast<std::uint32_t>(c.bytes.size());
            // Rows with a text have only a wrong CRC, so the unverified pass accepts them, damaged
            // text included; their verified pass goes on to the refusal checks.
            if (!verify && c.textUnverified != nullptr) {
                ASSERT_TRUE(status.Decode(c.bytes.data(), length, verify, &type, &mode, &value));
                EXPECT_STREQ(status.Message(), c.textUnverified);
                EXPECT_EQ(value, 42);
                continue;
            }
            // Unlike DecodeRecord, which clears its outputs on failure, Decode leaves the caller's
            // values alone and empties only its own text.
            EXPECT_FALSE(status.Decode(c.bytes.data(), length, verify, &type, &mode, &value));
            EXPECT_STREQ(status.Message(), "");
            EXPECT_EQ(status.MessageLength(), 0u);
            EXPECT_EQ(type, EMESSAGE_REPORT) << "outputs keep their values on failure";
            EXPECT_EQ(value, 3);
        }
    }
    tagEMESSAGETYPE type{};
    tagEMODE mode{};
    int value = 0;
    EXPECT_FALSE(status.Decode(nullptr, 0, false, &type, &mode, &value));
    // A valid record this time, so the null type pointer alone is the reason for refusal.
    EXPECT_FALSE(
        status.Decode(good.data(), static_cast<std::uint32_t>(good.size()), false, nullptr, &mode, &value));
}

} // namespace
