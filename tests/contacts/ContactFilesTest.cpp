#include "contacts/ContactFiles.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QXmlStreamReader>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gdal.h>
#include <gtest/gtest.h>
#include <map>
#include <ogr_api.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace contactfiles;

// Texts an operator types or a damaged file holds, and what the files keep of them.
struct AwkwardText {
    std::string typed;
    std::string kept;
};
const AwkwardText kAwkward[] = {
    {"plain", "plain"},
    {"comma, and \"quotes\"", "comma, and \"quotes\""},
    {"two\nlines\r\nand a CR\r", "two\nlines\r\nand a CR\r"},
    {"=HYPERLINK(\"http://x\")", "=HYPERLINK(\"http://x\")"},
    {"+1", "+1"},
    {"-2", "-2"},
    {"@SUM(A1)", "@SUM(A1)"},
    {"'quoted start", "'quoted start"},
    {"''", "''"},
    {"'", "'"},
    {"<b>&amp; ]]> </Placemark>", "<b>&amp; ]]> </Placemark>"},
    {"back\\slash \"}]", "back\\slash \"}]"},
    {"  blanks around  ", "  blanks around  "},
    {"M\xC3\xA5l\xC3\xB8y \xE2\x80\x94 \xF0\x9F\x90\x9F",
     "M\xC3\xA5l\xC3\xB8y \xE2\x80\x94 \xF0\x9F\x90\x9F"},
    {std::string("nul\0inside", 10), "nulinside"},
    {"bell\x07 esc\x1B del\x7F", "bell esc del"},
    {"bad \xC3\x28 utf8 \xED\xA0\x80 end \xFF",
     "bad \xEF\xBF\xBD( utf8 \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD end \xEF\xBF\xBD"},
    {"tab\tinside", "tab\tinside"},
    {"", ""},
};

Contact Full(int number) {
    Contact c;
    c.number = number;
    c.kind = ContactKind::Contact;
    c.time = 1714558500.25;
    c.side = geo::Side::Starboard;
    c.position = geo::GeoPoint{59.91234567, 10.74321098};
    c.slantRange = 48.25;
    c.groundRange = 45.5;
    c.source = ContactSource::HighFrequency;
    c.lineSerial = 123456789012ULL;
    c.sample = 1999;
    c.chip = ChipName(number);
    c.classification = "Wreck";
    c.note = "bow to the north";
    c.height = 2.75;
    c.distance = 31.5;
    c.recording = "VESK_20240501_101500_0003.szorv";
    return c;
}

void ExpectSame(const Contact& a, const Contact& b) {
    EXPECT_EQ(a.number, b.number);
    EXPECT_EQ(a.kind, b.kind);
    if (std::isnan(a.time))
        EXPECT_TRUE(std::isnan(b.time));
    else
        EXPECT_NEAR(a.time, b.time, 0.0005);
    EXPECT_EQ(a.side, b.side);
    ASSERT_EQ(a.position.has_value(), b.position.has_value());
    if (a.position) {
        EXPECT_NEAR(a.position->latitude, b.position->latitude, 1e-8);
        EXPECT_NEAR(a.position->longitude, b.position->longitude, 1e-8);
    }
    const auto same = [](double x, double y) {
        return std::isnan(x) ? std::isnan(y) : std::fabs(x - y) < 0.005;
    };
    EXPECT_TRUE(same(a.slantRange, b.slantRange));
    EXPECT_TRUE(same(a.groundRange, b.groundRange));
    EXPECT_TRUE(same(a.height, b.height));
    EXPECT_TRUE(same(a.distance, b.distance));
    EXPECT_EQ(a.source, b.source);
    EXPECT_EQ(a.lineSerial, b.lineSerial);
    if (a.lineSerial) {
        EXPECT_EQ(a.sample, b.sample);
    }
    EXPECT_EQ(a.chip, b.chip);
    EXPECT_EQ(a.classification, b.classification);
    EXPECT_EQ(a.note, b.note);
    EXPECT_EQ(a.recording, b.recording);
}

