// Draws the console's pictures and its alarm sound into the resources folder. The build does not
// run it: the files it writes are committed and embedded through resources/vesk.qrc. After
// changing a picture here, make them again and commit the changed files:
//
//     cmake --build build/dev --target vesk_resource_generator
//     build/dev/tools/vesk_resource_generator resources
//
// (or: cmake --build build/dev --target regenerate_resources)
//
// With --theme-icons it draws only the program icon, at the icon theme's sizes, for the package
// (the build runs that).

#include "SaveImage.h"

#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTextStream>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <numbers>
#include <utility>
#include <vector>

namespace {

constexpr QRgb kMagenta = 0xFFFF00FFu;
constexpr QRgb kLogoKey = 0xFFC0C0C0u;

QImage Transparent(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// The sheet and the logo know only "opaque" or "key colour", so soft edges are cut at half
// coverage; the inside of a picture keeps its smooth shading.
QImage Flatten(const QImage& argb, QRgb key) {
    QImage out = argb.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb c = line[x];
            if (qAlpha(c) < 128) {
                line[x] = key;
                continue;
            }
            QRgb opaque = qRgb(qRed(c), qGreen(c), qBlue(c));
            if (opaque == key) // never let a picture pixel read as the key colour
                opaque = qRgb(qRed(c) ^ 1, qGreen(c), qBlue(c));
            line[x] = opaque;
        }
    }
    return out;
}

// Median cut down to the given number of colours (the key colour is kept apart and exact).
QImage ToIndexed8(const QImage& flat, QRgb key) {
    std::map<QRgb, int> counts;
    for (int y = 0; y < flat.height(); ++y)
        for (int x = 0; x < flat.width(); ++x)
            if (const QRgb c = flat.pixel(x, y); c != key)
                ++counts[c];

    struct Box {
        std::vector<std::pair<QRgb, int>> colours;
    };
    std::vector<Box> boxes(1);
    for (const auto& kv : counts)
        boxes[0].colours.push_back(kv);
    const std::size_t maxColours = 255;
    auto channel = [](QRgb c, int ch) { return ch == 0 ? qRed(c) : ch == 1 ? qGreen(c) : qBlue(c); };
    while (boxes.size() < maxColours) {
        int best = -1, bestRange = 0, bestChannel = 0;
        for (int b = 0; b < static_cast<int>(boxes.size()); ++b) {
            if (boxes[b].colours.size() < 2)
                continue;
            for (int ch = 0; ch < 3; ++ch) {
                const auto [lo, hi] = std::minmax_element(
                    boxes[b].colours.begin(), boxes[b].colours.end(), [&](const auto& a, const auto& z) {
                        return channel(a.first, ch) < channel(z.first, ch);
                    });
                const int range = channel(hi->first, ch) - channel(lo->first, ch);
                if (range > bestRange)
                    best = b, bestRange = range, bestChannel = ch;
            }
        }
        if (best < 0)
            break;
        auto& cs = boxes[best].colours;
        std::sort(cs.begin(), cs.end(), [&](const auto& a, const auto& z) {
            return channel(a.first, bestChannel) < channel(z.first, bestChannel);
        });
        Box upper;
        upper.colours.assign(cs.begin() + static_cast<long>(cs.size() / 2), cs.end());
        cs.resize(cs.size() / 2);
        boxes.push_back(std::move(upper));
    }

    QList<QRgb> table;
    table.push_back(key);
    std::map<QRgb, int> indexOf;
    for (const Box& box : boxes) {
        long r = 0, g = 0, b = 0, n = 0;
        for (const auto& [c, count] : box.colours) {
            r += qRed(c) * count, g += qGreen(c) * count, b += qBlue(c) * count, n += count;
        }
        if (n == 0)
            continue;
        QRgb mean = qRgb(int(r / n), int(g / n), int(b / n));
        if (mean == key)
            mean ^= 0x00010000u;
        for (const auto& [c, count] : box.colours)
            indexOf[c] = static_cast<int>(table.size());
        table.push_back(mean);
    }

    QImage out(flat.size(), QImage::Format_Indexed8);
    out.setColorTable(table);
    for (int y = 0; y < flat.height(); ++y) {
        uchar* line = out.scanLine(y);
        for (int x = 0; x < flat.width(); ++x) {
            const QRgb c = flat.pixel(x, y);
            line[x] = static_cast<uchar>(c == key ? 0 : indexOf.at(c));
        }
    }
    return out;
}

