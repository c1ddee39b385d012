#include "contacts/ContactFiles.h"

#include "geo/UtcTime.h"
#include "sim/SafePath.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>

namespace contactfiles {
namespace {

constexpr double kNaN = Contact::kNone;

// --- Text ---------------------------------------------------------------------------------------

std::string Fixed(double value, int decimals) {
    if (!std::isfinite(value))
        return {};
    char buffer[64];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return error == std::errc() ? std::string(buffer, end) : std::string();
}

std::string JsonNumber(double value) {
    if (!std::isfinite(value))
        return "null";
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? std::string(buffer, end) : std::string("null");
}

std::string XmlEscaped(std::string_view raw) {
    const std::string text = CleanText(raw);
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string JsonString(std::string_view raw) {
    const std::string text = CleanText(raw);
    std::string out = "\"";
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (u < 0x20 || u == 0x7F) {
            static const char hex[] = "0123456789abcdef";
            out += "\\u00";
            out += hex[u >> 4];
            out += hex[u & 15];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// Spreadsheets run a cell that starts with one of these as a formula; a leading quote keeps it
// text, and reading takes one leading quote off again.
bool NeedsFormulaGuard(std::string_view text) {
    return !text.empty() && std::string_view("=+-@\t\r'").find(text.front()) != std::string_view::npos;
}

std::string CsvText(std::string_view raw) {
    std::string text = CleanText(raw);
    if (NeedsFormulaGuard(text))
        text.insert(text.begin(), '\'');
    if (text.find_first_of(",\"\r\n") == std::string::npos &&
        (text.empty() || (text.front() != ' ' && text.back() != ' ')))
        return text;
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

// --- Time ---------------------------------------------------------------------------------------

// After H. Hinnant's civil_from_days.
void CivilFromDays(long long z, long long& y, unsigned& m, unsigned& d) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

// --- CSV ----------------------------------------------------------------------------------------

const char* const kColumns[] = {"number",    "kind",          "time",           "side",      "latitude",
                                "longitude", "slant_range_m", "ground_range_m", "waterfall", "line",
                                "sample",    "class",         "note",           "height_m",  "distance_m",
                                "recording", "chip"};

std::vector<std::vector<std::string>> CsvRows(std::string_view text) {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string field;
    bool quoted = false;
    bool any = false; // the row has begun
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"') {
                if (i + 1 < text.size() && text[i + 1] == '"') {
                    field += '"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
            continue;
        }
        if (c == '"') {
            quoted = true;
            any = true;
        } else if (c == ',') {
            row.push_back(std::move(field));
            field.clear();
            any = true;
        } else if (c == '\n' || c == '\r') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            if (any || !field.empty()) {
                row.push_back(std::move(field));
                rows.push_back(std::move(row));
            }
            row.clear();
            field.clear();
            any = false;
        } else {
            field += c;
            any = true;
        }
    }
    if (any || !field.empty()) {
        row.push_back(std::move(field));
        rows.push_back(std::move(row));
    }
    return rows;
}

bool ParseDouble(std::string_view s, double& value) {
    if (s.empty()) {
        value = kNaN;
        return true;
    }
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    return error == std::errc() && end == s.data() + s.size() && std::isfinite(value);
}

template <typename Int> bool ParseInt(std::string_view s, Int& value) {
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    return !s.empty() && error == std::errc() && end == s.data() + s.size();
}

std::string UnguardedText(std::string field) {
    field = CleanText(field);
    if (field.size() >= 2 && field.front() == '\'' && NeedsFormulaGuard(std::string_view(field).substr(1)))
        field.erase(field.begin());
    return field;
}

std::optional<Contact> RowToContact(const std::vector<std::string>& row,
                                    const std::map<std::string, std::size_t>& at) {
    const auto get = [&](const char* name) -> std::string_view {
        const auto it = at.find(name);
        return it != at.end() && it->second < row.size() ? std::string_view(row[it->second])
                                                         : std::string_view();
    };
    Contact c;
    if (!ParseInt(get("number"), c.number) || c.number < 1)
        return std::nullopt;
    const auto kind = KindFromName(get("kind"));
    if (!kind)
        return std::nullopt;
    c.kind = *kind;
    const std::string_view time = get("time");
    c.time = time.empty() ? kNaN : ParseIsoTime(time);
    if (!time.empty() && std::isnan(c.time))
        return std::nullopt;
    const std::string_view side = get("side");
    if (side == "Port")
        c.side = geo::Side::Port;
    else if (side == "Starboard")
        c.side = geo::Side::Starboard;
    else if (!side.empty())
        return std::nullopt;
    double latitude = kNaN, longitude = kNaN;
    if (!ParseDouble(get("latitude"), latitude) || !ParseDouble(get("longitude"), longitude))
        return std::nullopt;
    if (geo::IsUsablePosition(latitude, longitude))
        c.position = geo::GeoPoint{latitude, longitude};
    if (!ParseDouble(get("slant_range_m"), c.slantRange) ||
        !ParseDouble(get("ground_range_m"), c.groundRange) || !ParseDouble(get("height_m"), c.height) ||
        !ParseDouble(get("distance_m"), c.distance))
        return std::nullopt;
    const auto source = SourceFromName(get("waterfall"));
    if (!source)
        return std::nullopt;
    c.source = *source;
    const std::string_view line = get("line");
    if (!line.empty()) {
        std::uint64_t serial = 0;
        if (!ParseInt(line, serial))
            return std::nullopt;
        c.lineSerial = serial;
    }
    const std::string_view sample = get("sample");
    if (!sample.empty() && !ParseInt(sample, c.sample))
        return std::nullopt;
    c.classification = UnguardedText(std::string(get("class")));
    c.note = UnguardedText(std::string(get("note")));
    c.recording = UnguardedText(std::string(get("recording")));
    const std::string chip(get("chip"));
    c.chip = IsChipName(chip) ? chip : std::string();
    return c;
}

std::string PlacemarkName(const Contact& c) {
    return std::string(c.kind == ContactKind::Event ? "Event " : "Contact ") + std::to_string(c.number);
}

} // namespace

std::string CleanText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = vesksim::Utf8SequenceAt(text, i);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
            continue;
        }
        const auto c = static_cast<unsigned char>(text[i]);
        if (n == 1 && (c < 0x20 || c == 0x7F) && c != '\t' && c != '\n' && c != '\r') {
            ++i;
            continue;
        }
        out.append(text.substr(i, n));
        i += n;
    }
    return out;
}