// The features GDAL reads from a file: field values by name, and the point when there is one.
struct Feature {
    std::map<std::string, std::string> fields;
    bool hasPoint = false;
    double x = 0, y = 0;
};

std::vector<Feature> ReadWithGdal(const std::string& path) {
    GDALAllRegister();
    std::vector<Feature> features;
    GDALDatasetH ds = GDALOpenEx(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr);
    if (ds == nullptr)
        return features;
    for (int l = 0; l < GDALDatasetGetLayerCount(ds); ++l) {
        OGRLayerH layer = GDALDatasetGetLayer(ds, l);
        OGR_L_ResetReading(layer);
        while (OGRFeatureH f = OGR_L_GetNextFeature(layer)) {
            Feature out;
            OGRFeatureDefnH defn = OGR_F_GetDefnRef(f);
            for (int i = 0; i < OGR_FD_GetFieldCount(defn); ++i)
                if (OGR_F_IsFieldSetAndNotNull(f, i))
                    out.fields[OGR_Fld_GetNameRef(OGR_FD_GetFieldDefn(defn, i))] =
                        OGR_F_GetFieldAsString(f, i);
            if (OGRGeometryH g = OGR_F_GetGeometryRef(f); g != nullptr && !OGR_G_IsEmpty(g)) {
                out.hasPoint = true;
                out.x = OGR_G_GetX(g, 0);
                out.y = OGR_G_GetY(g, 0);
            }
            features.push_back(std::move(out));
            OGR_F_Destroy(f);
        }
    }
    GDALClose(ds);
    return features;
}

class ContactFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/vesk-contactfiles-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder_ = std::string(pattern) + "/";
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::string Write(const char* name, const std::string& text) {
        std::ofstream(folder_ + name, std::ios::binary) << text;
        return folder_ + name;
    }
    std::string folder_;
};

TEST(ContactFiles, IsoTimesAreUtcToTheMillisecondBothWays) {
    struct Case {
        double seconds;
        const char* text;
    };
    // Worked out with date(1): date -u -d @1714558500 is 2024-05-01 10:15:00.
    const Case cases[] = {
        {0.0, "1970-01-01T00:00:00.000Z"},
        {1714558500.25, "2024-05-01T10:15:00.250Z"},
        {-1.0, "1969-12-31T23:59:59.000Z"},
        {951782400.0, "2000-02-29T00:00:00.000Z"},
        {1709251199.9996, "2024-03-01T00:00:00.000Z"}, // rounds to the millisecond
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsoTime(c.seconds), c.text) << c.seconds;
        EXPECT_NEAR(ParseIsoTime(c.text), std::round(c.seconds * 1000) / 1000, 1e-6) << c.text;
    }
    EXPECT_EQ(IsoTime(std::nan("")), "");
    EXPECT_EQ(IsoTime(1e300), "");
    for (const char* bad : {"", "2024-05-01 10:15:00Z", "2024-13-01T10:15:00.000Z", "2024-05-32T10:15:00Z",
                            "2024-05-01T24:00:00Z", "2024-05-01T10:15:00.000", "2024-05-01T10:15:-1Z",
                            "2024-05-01T10:15:nanZ", "x024-05-01T10:15:00Z"})
        EXPECT_TRUE(std::isnan(ParseIsoTime(bad))) << bad;
}