// ---- lamps ---------------------------------------------------------------------------------

struct LampShade {
    QColor core, body, edge;
    int sparkle; // alpha of the specular highlight
};

struct LampHue {
    LampShade lit, dark;
};

const LampShade kGrey{QColor(226, 226, 226), QColor(158, 158, 160), QColor(92, 92, 96), 170};

const std::array<LampHue, 4> kHues{{
    // red
    {{QColor(255, 190, 170), QColor(240, 40, 28), QColor(150, 0, 0), 235},
     {QColor(128, 44, 38), QColor(92, 14, 10), QColor(52, 0, 0), 80}},
    // green
    {{QColor(215, 255, 195), QColor(50, 220, 60), QColor(0, 110, 14), 235},
     {QColor(48, 110, 48), QColor(18, 74, 22), QColor(0, 40, 6), 80}},
    // yellow
    {{QColor(255, 255, 215), QColor(252, 218, 24), QColor(170, 122, 0), 235},
     {QColor(130, 112, 40), QColor(96, 80, 12), QColor(56, 44, 0), 80}},
    // blue
    {{QColor(210, 228, 255), QColor(48, 124, 255), QColor(0, 36, 160), 235},
     {QColor(46, 62, 128), QColor(18, 32, 96), QColor(0, 10, 58), 80}},
}};

QBrush Bezel(const QRectF& r) {
    // Dark at the top, light at the bottom: the lamp sits in a recessed ring.
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0.0, QColor(52, 52, 56));
    g.setColorAt(1.0, QColor(214, 214, 218));
    return g;
}

QBrush Lens(const QRectF& r, const LampShade& s) {
    QRadialGradient g(r.center(), r.width() * 0.62, r.center() + QPointF(-1.6, -2.0));
    g.setColorAt(0.0, s.core);
    g.setColorAt(0.45, s.body);
    g.setColorAt(1.0, s.edge);
    return g;
}

void DrawRoundLamp(QPainter& p, const LampShade& s) {
    p.setPen(Qt::NoPen);
    const QRectF bezel(1, 1, 14, 14);
    p.setBrush(Bezel(bezel));
    p.drawEllipse(bezel);
    const QRectF lens(2, 2, 12, 12);
    p.setBrush(Lens(lens, s));
    p.drawEllipse(lens);
    QRadialGradient spark(QPointF(6.4, 5.2), 2.8);
    spark.setColorAt(0.0, QColor(255, 255, 255, s.sparkle));
    spark.setColorAt(1.0, QColor(255, 255, 255, 0));
    p.setBrush(spark);
    p.drawEllipse(QRectF(3.6, 3.0, 5.6, 4.4));
}

void DrawSquareLamp(QPainter& p, const LampShade& s) {
    p.setPen(Qt::NoPen);
    const QRectF bezel(1, 1, 14, 14);
    p.setBrush(Bezel(bezel));
    p.drawRoundedRect(bezel, 2.5, 2.5);
    const QRectF lens(2, 2, 12, 12);
    p.setBrush(Lens(lens, s));
    p.drawRoundedRect(lens, 1.5, 1.5);
    QLinearGradient spark(QPointF(0, 3), QPointF(0, 7));
    spark.setColorAt(0.0, QColor(255, 255, 255, s.sparkle));
    spark.setColorAt(1.0, QColor(255, 255, 255, 0));
    p.setBrush(spark);
    p.drawRoundedRect(QRectF(3.5, 3, 9, 4), 1.5, 1.5);
}

// 3 columns (lit, dark, grey) by 8 rows (round red, green, yellow, blue, then square).
QImage MakeLampSheet() {
    QImage sheet = Transparent(48, 128);
    for (int row = 0; row < 8; ++row) {
        const LampHue& hue = kHues[row % 4];
        const std::array<const LampShade*, 3> shades{&hue.lit, &hue.dark, &kGrey};
        for (int column = 0; column < 3; ++column) {
            QPainter p(&sheet);
            p.setRenderHint(QPainter::Antialiasing);
            p.translate(column * 16, row * 16);
            p.setClipRect(0, 0, 16, 16);
            if (row < 4)
                DrawRoundLamp(p, *shades[column]);
            else
                DrawSquareLamp(p, *shades[column]);
        }
    }
    return ToIndexed8(Flatten(sheet, kMagenta), kMagenta);
}

// ---- arrows --------------------------------------------------------------------------------

