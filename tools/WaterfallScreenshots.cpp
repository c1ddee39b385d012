// Renders the three waterfall windows offscreen into PNGs, fed with simulated survey data along
// the console's own display path: the simulator's sonar models ping over its seafloor, each ping
// is sealed into a data record, and the data record router turns it into the window's line.
//
//   waterfall-hf.png        high-frequency side scan: boulders and a wreck with their shadows
//   waterfall-lf.png        low-frequency side scan of the same stretch, a wider swath
//   waterfall-sbp.png       sub-bottom profiler: seabed, layers and a buried pipe's hyperbola
//   waterfall-palettes.png  one picture in the eight palettes, the three scalings, and a few
//                           brightness and contrast settings
//   waterfall-hf-readout.png  the high-frequency side scan with its range scale and the read-out
//                           of the wreck's brightest echo under the mouse
//   waterfall-hf-zoom.png   the same picture paused and zoomed 4x about that echo
//
// Run it through the waterfall_screenshots target, or:
//
//     QT_QPA_PLATFORM=offscreen build/dev/tools/vesk_waterfall_screenshots docs/screenshots

#include "SaveImage.h"
#include "geo/NavHistory.h"
#include "imagery/DataScaler.h"
#include "imagery/SbpDisplayDlg.h"
#include "imagery/WaterfallDlg.h"
#include "link/DataRecordRouter.h"
#include "resources/WindowMessages.h"
#include "ruskel/RecordTime.h"
#include "ruskel/ZorvEncode.h"
#include "settings/ConfigFile.h"
#include "sim/Seafloor.h"
#include "sim/SonarModels.h"
#include "sim/SurveyTrack.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QMenu>
#include <QPainter>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <numbers>
#include <vector>

namespace {

using namespace vesksim;

constexpr std::uint64_t kSeed = 7;
constexpr double kSideScanRate = 15; // pings per second, as the simulator sends them
constexpr double kProfilerRate = 8;

using Line = std::vector<std::uint8_t>;

// What the router hands to the displays, kept per channel.
class LineCollector : public IDisplayRouting {
public:
    std::vector<Line> lines[3];
    std::vector<geo::LineFacts> facts[3];
    QString captions[3]; // the titles the console would give the windows, as the router works them out