TEST(ContactFiles, EveryFieldAndEveryAwkwardTextSurvivesTheCsv) {
    std::vector<Contact> entries;
    int number = 1;
    for (const AwkwardText& t : kAwkward) {
        Contact c = Full(number++);
        c.note = t.typed;
        c.classification = t.typed;
        c.recording = t.typed;
        entries.push_back(c);
    }
    Contact bare; // an event with no position, nothing measured
    bare.number = 40;
    bare.kind = ContactKind::Event;
    bare.time = 1714558600.0;
    entries.push_back(bare);
    Contact proposed = Full(41);
    proposed.kind = ContactKind::Proposed;
    proposed.position.reset();
    entries.push_back(proposed);

    const ReadResult read = ReadCsv(Csv(entries));
    EXPECT_EQ(read.skippedRows, 0);
    ASSERT_EQ(read.entries.size(), entries.size());
    for (std::size_t i = 0; i < std::size(kAwkward); ++i) {
        SCOPED_TRACE(kAwkward[i].typed);
        Contact expected = entries[i];
        expected.note = expected.classification = expected.recording = kAwkward[i].kept;
        ExpectSame(expected, read.entries[i]);
    }
    ExpectSame(bare, read.entries[std::size(kAwkward)]);
    ExpectSame(proposed, read.entries.back());
}

TEST(ContactFiles, NoCsvCellStartsWithWhatASpreadsheetRunsAsAFormula) {
    std::vector<Contact> entries;
    for (const char* formula : {"=1+1", "+1", "-1", "@A1", "\tx", "\rx"}) {
        Contact c = Full(int(entries.size()) + 1);
        c.note = formula;
        entries.push_back(c);
    }
    const std::string csv = Csv(entries);
    // Cells start after a comma or at a line's start, inside quotes or not.
    for (std::size_t i = 0; i + 1 < csv.size(); ++i) {
        if (csv[i] != ',')
            continue;
        std::size_t start = i + 1;
        if (csv[start] == '"')
            ++start;
        EXPECT_EQ(std::string("=+@\t\r").find(csv[start]), std::string::npos) << csv.substr(i, 12);
        if (csv[start] == '-') { // the only minus a cell starts with is a number's
            EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(csv[start + 1]))) << csv.substr(i, 12);
        }
    }
}

TEST(ContactFiles, DamagedRowsAreSkippedAndTheRestRead) {
    const std::string header = Csv({}).substr(0, Csv({}).find('\r'));
    const std::string good = Csv({Full(5)}).substr(header.size() + 2);
    struct Case {
        const char* why;
        std::string row;
    };
    const std::string g = good.substr(0, good.size() - 2);
    const auto replaced = [&](std::size_t column, const std::string& value) {
        std::vector<std::string> cells;
        std::size_t from = 0;
        for (std::size_t to; (to = g.find(',', from)) != std::string::npos; from = to + 1)
            cells.push_back(g.substr(from, to - from));
        cells.push_back(g.substr(from));
        cells[column] = value;
        std::string row;
        for (std::size_t i = 0; i < cells.size(); ++i)
            row += (i ? "," : "") + cells[i];
        return row;
    };
    const Case cases[] = {
        {"number not a number", replaced(0, "five")},
        {"number zero", replaced(0, "0")},
        {"unknown kind", replaced(1, "wreck")},
        {"bad time", replaced(2, "yesterday")},
        {"bad side", replaced(3, "Aft")},
        {"latitude not a number", replaced(4, "59.9N")},
        {"infinite slant", replaced(6, "inf")},
        {"unknown waterfall", replaced(8, "SBP")},
        {"negative line", replaced(9, "-3")},
        {"sample past 32 bits", replaced(10, "5000000000")},
    };
    for (const Case& c : cases) {
        const ReadResult read = ReadCsv(header + "\r\n" + good + c.row + "\r\n" + good);
        EXPECT_EQ(read.skippedRows, 1) << c.why;
        EXPECT_EQ(read.entries.size(), 2u) << c.why;
    }
    // A position out of range is no position, not a bad row.
    const ReadResult far = ReadCsv(header + "\r\n" + replaced(4, "95.0") + "\r\n");
    ASSERT_EQ(far.entries.size(), 1u);
    EXPECT_FALSE(far.entries[0].position.has_value());
    // A chip that names anything but a file beside the list is dropped.
    for (const char* chip :
         {"../etc/passwd.png", "/tmp/x.png", ".hidden.png", "a b.png", "chip.jpg", "sub/x.png"}) {
        const ReadResult read = ReadCsv(header + "\r\n" + replaced(16, chip) + "\r\n");
        ASSERT_EQ(read.entries.size(), 1u) << chip;
        EXPECT_EQ(read.entries[0].chip, "") << chip;
    }
}