// A stepped triangle in the bottom rows of a 16 x 16 icon: the buttons place a centred icon with
// its bottom at their vertical middle, so the glyph sits just above the middle.
QImage MakeArrow(bool up, int rows, QColor top, QColor bottom, QColor outline) {
    QImage icon = Transparent(16, 16);
    const int firstRow = 16 - rows;
    auto inside = [&](int x, int y) {
        const int k = y - firstRow;
        if (k < 0 || k >= rows)
            return false;
        const int half = up ? k + 1 : rows - k; // half width of glyph row k
        return x >= 8 - half && x < 8 + half;
    };
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            if (!inside(x, y))
                continue;
            const bool edge =
                !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
            const double t = double(y - firstRow) / (rows - 1);
            const QColor fill = QColor::fromRgbF(top.redF() + (bottom.redF() - top.redF()) * t,
                                                 top.greenF() + (bottom.greenF() - top.greenF()) * t,
                                                 top.blueF() + (bottom.blueF() - top.blueF()) * t);
            icon.setPixelColor(x, y, edge ? outline : fill);
        }
    return icon;
}

// ---- program icon --------------------------------------------------------------------------

// A sonar scope: a deep-water disc with range rings, the survey vehicle and its sonar fan.
QImage MakeProgramIcon(int size) {
    QImage icon = Transparent(size, size);
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 32.0, size / 32.0);

    const QRectF disc(1, 1, 30, 30);
    QRadialGradient water(QPointF(13, 11), 19);
    water.setColorAt(0.0, QColor(38, 96, 140));
    water.setColorAt(0.6, QColor(10, 40, 78));
    water.setColorAt(1.0, QColor(4, 18, 40));
    p.setPen(Qt::NoPen);
    p.setBrush(water);
    p.drawEllipse(disc);

    p.save();
    QPainterPath clip;
    clip.addEllipse(disc.adjusted(1, 1, -1, -1));
    p.setClipPath(clip);
    const QPointF source(16, 12.5);
    QRadialGradient beam(source, 19);
    beam.setColorAt(0.0, QColor(150, 255, 190, 235));
    beam.setColorAt(0.7, QColor(40, 210, 130, 150));
    beam.setColorAt(1.0, QColor(20, 160, 110, 60));
    p.setBrush(beam);
    p.drawPie(QRectF(source.x() - 19, source.y() - 19, 38, 38), 232 * 16, 76 * 16);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(150, 230, 255, size >= 32 ? 90 : 0), 1));
    p.drawEllipse(QPointF(16, 16), 7.5, 7.5);
    if (size >= 32) {
        // echoes of the seabed in the fan
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 240, 120));
        p.drawEllipse(QPointF(12.5, 24.5), 1.3, 1.3);
        p.drawEllipse(QPointF(19.5, 26.5), 1.0, 1.0);
    }
    p.restore();

    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(170, 215, 240), size >= 32 ? 1.2 : 1.6));
    p.drawEllipse(disc.adjusted(0.6, 0.6, -0.6, -0.6));

    // the vehicle: a yellow torpedo with a tail fin
    QPainterPath hull;
    hull.addRoundedRect(QRectF(8.5, 9.5, 15, 6), 3, 3);
    p.setPen(QPen(QColor(70, 50, 0), size >= 32 ? 1.0 : 1.6));
    QLinearGradient paint(QPointF(0, 9.5), QPointF(0, 15.5));
    paint.setColorAt(0.0, QColor(255, 236, 120));
    paint.setColorAt(1.0, QColor(235, 160, 20));
    p.setBrush(paint);
    p.drawPath(hull);
    if (size >= 32) {
        p.setBrush(QColor(235, 160, 20));
        p.drawPolygon(
            QPolygonF({QPointF(21, 9.8), QPointF(24.5, 6.5), QPointF(25.5, 6.5), QPointF(24.5, 10.5)}));
    }
    return icon;
}

// ---- logo ----------------------------------------------------------------------------------

