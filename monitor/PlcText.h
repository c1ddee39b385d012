#pragma once
// Reading numbers and fields out of the PLC's texts. The texts are outside input: every reader
// here looks only within the view it is given, never past its end, and never needs a
// terminating zero. Numbers follow the standard decimal conversions (leading blanks skipped,
// reading stops at the first character that is not part of the number, no number gives 0), but
// saturate instead of overflowing and ignore the process locale.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace plctext {

// atoi: an optional sign and decimal digits; beyond the 32-bit range it saturates.
std::int32_t ReadInt(std::string_view text);
// atof: a decimal floating-point number (also "inf" and "nan", as the C library reads them).
double ReadDouble(std::string_view text);
// atof truncated toward zero to 32 bits; saturates, and NaN gives 0.
std::int32_t ReadDoubleAsInt(std::string_view text);
std::int32_t TruncateToInt(double value);

// text[from, to), with both ends clamped into the text (an empty view when to <= from).
std::string_view Between(std::string_view text, std::size_t from, std::size_t to);
// text from `from` to the end (empty when from is past it).
std::string_view After(std::string_view text, std::size_t from);

// The text cut to at most maxBytes bytes, never inside a UTF-8 sequence.
std::string_view CutUtf8(std::string_view text, std::size_t maxBytes);

} // namespace plctext