TEST(ContactFiles, CutOrForeignFilesReadWhatTheyCanAndNeverMore) {
    const std::string whole = Csv({Full(1), Full(2), Full(3)});
    for (std::size_t cut = 0; cut < whole.size(); cut += 7) {
        const ReadResult read = ReadCsv(whole.substr(0, cut));
        EXPECT_LE(read.entries.size(), 3u);
        for (const Contact& c : read.entries)
            EXPECT_GE(c.number, 1);
    }
    // Columns moved, one added, a byte-order mark and bare line feeds: still read by name.
    const ReadResult moved =
        ReadCsv("\xEF\xBB\xBF"
                "extra,note,kind,number,latitude,longitude\nz,\"a, b\",event,9,1.5,2.5\n");
    ASSERT_EQ(moved.entries.size(), 1u);
    EXPECT_EQ(moved.entries[0].number, 9);
    EXPECT_EQ(moved.entries[0].note, "a, b");
    EXPECT_EQ(moved.entries[0].kind, ContactKind::Event);
    ASSERT_TRUE(moved.entries[0].position.has_value());
    EXPECT_EQ(moved.entries[0].position->longitude, 2.5);
    // No header that names the number and kind: nothing is taken.
    EXPECT_TRUE(ReadCsv("a,b\n1,contact\n").entries.empty());
    EXPECT_TRUE(ReadCsv("").entries.empty());
    // Blank lines before the header and a file that ends on a closing quote.
    const ReadResult blank = ReadCsv("\r\n\nnumber,kind,note\n4,contact,\"ends \"\"here\"\"\"");
    ASSERT_EQ(blank.entries.size(), 1u);
    EXPECT_EQ(blank.entries[0].note, "ends \"here\"");
}

TEST_F(ContactFilesTest, GdalReadsTheKmlPlacemarksWithTheirFieldsAndChips) {
    std::vector<Contact> entries;
    for (const AwkwardText& t : kAwkward) {
        Contact c = Full(int(entries.size()) + 1);
        c.note = t.typed;
        entries.push_back(c);
    }
    Contact event;
    event.number = 50;
    event.kind = ContactKind::Event;
    event.time = 1714558600.0;
    entries.push_back(event); // no position
    Contact proposed = Full(51);
    proposed.kind = ContactKind::Proposed;
    entries.push_back(proposed);

    const std::string kml = Kml(entries);
    // Well-formed XML first, whatever the texts.
    QXmlStreamReader xml(QByteArray::fromStdString(kml));
    int placemarks = 0;
    std::vector<std::string> descriptions;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement) {
            if (xml.name() == QLatin1String("Placemark"))
                ++placemarks;
            else if (xml.name() == QLatin1String("description"))
                descriptions.push_back(xml.readElementText().toStdString());
        }
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(placemarks, int(std::size(kAwkward)) + 1); // the proposal is not a contact yet
    ASSERT_FALSE(descriptions.empty());
    EXPECT_NE(descriptions[0].find("<img src=\"contact-0001.png\" width=\"128\" height=\"128\"/>"),
              std::string::npos);
    EXPECT_NE(descriptions[0].find("Slant range (m)</b> 48.25<br/>"), std::string::npos) << descriptions[0];
    // Inside the balloon's HTML the operator's text is text too: no tag of its own.
    EXPECT_NE(descriptions[10].find("&lt;b&gt;&amp;amp; ]]&gt; &lt;/Placemark&gt;"), std::string::npos);

    const std::vector<Feature> features = ReadWithGdal(Write("contacts.kml", kml));
    ASSERT_EQ(features.size(), std::size(kAwkward) + 1);
    for (std::size_t i = 0; i < std::size(kAwkward); ++i) {
        SCOPED_TRACE(kAwkward[i].typed);
        const Feature& f = features[i];
        ASSERT_TRUE(f.hasPoint);
        EXPECT_NEAR(f.x, 10.74321098, 1e-8);
        EXPECT_NEAR(f.y, 59.91234567, 1e-8);
        EXPECT_EQ(f.fields.at("Name"), "Contact " + std::to_string(i + 1));
        EXPECT_EQ(f.fields.at("chip"), ChipName(int(i) + 1));
        if (!kAwkward[i].kept.empty() && kAwkward[i].kept.find('\r') == std::string::npos &&
            kAwkward[i].kept.front() != ' ') { // XML readers fold CRs and GDAL trims values
            EXPECT_EQ(f.fields.at("note"), kAwkward[i].kept);
        }
    }
    EXPECT_EQ(features.back().fields.at("Name"), "Event 50");
    EXPECT_FALSE(features.back().hasPoint);
}