// Block letters 11 wide and 18 high with 4-pixel strokes, so they stay crisp without a font.
QPainterPath Letter(char c) {
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    switch (c) {
    case 'V':
        path.addPolygon(QPolygonF({QPointF(0, 0), QPointF(4, 0), QPointF(5.5, 11), QPointF(7, 0),
                                   QPointF(11, 0), QPointF(7.5, 18), QPointF(3.5, 18)}));
        break;
    case 'E':
        path.addRect(0, 0, 4, 18);
        path.addRect(0, 0, 11, 4);
        path.addRect(0, 7, 9, 4);
        path.addRect(0, 14, 11, 4);
        break;
    case 'S':
        path.addRoundedRect(QRectF(0, 0, 11, 4), 1.5, 1.5);
        path.addRoundedRect(QRectF(0, 0, 4, 11), 1.5, 1.5);
        path.addRect(0, 7, 11, 4);
        path.addRoundedRect(QRectF(7, 7, 4, 11), 1.5, 1.5);
        path.addRoundedRect(QRectF(0, 14, 11, 4), 1.5, 1.5);
        break;
    case 'K':
        path.addRect(0, 0, 4, 18);
        path.addPolygon(
            QPolygonF({QPointF(4, 6.5), QPointF(7, 0), QPointF(11, 0), QPointF(6.5, 9.5), QPointF(4, 11)}));
        path.addPolygon(QPolygonF({QPointF(5, 10), QPointF(7.2, 7.2), QPointF(11, 18), QPointF(7, 18)}));
        break;
    default:
        break;
    }
    return path.simplified();
}

// A towfish sending its two side-scan beams down to a seabed line, then the name in block letters.
QImage MakeLogo() {
    QImage logo = Transparent(86, 32);
    QPainter p(&logo);
    p.setRenderHint(QPainter::Antialiasing);

    const auto seabedY = [](double x) { return 27.0 + 1.1 * std::sin(x / 5.0) + 0.6 * std::sin(x / 2.1); };
    QPainterPath water;
    water.moveTo(0, 0);
    for (int x = 0; x <= 86; ++x)
        water.lineTo(x, seabedY(x));
    water.lineTo(86, 0);
    water.closeSubpath();

    const QPointF fish(13, 7);
    const double reach = 24;
    p.save();
    p.setClipPath(water);
    p.setPen(Qt::NoPen);
    const QRectF sweep(fish.x() - reach, fish.y() - reach, 2 * reach, 2 * reach);
    for (const int start : {214, 298}) {
        QRadialGradient beam(fish, reach);
        beam.setColorAt(0.0, QColor(150, 240, 210));
        beam.setColorAt(0.6, QColor(40, 170, 150));
        beam.setColorAt(1.0, QColor(16, 100, 124));
        p.setBrush(beam);
        p.drawPie(sweep, start * 16, 28 * 16);
    }
    // wave fronts travelling out along the beams
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(220, 255, 240), 1.2));
    for (const double r : {10.0, 16.0})
        for (const int start : {214, 298})
            p.drawArc(QRectF(fish.x() - r, fish.y() - r, 2 * r, 2 * r), (start + 3) * 16, 22 * 16);
    p.restore();

    // the seabed under it all
    QPainterPath bed;
    bed.moveTo(0, seabedY(0));
    for (int x = 1; x <= 85; ++x)
        bed.lineTo(x, seabedY(x));
    p.setPen(QPen(QColor(120, 80, 40), 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawPath(bed);

    // the towfish: a yellow hull with a tail fin, nose to the right
    p.setPen(QPen(QColor(60, 45, 0), 1));
    p.setBrush(QColor(235, 165, 25));
    p.drawPolygon(QPolygonF({QPointF(7.5, 5.5), QPointF(5, 1.5), QPointF(8, 1.5), QPointF(11, 5.5)}));
    QLinearGradient hull(QPointF(0, 4.5), QPointF(0, 9.5));
    hull.setColorAt(0.0, QColor(255, 236, 120));
    hull.setColorAt(1.0, QColor(235, 160, 20));
    p.setBrush(hull);
    p.drawRoundedRect(QRectF(5.5, 4.5, 15, 5), 2.5, 2.5);

    // the name, engraved: a light copy one pixel down and right under the dark letters
    const char* name = "VESK";
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < 4; ++i) {
            const int shift = pass == 0 ? 1 : 0;
            const QPainterPath letter = Letter(name[i]).translated(32 + i * 14 + shift, 4 + shift);
            if (pass == 0) {
                p.fillPath(letter, QColor(250, 250, 250));
            } else {
                QLinearGradient ink(QPointF(0, 4), QPointF(0, 22));
                ink.setColorAt(0.0, QColor(40, 78, 150));
                ink.setColorAt(1.0, QColor(12, 30, 80));
                p.fillPath(letter, ink);
            }
        }
    }
    p.end();
    return Flatten(logo, kLogoKey).convertToFormat(QImage::Format_RGB32);
}