bool IsChipName(std::string_view name) {
    if (name.size() < 5 || name.size() > 64 || name.front() == '.' || !name.ends_with(".png"))
        return false;
    for (const char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '-' || c == '_' || c == '.';
        if (!ok)
            return false;
    }
    return true;
}

std::string ChipName(int number) {
    std::string digits = std::to_string(number);
    if (digits.size() < 4)
        digits.insert(0, 4 - digits.size(), '0');
    return "contact-" + digits + ".png";
}

std::string IsoTime(double seconds) {
    if (!std::isfinite(seconds) || seconds < -62135596800.0 || seconds > 253402300799.0)
        return {};
    const long long ms = std::llround(seconds * 1000.0);
    long long days = ms / 86400000;
    long long rest = ms % 86400000;
    if (rest < 0) {
        rest += 86400000;
        --days;
    }
    long long y = 0;
    unsigned m = 0, d = 0;
    CivilFromDays(days, y, m, d);
    if (y > 9999)
        return {};
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%04lld-%02u-%02uT%02lld:%02lld:%02lld.%03lldZ", y, m, d,
                  rest / 3600000, rest / 60000 % 60, rest / 1000 % 60, rest % 1000);
    return buffer;
}

double ParseIsoTime(std::string_view t) {
    // YYYY-MM-DDTHH:MM:SS[.fff...]Z
    if (t.size() < 20 || t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[13] != ':' || t[16] != ':' ||
        t.back() != 'Z')
        return kNaN;
    int year = 0, month = 0, day = 0, hours = 0, minutes = 0;
    if (!ParseInt(t.substr(0, 4), year) || !ParseInt(t.substr(5, 2), month) ||
        !ParseInt(t.substr(8, 2), day) || !ParseInt(t.substr(11, 2), hours) ||
        !ParseInt(t.substr(14, 2), minutes))
        return kNaN;
    const std::string_view secondsText = t.substr(17, t.size() - 18);
    double seconds = 0;
    if (secondsText.size() < 2 || secondsText[0] < '0' || secondsText[0] > '9' ||
        !ParseDouble(secondsText, seconds))
        return kNaN;
    static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1 || day > kDays[month - 1] || hours > 23 || minutes > 59 ||
        seconds >= 61)
        return kNaN;
    return geo::UtcSecondsFromDate(year, month, day, hours, minutes, seconds);
}

std::string Csv(const std::vector<Contact>& entries) {
    std::string out;
    for (const char* column : kColumns) {
        if (!out.empty())
            out += ',';
        out += column;
    }
    out += "\r\n";
    for (const Contact& c : entries) {
        const std::string fields[] = {
            std::to_string(c.number),
            std::string(KindName(c.kind)),
            IsoTime(c.time),
            std::string(SideName(c.side)),
            c.position ? Fixed(c.position->latitude, 8) : std::string(),
            c.position ? Fixed(c.position->longitude, 8) : std::string(),
            Fixed(c.slantRange, 2),
            Fixed(c.groundRange, 2),
            std::string(SourceName(c.source)),
            c.lineSerial ? std::to_string(*c.lineSerial) : std::string(),
            c.lineSerial ? std::to_string(c.sample) : std::string(),
            CsvText(c.classification),
            CsvText(c.note),
            Fixed(c.height, 2),
            Fixed(c.distance, 2),
            CsvText(c.recording),
            IsChipName(c.chip) ? c.chip : std::string(),
        };
        bool first = true;
        for (const std::string& field : fields) {
            if (!first)
                out += ',';
            first = false;
            out += field;
        }
        out += "\r\n";
    }
    return out;
}