TEST_F(ContactFilesTest, GdalAndQtReadTheGeoJsonWithEveryTextExact) {
    std::vector<Contact> entries;
    for (const AwkwardText& t : kAwkward) {
        Contact c = Full(int(entries.size()) + 1);
        c.note = t.typed;
        c.height = Contact::kNone;
        entries.push_back(c);
    }
    Contact event;
    event.number = 60;
    event.kind = ContactKind::Event;
    entries.push_back(event);
    const std::string json = GeoJson(entries);

    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(json), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    const QJsonArray features = doc.object().value("features").toArray();
    ASSERT_EQ(features.size(), qsizetype(std::size(kAwkward)) + 1);
    for (std::size_t i = 0; i < std::size(kAwkward); ++i) {
        const QJsonObject p = features[qsizetype(i)].toObject().value("properties").toObject();
        EXPECT_EQ(p.value("note").toString().toStdString(), kAwkward[i].kept);
        EXPECT_TRUE(p.value("height_m").isNull());
        EXPECT_EQ(p.value("slant_range_m").toDouble(), 48.25);
        const QJsonArray xy =
            features[qsizetype(i)].toObject().value("geometry").toObject().value("coordinates").toArray();
        EXPECT_NEAR(xy[0].toDouble(), 10.74321098, 1e-9);
        EXPECT_NEAR(xy[1].toDouble(), 59.91234567, 1e-9);
    }
    const QJsonObject last = features.last().toObject();
    EXPECT_TRUE(last.value("geometry").isNull());
    EXPECT_TRUE(last.value("properties").toObject().value("time").isNull());
    EXPECT_EQ(last.value("properties").toObject().value("kind").toString(), "event");

    const std::vector<Feature> read = ReadWithGdal(Write("contacts.geojson", json));
    ASSERT_EQ(read.size(), std::size(kAwkward) + 1);
    EXPECT_EQ(read[0].fields.at("class"), "Wreck");
    EXPECT_TRUE(read[0].hasPoint);
    EXPECT_FALSE(read.back().hasPoint);
}

TEST(ContactFiles, ChipNamesAreOnlyPlainPngNamesBeside) {
    EXPECT_EQ(ChipName(7), "contact-0007.png");
    EXPECT_EQ(ChipName(12345), "contact-12345.png");
    EXPECT_TRUE(IsChipName("contact-0007.png"));
    for (const char* good : {"a.png", "z.png", "A.png", "Z.png", "0.png", "9.png", "a-b_c.d.png"})
        EXPECT_TRUE(IsChipName(good)) << good;
    for (const char* bad :
         {"", ".png", "../a.png", "a/b.png", "a\\b.png", ".a.png", "a.PNG", "a.png\n", "a.pngx"})
        EXPECT_FALSE(IsChipName(bad)) << bad;
    EXPECT_FALSE(IsChipName(std::string(61, 'a') + ".png"));
    EXPECT_TRUE(IsChipName(std::string(60, 'a') + ".png"));
}

} // namespace
