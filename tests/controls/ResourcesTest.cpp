#include "platform/AlarmSound.h"
#include "resources/ResourceIds.h"
#include "resources/ResourceLoader.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace {

constexpr QRgb kMagenta = qRgb(255, 0, 255);

struct CellStats {
    int opaque = 0;
    long r = 0, g = 0, b = 0;
    double Mean(long sum) const { return opaque ? double(sum) / opaque : 0; }
    double Brightness() const { return Mean(r) + Mean(g) + Mean(b); }
};

CellStats Stats(const QImage& sheet, int column, int row) {
    CellStats s;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const QRgb c = sheet.pixel(column * 16 + x, row * 16 + y);
            if (c == kMagenta)
                continue;
            ++s.opaque, s.r += qRed(c), s.g += qGreen(c), s.b += qBlue(c);
        }
    return s;
}

} // namespace

TEST(Resources, LampSheetIsAnEightBitGridWithMagentaAround) {
    const QImage sheet = LoadBitmapResource(IDB_LAMPS);
    ASSERT_EQ(sheet.size(), QSize(48, 128));
    EXPECT_EQ(sheet.format(), QImage::Format_Indexed8);
    for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 3; ++column) {
            const CellStats s = Stats(sheet, column, row);
            EXPECT_GT(s.opaque, 100) << row << "," << column;
            EXPECT_LT(s.opaque, 256) << row << "," << column << ": no transparent corner";
            EXPECT_EQ(sheet.pixel(column * 16, row * 16), kMagenta) << row << "," << column;
        }
}

TEST(Resources, LampRowsHaveTheirHueAndColumnsTheirShade) {
    const QImage sheet = LoadBitmapResource(IDB_LAMPS);
    ASSERT_FALSE(sheet.isNull());
    enum { Red, Green, Yellow, Blue };
    for (int row = 0; row < 8; ++row) {
        const CellStats lit = Stats(sheet, 0, row), dark = Stats(sheet, 1, row), grey = Stats(sheet, 2, row);
        const double r = lit.Mean(lit.r), g = lit.Mean(lit.g), b = lit.Mean(lit.b);
        SCOPED_TRACE(testing::Message() << "row " << row);
        switch (row % 4) {
        case Red:
            EXPECT_GT(r, 1.5 * g);
            EXPECT_GT(r, 1.5 * b);
            break;
        case Green:
            EXPECT_GT(g, 1.3 * r);
            EXPECT_GT(g, 1.3 * b);
            break;
        case Yellow:
            EXPECT_GT(r, 1.5 * b);
            EXPECT_GT(g, 1.5 * b);
            break;
        case Blue:
            EXPECT_GT(b, 1.3 * r);
            EXPECT_GT(b, 1.1 * g);
            break;
        }
        EXPECT_GT(lit.Brightness(), 1.5 * dark.Brightness());
        // grey: no colour cast
        EXPECT_LT(std::abs(grey.Mean(grey.r) - grey.Mean(grey.b)), 8.0);
        EXPECT_LT(std::abs(grey.Mean(grey.g) - grey.Mean(grey.b)), 8.0);
        // the square lamps fill more of their cell than the round ones
        if (row >= 4) {
            EXPECT_GT(lit.opaque, Stats(sheet, 0, row - 4).opaque);
        }
    }
}

TEST(Resources, LogoHasItsGreyBackgroundAndAPicture) {
    const QImage logo = LoadBitmapResource(IDB_LOGO);
    ASSERT_EQ(logo.size(), QSize(86, 32));
    EXPECT_EQ(logo.pixel(0, 0), qRgb(192, 192, 192));
    EXPECT_EQ(logo.pixel(85, 31), qRgb(192, 192, 192));
    int picture = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 86; ++x)
            picture += logo.pixel(x, y) != qRgb(192, 192, 192);
    EXPECT_GT(picture, 500);
}