ReadResult ReadCsv(std::string_view text) {
    ReadResult result;
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    const auto rows = CsvRows(text);
    if (rows.empty())
        return result;
    std::map<std::string, std::size_t> at;
    for (std::size_t i = 0; i < rows[0].size(); ++i)
        at.emplace(rows[0][i], i);
    if (!at.contains("number") || !at.contains("kind")) {
        result.skippedRows = static_cast<int>(rows.size());
        return result;
    }
    for (std::size_t r = 1; r < rows.size(); ++r) {
        if (auto contact = RowToContact(rows[r], at))
            result.entries.push_back(std::move(*contact));
        else
            ++result.skippedRows;
    }
    return result;
}

std::string Kml(const std::vector<Contact>& entries) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n<Document>\n<name>Contacts</name>\n";
    for (const Contact& c : entries) {
        if (c.kind == ContactKind::Proposed)
            continue;
        out += "<Placemark>\n<name>" + XmlEscaped(PlacemarkName(c)) + "</name>\n";
        if (!std::isnan(c.time))
            out += "<TimeStamp><when>" + IsoTime(c.time) + "</when></TimeStamp>\n";
        // The balloon is HTML inside XML: each text is escaped for HTML, the whole for XML.
        std::string html;
        if (IsChipName(c.chip))
            html += "<img src=\"" + c.chip + "\" width=\"128\" height=\"128\"/><br/>";
        const auto line = [&html](const char* label, const std::string& value) {
            if (!value.empty())
                html += std::string("<b>") + label + "</b> " + XmlEscaped(value) + "<br/>";
        };
        line("Time", IsoTime(c.time));
        line("Side", std::string(SideName(c.side)));
        line("Slant range (m)", Fixed(c.slantRange, 2));
        line("Ground range (m)", Fixed(c.groundRange, 2));
        line("Class", c.classification);
        line("Note", c.note);
        line("Height (m)", Fixed(c.height, 2));
        line("Distance (m)", Fixed(c.distance, 2));
        line("Recording", c.recording);
        if (!c.position)
            line("Position", "no position");
        out += "<description>" + XmlEscaped(html) + "</description>\n";
        out += "<ExtendedData>\n";
        const auto data = [&out](const char* name, const std::string& value) {
            out +=
                std::string("<Data name=\"") + name + "\"><value>" + XmlEscaped(value) + "</value></Data>\n";
        };
        data("number", std::to_string(c.number));
        data("kind", std::string(KindName(c.kind)));
        data("time", IsoTime(c.time));
        data("side", std::string(SideName(c.side)));
        data("slant_range_m", Fixed(c.slantRange, 2));
        data("ground_range_m", Fixed(c.groundRange, 2));
        data("class", c.classification);
        data("note", c.note);
        data("height_m", Fixed(c.height, 2));
        data("distance_m", Fixed(c.distance, 2));
        data("recording", c.recording);
        data("chip", IsChipName(c.chip) ? c.chip : std::string());
        out += "</ExtendedData>\n";
        if (c.position)
            out += "<Point><coordinates>" + Fixed(c.position->longitude, 8) + "," +
                   Fixed(c.position->latitude, 8) + ",0</coordinates></Point>\n";
        out += "</Placemark>\n";
    }
    out += "</Document>\n</kml>\n";
    return out;
}

std::string GeoJson(const std::vector<Contact>& entries) {
    std::string out = "{\"type\":\"FeatureCollection\",\"features\":[";
    bool first = true;
    for (const Contact& c : entries) {
        if (c.kind == ContactKind::Proposed)
            continue;
        out += first ? "\n" : ",\n";
        first = false;
        out += "{\"type\":\"Feature\",\"geometry\":";
        if (c.position)
            out += "{\"type\":\"Point\",\"coordinates\":[" + Fixed(c.position->longitude, 8) + "," +
                   Fixed(c.position->latitude, 8) + "]}";
        else
            out += "null";
        const std::string time = IsoTime(c.time);
        out += ",\"properties\":{\"number\":" + std::to_string(c.number) +
               ",\"kind\":" + JsonString(KindName(c.kind)) +
               ",\"time\":" + (time.empty() ? std::string("null") : JsonString(time)) +
               ",\"side\":" + (c.side ? JsonString(SideName(c.side)) : std::string("null")) +
               ",\"slant_range_m\":" + JsonNumber(c.slantRange) +
               ",\"ground_range_m\":" + JsonNumber(c.groundRange) +
               ",\"waterfall\":" + JsonString(SourceName(c.source)) +
               ",\"class\":" + JsonString(c.classification) + ",\"note\":" + JsonString(c.note) +
               ",\"height_m\":" + JsonNumber(c.height) + ",\"distance_m\":" + JsonNumber(c.distance) +
               ",\"recording\":" + JsonString(c.recording) +
               ",\"chip\":" + (IsChipName(c.chip) ? JsonString(c.chip) : std::string("null")) + "}}";
    }
    out += "\n]}\n";
    return out;
}

} // namespace contactfiles