    bool RouteSonarLine(int channel, const std::uint8_t* bytes, std::uint32_t count,
                        const geo::LineFacts& f) override {
        if (channel >= 0 && channel < 3) {
            lines[channel].emplace_back(bytes, bytes + count);
            facts[channel].push_back(f);
        }
        return true;
    }
    void SetSonarCaption(int channel, const SonarCaptionInfo& info) override {
        if (channel >= 0 && channel < 3)
            captions[channel] = FormatSonarCaption(channel, info);
    }
    void RouteNavigation(const std::uint8_t*, const std::uint8_t*, const std::uint8_t*) override {}
};

struct Survey {
    std::vector<Line> highFrequency, lowFrequency, subBottom;
    std::vector<geo::LineFacts> highFrequencyFacts;
    QString highFrequencyTitle, lowFrequencyTitle;
};

// The survey starts at 10:00 UTC on 1 March 2024 (day 61).
constexpr double kSurveyStartOfDay = 10 * 3600;

// Pings each sonar over [from, to) seconds of the survey and routes every ping as a record.
Survey Record(double sideScanFrom, double sideScanTo, double profilerFrom, double profilerTo) {
    const CSeafloor bare(kSeed);
    SurveyPlan plan;
    ChooseSurveyArea(bare, plan);
    const CSeafloor seafloor(kSeed, MakeLandmarks(plan));
    const CSurveyTrack track(seafloor, plan);

    CSideScanModel hf(seafloor, track, kSeed, HighFrequencySpec(), 0);
    CSideScanModel lf(seafloor, track, kSeed, LowFrequencySpec(), 0);
    CSubBottomModel sbp(seafloor, track, kSeed, 0);
    hf.SetRange(75);
    lf.SetRange(150);
    sbp.SetRange(30);

    LineCollector collector;
    // The gain normalisers off, as the console starts: the sonars' own gain steps show.
    CDataScaler hf1, hf2, lf1, lf2, profiler;
    CDataRecordRouter router(collector, RouterScalers{hf1, hf2, lf1, lf2, profiler});
    // The vehicle's fixes, as its navigation records would give them, for the lines' facts.
    geo::NavHistory fixes;
    router.SetNavHistory(&fixes);
    double now = 0;
    std::vector<std::uint8_t> record;
    std::uint32_t sequence = 0;

    const auto route = [&](std::uint32_t type, std::uint16_t sonar, std::size_t payloadSize,
                           const std::function<void(std::uint8_t*)>& ping) {
        record.assign(ruskel::kHeaderSize + payloadSize, 0);
        ping(record.data() + ruskel::kHeaderSize);
        ruskel::RecordFields fields;
        fields.recordType = type;
        fields.sonar = sonar;
        fields.sequence = ++sequence;
        const double seconds = kSurveyStartOfDay + now;
        fields.time = ruskel::MakeRecordTime(2024, 61, static_cast<unsigned>(seconds / 3600),
                                             static_cast<unsigned>(std::fmod(seconds, 3600) / 60),
                                             std::fmod(seconds, 60));
        const std::uint32_t length =
            ruskel::SealRecord(fields, record.data(), static_cast<std::uint32_t>(payloadSize),
                               static_cast<std::uint32_t>(record.size()));
        if (length != 0)
            router.Route(record.data(), length);
    };

    // The gain ranging follows the echo level from ping to ping, so every sonar pings from the
    // start of the line even where nothing is kept.
    for (std::uint64_t p = 0; p / kSideScanRate < sideScanTo; ++p) {
        const double t = p / kSideScanRate;
        const VehicleState v = track.At(t);
        if (t < sideScanFrom) {
            hf.Ping(p, v, nullptr);
            lf.Ping(p, v, nullptr);
            continue;
        }
        now = t;
        geo::NavFix fix;
        fix.time = 19'783.0 * 86'400 + kSurveyStartOfDay + t;
        fix.latitude = v.latitude * 180 / std::numbers::pi;
        fix.longitude = v.longitude * 180 / std::numbers::pi;
        fix.heading = v.heading;
        fix.altitude = v.altitude;
        fix.depth = v.depth;
        fixes.Add(fix);
        route(ruskel::kRecordSideScan, ruskel::kSonarSideScanHigh, hf.PayloadSize(),
              [&](std::uint8_t* payload) { hf.Ping(p, v, payload); });
        route(ruskel::kRecordSideScan, ruskel::kSonarSideScanLow, lf.PayloadSize(),
              [&](std::uint8_t* payload) { lf.Ping(p, v, payload); });
    }
    for (std::uint64_t p = 0; p / kProfilerRate < profilerTo; ++p) {
        const double t = p / kProfilerRate;
        if (t < profilerFrom)
            continue;
        const VehicleState v = track.At(t);
        now = t;
        route(ruskel::kRecordSubBottom, ruskel::kSonarSubBottom, sbp.PayloadSize(),
              [&](std::uint8_t* payload) { sbp.Ping(p, v, payload); });
    }

    Survey survey;
    survey.highFrequency = std::move(collector.lines[kSonarChannelHighFrequency]);
    survey.highFrequencyFacts = std::move(collector.facts[kSonarChannelHighFrequency]);
    survey.lowFrequency = std::move(collector.lines[kSonarChannelLowFrequency]);
    survey.subBottom = std::move(collector.lines[kSonarChannelSubBottom]);
    survey.highFrequencyTitle = collector.captions[kSonarChannelHighFrequency];
    survey.lowFrequencyTitle = collector.captions[kSonarChannelLowFrequency];
    return survey;
}

struct Look {
    QString palette = QStringLiteral("Greyscale");
    QString scaling = QStringLiteral("Mean");
    int brightness = 0;
    int contrast = 0;
};

void Choose(CWaterfallWindow& window, const QString& title, const QString& text) {
    for (QAction* top : window.GetMenu()->GetPopupMenu()->actions())
        if (top->menu() != nullptr && top->text() == title)
            for (QAction* item : top->menu()->actions())
                if (item->text() == text) {
                    item->trigger();
                    return;
                }
    std::fprintf(stderr, "no menu item %s > %s\n", qPrintable(title), qPrintable(text));
}

// A window as the operator would set it up: placed, its look chosen from the menus and the
// properties dialog's messages, then fed.
void SetUp(CWaterfallWindow& window, const QRect& placement, const Look& look, bool sideScan) {
    window.Create(nullptr);
    window.MoveWindow(placement);
    window.ShowWindow(SW_SHOW);
    // The first show ends like a resize drag: the picture is made again for the window's size.
    QDeadlineTimer deadline(5000);
    do
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    while (window.IsTimerRunning(CWaterfallWindow::TIMER_DRAG_END) && !deadline.hasExpired());
    Choose(window, "Palette", look.palette);
    if (sideScan)
        Choose(window, "Scaling", look.scaling);
    PostMessage(&window, WM_PROPS_BRIGHTNESS, static_cast<WPARAM>(look.brightness));
    PostMessage(&window, WM_PROPS_CONTRAST, static_cast<WPARAM>(look.contrast));
    QCoreApplication::processEvents();
}

QImage Shot(CWaterfallWindow& window, const std::vector<Line>& lines) {
    for (const Line& line : lines)
        window.Update(line.data(), static_cast<std::uint32_t>(line.size()));
    QImage shot = window.grab().toImage();
    window.ReleaseImage();
    return shot;
}

// The read-out over the brightest echo of the starboard side away from nadir (the wreck's), with
// the mouse drawn there.
QImage ReadoutShot(CWaterfallWindow& window, const std::vector<Line>& lines,
                   const std::vector<geo::LineFacts>& facts, int zoom = 1) {
    for (std::size_t i = 0; i < lines.size(); ++i)
        window.Update(lines[i].data(), static_cast<std::uint32_t>(lines[i].size()), facts[i]);
    const QRect area = window.PictureArea();
    const QImage& frame = window.Image().Frame();
    QPoint brightest = area.center();
    int best = -1;
    for (int y = area.top() + 20; y < area.bottom() - 20; ++y)
        for (int x = area.left() + 20; x < area.right() - 20; ++x) {
            if (x < area.center().x() + area.width() / 5)
                continue;
            const int level = qGray(frame.pixel(x, y));
            if (level > best) {
                best = level;
                brightest = QPoint(x, y);
            }
        }
    if (zoom != 1) {
        // Held, then zoomed about the echo: it stays under the mouse.
        window.SetPaused(true);
        window.SetZoom(zoom, QPointF(brightest));
    }
    window.PointAt(QPointF(brightest));
    QImage shot = window.grab().toImage();
    QPainter p(&shot);
    p.setPen(QPen(Qt::white, 1));
    p.drawLine(brightest - QPoint(8, 0), brightest + QPoint(8, 0));
    p.drawLine(brightest - QPoint(0, 8), brightest + QPoint(0, 8));
    p.end();
    std::printf("read-out: %s\n", qPrintable(window.ReadoutText()));
    window.ReleaseImage();
    return shot;
}

// A title bar over a grab, so a picture says which window it is (grabs have no frame).
QImage Titled(const QImage& client, const QString& title) {
    constexpr int bar = 22;
    QImage out(client.width(), client.height() + bar, QImage::Format_RGB32);
    out.fill(QColor(10, 36, 106));
    QPainter p(&out);
    p.setPen(Qt::white);
    QFont font = p.font();
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRect(8, 0, client.width() - 16, bar), Qt::AlignVCenter | Qt::AlignLeft, title);
    p.drawImage(0, bar, client);
    return out;
}

