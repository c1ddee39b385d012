#include "ruskel/Crc32.h"

#include <gtest/gtest.h>
#include <libdeflate.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

TEST(Crc32, KnownValues) {
    struct Case {
        std::string text;
        std::uint32_t crc;
    };
    std::string pattern;
    for (int r = 0; r < 4; ++r)
        for (int i = 0; i < 256; ++i)
            pattern += static_cast<char>(i);
    const Case cases[] = {
        {"", 0x00000000u},          {"a", 0xE8B7BE43u},
        {"123456789", 0xCBF43926u}, {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
        {pattern, 0xB70B4C26u},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ruskel::Crc32(c.text.data(), c.text.size()), c.crc) << c.text.size() << " bytes";
}

// The word-at-a-time loop and the byte tail must join up wherever a buffer is split.
TEST(Crc32, ContinuesAcrossAnySplit) {
    std::vector<std::uint8_t> bytes(53);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 37 + 11);
    const std::uint32_t whole = ruskel::Crc32(bytes.data(), bytes.size());
    for (std::size_t split = 0; split <= bytes.size(); ++split) {
        const std::uint32_t first = ruskel::Crc32(bytes.data(), split);
        EXPECT_EQ(ruskel::Crc32(bytes.data() + split, bytes.size() - split, first), whole) << split;
    }
}

// Against libdeflate's CRC-32 (a separate implementation): every length up to 300 (the folding
// kernels' block sizes, their tails and the short-buffer path) at every start within a 64-byte
// line, from several previous values, and long buffers with ragged ends.
TEST(Crc32, AgreesWithLibdeflateAtEveryLengthAndAlignment) {
    std::mt19937 random(17);
    std::vector<std::uint8_t> bytes((1u << 20) + 200);
    for (auto& b : bytes)
        b = static_cast<std::uint8_t>(random());
    for (const std::uint32_t previous : {0x00000000u, 0xFFFFFFFFu, 0x1234ABCDu})
        for (std::size_t start = 0; start < 64; ++start)
            for (std::size_t length = 0; length <= 300; ++length)
                ASSERT_EQ(ruskel::Crc32(bytes.data() + start, length, previous),
                          libdeflate_crc32(previous, bytes.data() + start, length))
                    << "start " << start << ", " << length << " bytes, from " << previous;
    for (const std::size_t start : {std::size_t{0}, std::size_t{1}, std::size_t{37}})
        for (const std::size_t length : {std::size_t{33'136}, std::size_t{65'536 + 7}, std::size_t{1u << 20}})
            EXPECT_EQ(ruskel::Crc32(bytes.data() + start, length),
                      libdeflate_crc32(0, bytes.data() + start, length))
                << "start " << start << ", " << length << " bytes";
}

} // namespace