TEST(Resources, IconsHaveTheirSizeAsTwiceTheHotSpot) {
    struct Case {
        int id, preferred, size;
    };
    for (const Case c : {Case{IDI_ARROW_UP, 0, 16}, Case{IDI_ARROW_DOWN, 0, 16}, Case{IDI_SONAR_UP, 0, 16},
                         Case{IDI_SONAR_DOWN, 0, 16}, Case{IDR_MAINFRAME, 0, 32}, Case{IDR_MAINFRAME, 16, 16},
                         Case{IDR_MAINFRAME, 48, 32}}) {
        const IconResource icon = LoadIconResource(c.id, c.preferred);
        ASSERT_FALSE(icon.isNull()) << c.id;
        EXPECT_EQ(icon.pixmap.size(), QSize(c.size, c.size)) << c.id;
        EXPECT_EQ(icon.hotSpot * 2, QPoint(c.size, c.size)) << c.id;
    }
    const QIcon set = LoadIconSet(IDR_MAINFRAME);
    EXPECT_TRUE(set.availableSizes().contains(QSize(16, 16)));
    EXPECT_TRUE(set.availableSizes().contains(QSize(32, 32)));
}

TEST(Resources, UpAndDownArrowsPointTheirWay) {
    // Width of the glyph in its first and last painted rows.
    const auto ends = [](int id) {
        const QImage image = LoadIconResource(id).pixmap.toImage();
        std::vector<int> widths;
        for (int y = 0; y < image.height(); ++y) {
            int w = 0;
            for (int x = 0; x < image.width(); ++x)
                w += qAlpha(image.pixel(x, y)) > 0;
            if (w > 0)
                widths.push_back(w);
        }
        return widths.empty() ? std::pair{0, 0} : std::pair{widths.front(), widths.back()};
    };
    for (const int up : {IDI_ARROW_UP, IDI_SONAR_UP}) {
        const auto [top, bottom] = ends(up);
        EXPECT_LT(top, bottom) << up;
    }
    for (const int down : {IDI_ARROW_DOWN, IDI_SONAR_DOWN}) {
        const auto [top, bottom] = ends(down);
        EXPECT_GT(top, bottom) << down;
    }
}

TEST(Resources, AlarmIsAShortAudiblePcmWave) {
    const QByteArray wave = LoadWaveResource(IDR_ALARM_WAVE);
    const auto format = ParseWave(wave);
    ASSERT_TRUE(format.has_value());
    EXPECT_EQ(format->channels, 1);
    EXPECT_EQ(format->bitsPerSample, 16);
    EXPECT_EQ(format->sampleRate, 22050u);
    const double seconds = double(format->Frames()) / format->sampleRate;
    EXPECT_GT(seconds, 0.2);
    EXPECT_LT(seconds, 1.0);
    int peak = 0;
    for (std::size_t i = 0; i < format->Frames(); ++i) {
        std::int16_t s;
        std::memcpy(&s, wave.constData() + format->dataOffset + 2 * i, 2);
        peak = std::max(peak, std::abs(int(s)));
    }
    EXPECT_GT(peak, 8000);
    EXPECT_LT(peak, 32767) << "clipped";
}

TEST(Resources, UnknownIdsAndWrongKindsGiveNothing) {
    EXPECT_TRUE(LoadIconResource(12345).isNull());
    EXPECT_TRUE(LoadBitmapResource(IDI_ARROW_UP).isNull());
    EXPECT_TRUE(LoadWaveResource(IDB_LAMPS).isEmpty());
    EXPECT_TRUE(ResourcePaths(12345).isEmpty());
    EXPECT_TRUE(LoadIconSet(IDB_LOGO).isNull());
    // Paths of real resources open directly once registered.
    InitVeskResources();
    for (const int id : {IDR_MAINFRAME, IDB_LAMPS, IDB_LOGO, IDR_ALARM_WAVE})
        for (const QString& path : ResourcePaths(id))
            EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
}
