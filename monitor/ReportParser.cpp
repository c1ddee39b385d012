#include "monitor/ReportParser.h"

#include "monitor/PlcText.h"

#include <algorithm>
#include <array>
#include <cstdio>

using plctext::After;
using plctext::Between;
using plctext::ReadDouble;
using plctext::ReadInt;
using plctext::TruncateToInt;

namespace {

constexpr auto npos = std::string_view::npos;

// The text between the separator at `open` (exclusive) and the one at `close`: empty when the
// opening one is missing, to the end when the closing one is.
std::string_view Field(std::string_view text, std::size_t open, std::size_t openLength, std::size_t close) {
    if (open == npos)
        return {};
    return Between(text, open + openLength, close);
}

// The count of a list report: the number after the first ": ".
std::int32_t Count(std::string_view text) {
    const std::size_t colon = text.find(": ");
    return colon == npos ? 0 : ReadInt(After(text, colon + 2));
}

// Up to n pieces, each starting after the comma of a separator and ending before the comma of
// the next one (or at the end of the text). Empty pieces are skipped.
std::vector<std::string_view> Pieces(std::string_view text, std::string_view separator, std::int32_t n) {
    std::vector<std::string_view> pieces;
    std::size_t at = text.find(separator);
    for (std::int32_t cut = 0; cut < n && at != npos; ++cut) {
        const std::size_t next = text.find(separator, at + 1);
        const std::string_view piece = Between(text, at + 1, next);
        if (!piece.empty())
            pieces.push_back(piece);
        at = next;
    }
    return pieces;
}

// The positions of the first `count` commas of text (npos for those it lacks).
template <std::size_t N> std::array<std::size_t, N> Commas(std::string_view text) {
    std::array<std::size_t, N> commas;
    std::size_t from = 0;
    for (std::size_t k = 0; k < N; ++k) {
        commas[k] = from == npos ? npos : text.find(',', from);
        from = commas[k] == npos ? npos : commas[k] + 1;
    }
    return commas;
}

} // namespace

std::string ReportParser::VersionText(double v) {
    const std::int32_t major = TruncateToInt(v);
    const double minorPart = (v - major) * 100;
    const std::int32_t minor = TruncateToInt(minorPart);
    const std::int32_t patch = TruncateToInt((minorPart - minor) * 100);
    char text[48];
    std::snprintf(text, sizeof text, "%2d.%02d.%02d", major, minor, patch);
    return text;
}

std::string ReportParser::Version(std::string_view text) {
    return VersionText(ReadDouble(text));
}

std::vector<ModuleEntry> ReportParser::Modules(std::string_view text) {
    std::vector<ModuleEntry> modules;
    const std::int32_t n = Count(text);
    if (n <= 0)
        return modules;
    for (std::string_view piece : Pieces(text, ", Module =", n)) {
        const std::size_t e = piece.find('=');
        const auto c = Commas<2>(piece);
        ModuleEntry m;
        m.id = static_cast<float>(ReadInt(Field(piece, e, 1, c[0])));
        m.name = std::string(Field(piece, c[0], 1, c[1]));
        m.version = static_cast<float>(ReadDouble(Field(piece, c[1], 1, npos)));
        modules.push_back(std::move(m));
    }
    return modules;
}

std::vector<RunListEntry> ReportParser::RunList(std::string_view text) {
    std::vector<RunListEntry> entries;
    const std::int32_t n = Count(text);
    if (n <= 0)
        return entries;
    for (std::string_view piece : Pieces(text, ", Sensor =", n)) {
        const std::size_t e = piece.find('=');
        const auto c = Commas<6>(piece);
        std::int32_t f[6];
        f[0] = ReadInt(Field(piece, e, 1, c[0]));
        for (std::size_t k = 1; k < 6; ++k)
            f[k] = ReadInt(Field(piece, c[k - 1], 1, c[k]));
        RunListEntry r;
        r.index = f[0];
        r.subsystemId = f[5];
        r.port = static_cast<std::uint32_t>(f[3]);
        r.name = std::string(Field(piece, c[5], 1, npos));
        entries.push_back(std::move(r));
    }
    return entries;
}

bool ReportParser::Logging(std::string_view text, LoggingState* state) {
    if (text.find("Logging") == npos)
        return false;
    const std::size_t e = text.find('=');
    const auto c = Commas<2>(text);
    state->flag = ReadInt(Field(text, e, 1, c[0]));
    state->fileName = std::string(Field(text, c[0], 1, c[1]));
    state->sizeMB = static_cast<float>(ReadDouble(Field(text, c[1], 1, npos)));
    return true;
}

std::vector<std::pair<std::int32_t, std::int32_t>> ReportParser::Health(std::string_view text) {
    std::vector<std::pair<std::int32_t, std::int32_t>> pairs;
    if (Count(text) <= 0)
        return pairs;
    // Pair k lies between commas 2k, 2k+1 and 2k+2 (or the end).
    std::size_t c0 = text.find(',');
    while (c0 != npos) {
        const std::size_t c1 = text.find(',', c0 + 1);
        if (c1 == npos)
            break;
        const std::size_t c2 = text.find(',', c1 + 1);
        pairs.emplace_back(ReadInt(Between(text, c0 + 1, c1)), ReadInt(Between(text, c1 + 1, c2)));
        c0 = c2;
    }
    return pairs;
}

void ReportParser::ApplyHealth(const std::vector<std::pair<std::int32_t, std::int32_t>>& pairs,
                               std::vector<RunListEntry>& runList) {
    if (pairs.empty() || runList.empty())
        return;
    // Entries by index, so that the work grows with the two lists, not with their product.
    std::vector<std::pair<std::int32_t, std::size_t>> byIndex;
    byIndex.reserve(runList.size());
    for (std::size_t i = 0; i < runList.size(); ++i)
        byIndex.emplace_back(runList[i].index, i);
    std::sort(byIndex.begin(), byIndex.end());
    for (const auto& [id, status] : pairs) {
        auto it = std::lower_bound(byIndex.begin(), byIndex.end(), std::make_pair(id, std::size_t{0}));
        for (; it != byIndex.end() && it->first == id; ++it)
            runList[it->second].health = status;
    }
}

std::vector<std::string> ReportParser::PulseFiles(std::string_view text) {
    std::vector<std::string> names;
    const std::size_t firstComma = text.find(',');
    const std::size_t colon = text.find(':');
    if (firstComma == npos)
        return names;
    if (ReadInt(Field(text, colon, 1, firstComma)) <= 0)
        return names;
    std::size_t at = firstComma;
    while (at != npos && names.size() < kMaxPulseFiles) {
        const std::size_t next = text.find(',', at + 1);
        const std::string_view piece = Between(text, at + 1, next);
        if (piece.find(".spf") != npos)
            names.emplace_back(piece);
        at = next;
    }
    return names;
}
