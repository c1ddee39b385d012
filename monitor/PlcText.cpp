#include "monitor/PlcText.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace plctext {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::size_t SkipBlanks(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    return i;
}

} // namespace

std::int32_t ReadInt(std::string_view text) {
    std::size_t i = SkipBlanks(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        if (value <= kLimit) // stops growing once beyond the range; the digits are still read
            value = value * 10 + (text[i] - '0');
    if (negative)
        value = -value;
    if (value > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (value < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

double ReadDouble(std::string_view text) {
    std::size_t i = SkipBlanks(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // from_chars reads no sign of its own besides '-', and never looks at the locale.
    const char* first = text.data() + i;
    const char* last = text.data() + text.size();
    if (first < last && (*first == '+' || *first == '-'))
        return 0; // a second sign: no number
    double value = 0;
    const auto result = std::from_chars(first, last, value, std::chars_format::general);
    if (result.ec == std::errc::invalid_argument)
        return 0;
    if (result.ec == std::errc::result_out_of_range) {
        // Too large gives infinity, too small 0, as the C library does (less the errno).
        const std::string_view digits(first, static_cast<std::size_t>(result.ptr - first));
        const auto e = digits.find_first_of("eE");
        const bool negativeExponent =
            e != std::string_view::npos && e + 1 < digits.size() && digits[e + 1] == '-';
        const bool noWholePart = digits.find_first_not_of("0") == std::string_view::npos ||
                                 digits[digits.find_first_not_of("0")] == '.';
        const bool tiny = negativeExponent || noWholePart;
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    }
    return negative ? -value : value;
}

std::int32_t TruncateToInt(double value) {
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return std::numeric_limits<std::int32_t>::max();
    if (value <= -2147483648.0)
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value); // truncates toward zero
}

std::int32_t ReadDoubleAsInt(std::string_view text) {
    return TruncateToInt(ReadDouble(text));
}

std::string_view Between(std::string_view text, std::size_t from, std::size_t to) {
    if (to > text.size())
        to = text.size();
    if (from >= to)
        return {};
    return text.substr(from, to - from);
}

std::string_view After(std::string_view text, std::size_t from) {
    if (from >= text.size())
        return {};
    return text.substr(from);
}

std::string_view CutUtf8(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes)
        return text;
    std::size_t cut = maxBytes;
    // Back off over continuation bytes so that no character is split.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return text.substr(0, cut);
}

} // namespace plctext