// The caption the console gives the window for these settings.
QString Caption(int channel, int range, int power = 0, int gain = 0, float pingPeriod = 0) {
    SonarCaptionInfo info;
    info.range = range;
    info.power = power;
    info.gain = gain;
    info.pingPeriod = pingPeriod;
    return FormatSonarCaption(channel, info);
}

bool Save(const QImage& image, const QString& folder, const char* name) {
    return SaveImage(image, QDir(folder).filePath(QString::fromLatin1(name)));
}

QImage Sheet(const std::vector<Line>& lines, CConfigFile& settings) {
    struct Tile {
        QString caption;
        Look look;
    };
    const std::vector<Tile> tiles = {
        {"Greyscale", {"Greyscale"}},
        {"Inverse Grey", {"Inverse Grey"}},
        {"Red", {"Red"}},
        {"Green", {"Green"}},
        {"Blue", {"Blue"}},
        {"Rust", {"Rust"}},
        {"Moss", {"Moss"}},
        {"Soil", {"Soil"}},
        {"Mean", {"Greyscale", "Mean"}},
        {"Peak", {"Greyscale", "Peak"}},
        {"RMS", {"Greyscale", "RMS"}},
        {"Soil, brightness 20 %", {"Soil", "Mean", 20, 0}},
        {"Soil, contrast 30 %", {"Soil", "Mean", 0, 30}},
        {"Rust, brightness 15 %, contrast 45 %", {"Rust", "Mean", 15, 45}},
    };
    // Windows at their smallest width, shown at 60 % so the sheet stays a reasonable file.
    constexpr int columns = 4, windowWidth = 500, windowHeight = 300, caption = 20, pad = 8;
    constexpr int tileWidth = windowWidth * 3 / 5, tileHeight = windowHeight * 3 / 5;
    const int rows = (static_cast<int>(tiles.size()) + columns - 1) / columns;
    QImage sheet(pad + columns * (tileWidth + pad), pad + rows * (tileHeight + caption + pad),
                 QImage::Format_RGB32);
    sheet.fill(QColor(212, 208, 200));
    QPainter p(&sheet);
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        CWaterfallDlg window(settings);
        window.SetKind(CWaterfallDlg::KIND_HIGH_FREQUENCY);
        SetUp(window, QRect(0, 0, windowWidth, windowHeight), tiles[i].look, true);
        const QImage shot = Shot(window, lines);
        const int x = pad + static_cast<int>(i % columns) * (tileWidth + pad);
        const int y = pad + static_cast<int>(i / columns) * (tileHeight + caption + pad);
        p.setPen(Qt::black);
        p.drawText(QRect(x, y, tileWidth, caption), Qt::AlignVCenter | Qt::AlignLeft, tiles[i].caption);
        p.drawImage(QRect(x, y + caption, tileWidth, tileHeight),
                    shot.scaled(tileWidth, tileHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    return sheet;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(folder);
    // The windows keep their settings when they close: in a folder of their own, not the user's.
    QTemporaryDir scratch;
    CConfigFile settings(scratch.path().toStdString() + "/");
    settings.Load();

    // 37 s of the first line for the side scans: the boulders, then the wreck passes through the
    // swaths; 70 s for the profiler, which crosses the buried pipe half-way.
    const Survey survey = Record(12, 49, 30, 100);
    std::printf("%zu high-frequency, %zu low-frequency and %zu profiler lines\n", survey.highFrequency.size(),
                survey.lowFrequency.size(), survey.subBottom.size());

    bool ok = true;
    {
        CWaterfallDlg hf(settings);
        hf.SetKind(CWaterfallDlg::KIND_HIGH_FREQUENCY);
        SetUp(hf, QRect(0, 0, 640, 560), {"Rust", "Mean", 5, 5}, true);
        ok &= Save(Titled(Shot(hf, survey.highFrequency), survey.highFrequencyTitle), folder,
                   "waterfall-hf.png");
    }
    {
        CWaterfallDlg lf(settings);
        lf.SetKind(CWaterfallDlg::KIND_LOW_FREQUENCY);
        SetUp(lf, QRect(0, 0, 640, 560), {"Greyscale", "Mean", 0, 10}, true);
        ok &= Save(Titled(Shot(lf, survey.lowFrequency), survey.lowFrequencyTitle), folder,
                   "waterfall-lf.png");
    }
    {
        CSbpDisplayDlg sbp(settings);
        SetUp(sbp, QRect(0, 0, 560, 560), {"Inverse Grey", "Mean", 15, 45}, false);
        ok &= Save(Titled(Shot(sbp, survey.subBottom), Caption(kSonarChannelSubBottom, 0, 100, 16, 125)),
                   folder, "waterfall-sbp.png");
    }
    ok &= Save(Sheet(survey.highFrequency, settings), folder, "waterfall-palettes.png");
    {
        CWaterfallDlg hf(settings);
        hf.SetKind(CWaterfallDlg::KIND_HIGH_FREQUENCY);
        SetUp(hf, QRect(0, 0, 760, 560), {"Rust", "Mean", 5, 5}, true);
        Choose(hf, "View", "Range Scale");
        ok &= Save(Titled(ReadoutShot(hf, survey.highFrequency, survey.highFrequencyFacts),
                          Caption(kSonarChannelHighFrequency, 75)),
                   folder, "waterfall-hf-readout.png");
    }
    {
        CWaterfallDlg hf(settings);
        hf.SetKind(CWaterfallDlg::KIND_HIGH_FREQUENCY);
        SetUp(hf, QRect(0, 0, 760, 560), {"Rust", "Mean", 5, 5}, true);
        Choose(hf, "View", "Range Scale");
        ok &= Save(Titled(ReadoutShot(hf, survey.highFrequency, survey.highFrequencyFacts, 4),
                          Caption(kSonarChannelHighFrequency, 75)),
                   folder, "waterfall-hf-zoom.png");
    }
    return ok ? 0 : 1;
}
