#include "ruskel/Crc32.h"

#include <gtest/gtest.h>

#include <cstdint>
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

} // namespace