// ---- alarm sound ---------------------------------------------------------------------------

void PutLe(QByteArray& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// 0.4 s: 880 Hz then 660 Hz, each with short fades so it starts and stops without a click.
QByteArray MakeAlarmWave() {
    constexpr int rate = 22050, samples = rate * 4 / 10, fade = rate / 200;
    QByteArray pcm;
    for (int n = 0; n < samples; ++n) {
        const int half = samples / 2;
        const int k = n % half;
        const double f = n < half ? 880.0 : 660.0;
        const double t = double(k) / rate;
        const double env = std::min({1.0, double(k) / fade, double(half - 1 - k) / fade});
        const double w = 2 * std::numbers::pi * f * t;
        const double v = 0.45 * env * (std::sin(w) + std::sin(3 * w) / 3.0 + std::sin(5 * w) / 5.0);
        PutLe(pcm, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v * 32767))), 2);
    }
    QByteArray wave("RIFF");
    PutLe(wave, 36 + pcm.size(), 4);
    wave.append("WAVEfmt ");
    PutLe(wave, 16, 4);       // format chunk size
    PutLe(wave, 1, 2);        // PCM
    PutLe(wave, 1, 2);        // mono
    PutLe(wave, rate, 4);     // samples per second
    PutLe(wave, rate * 2, 4); // bytes per second
    PutLe(wave, 2, 2);        // block align
    PutLe(wave, 16, 2);       // bits per sample
    wave.append("data");
    PutLe(wave, pcm.size(), 4);
    wave.append(pcm);
    return wave;
}

} // namespace

// The program icon at the sizes of the desktop's icon theme, as the package installs them:
// folder/<n>x<n>/apps/veskvedaru.png.
bool SaveThemeIcons(const QDir& folder) {
    bool ok = true;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString sub = QStringLiteral("%1x%1/apps").arg(size);
        ok = folder.mkpath(sub) && SaveImage(MakeProgramIcon(size), folder.filePath(sub + "/veskvedaru.png")) && ok;
    }
    return ok;
}

int main(int argc, char** argv) {
    const bool themeIcons = argc == 3 && std::strcmp(argv[1], "--theme-icons") == 0;
    if (argc != 2 && !themeIcons) {
        std::fprintf(stderr, "usage: %s <resources folder>\n       %s --theme-icons <folder>\n", argv[0],
                     argv[0]);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (themeIcons)
        return SaveThemeIcons(QDir(QString::fromLocal8Bit(argv[2]))) ? 0 : 1;
    const QDir root(QString::fromLocal8Bit(argv[1]));
    if (!root.mkpath("icons") || !root.mkpath("bitmaps") || !root.mkpath("sounds")) {
        std::fprintf(stderr, "cannot make the folders under %s\n", argv[1]);
        return 1;
    }

    bool ok = SaveImage(MakeLampSheet(), root.filePath("bitmaps/lamps.png"));
    ok = SaveImage(MakeLogo(), root.filePath("bitmaps/logo.png")) && ok;
    ok = SaveImage(MakeProgramIcon(32), root.filePath("icons/vesk-32.png")) && ok;
    ok = SaveImage(MakeProgramIcon(16), root.filePath("icons/vesk-16.png")) && ok;
    const QColor white(252, 252, 252), steel(190, 198, 212), ink(24, 24, 30);
    // The console's shrink and grow buttons are 29 pixels high, the sonar step buttons only 17.
    ok = SaveImage(MakeArrow(true, 7, white, steel, ink), root.filePath("icons/arrow-up.png")) && ok;
    ok = SaveImage(MakeArrow(false, 7, white, steel, ink), root.filePath("icons/arrow-down.png")) && ok;
    const QColor lime(190, 255, 170), green(50, 200, 60), deep(0, 44, 0);
    ok = SaveImage(MakeArrow(true, 6, lime, green, deep), root.filePath("icons/sonar-up.png")) && ok;
    ok = SaveImage(MakeArrow(false, 6, lime, green, deep), root.filePath("icons/sonar-down.png")) && ok;

    QFile wave(root.filePath("sounds/alarm.wav"));
    const QByteArray bytes = MakeAlarmWave();
    if (!wave.open(QIODevice::WriteOnly) || wave.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(wave.fileName()));
        ok = false;
    }
    return ok ? 0 : 1;
}
