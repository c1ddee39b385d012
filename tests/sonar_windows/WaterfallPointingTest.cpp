// Pointing at a waterfall: the line and sample under a point with the line's facts, finding a
// line again on screen, the read-out strip, the range scale, pause, scrollback, zoom, the chip,
// and the overlays with their gestures.
#include "SonarKind.h"
#include "geo/Geodesy.h"
#include "imagery/SbpDisplayDlg.h"
#include "imagery/WaterfallDlg.h"
#include "settings/ExtraSettings.h"
#include "settings/Layback.h"
#include "support/EventLoop.h"
#include "support/RecordingConsole.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace test_support;

namespace {

using Line = std::vector<std::uint8_t>;
constexpr std::uint32_t kSide = 200; // samples a side
constexpr double kRange = 100.0;     // m a side: half a metre a sample
constexpr double kAltitude = 20.0;

geo::LineFacts Facts(std::uint64_t i, bool withNav = true, std::uint32_t samplesPerSide = kSide) {
    geo::LineFacts f;
    f.time = 1'700'000'000.0 + 0.1 * static_cast<double>(i);
    f.range = kRange;
    f.samplesPerSide = samplesPerSide;
    if (withNav)
        f.nav = geo::NavFix{f.time, 59.5, 10.25, 30.0, kAltitude, 42.0};
    return f;
}

// Line i: every sample 10 + i (so each line's shade tells which it is).
std::uint8_t ValueOf(std::uint64_t i) {
    return static_cast<std::uint8_t>(10 + i % 200);
}

void Feed(CWaterfallWindow& w, std::uint64_t lines, std::uint64_t from = 1, bool withNav = true,
          std::uint32_t length = 2 * kSide) {
    for (std::uint64_t i = from; i < from + lines; ++i) {
        const Line line(length, ValueOf(i));
        // A side-scan line's sides are half of it; a profiler line is one range.
        w.Update(line.data(), static_cast<std::uint32_t>(line.size()),
                 Facts(i, withNav, w.SonarChannel() == 2 ? length : length / 2));
    }
}

std::unique_ptr<CWaterfallWindow> Shown(TempSettings& files, bool profiler = false) {
    std::unique_ptr<CWaterfallWindow> w;
    if (profiler) {
        files.Settings().Record().sbpWaterfall = WaterfallSettings{100, 100, 460, 700, 0, 0, 0};
        w = std::make_unique<CSbpDisplayDlg>(files.Settings());
    } else {
        files.Settings().Record().hfWaterfall = WaterfallSettings{100, 100, 700, 500, 0, 0, 0};
        files.Settings().Save();
        w = std::make_unique<CWaterfallDlg>(files.Settings());
    }
    EXPECT_TRUE(w->Create(nullptr));
    w->ShowWindow(SW_SHOW);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    EXPECT_TRUE(WaitFor([&] { return !w->IsTimerRunning(CWaterfallWindow::TIMER_DRAG_END); }));
    return w;
}

// The shade a line's value shows with at brightness 0, contrast 0 in grey: half of it.
QRgb ShadeOf(std::uint64_t i) {
    const int g = ValueOf(i) / 2;
    return qRgb(g, g, g);
}

QRgb PaintedAt(CWaterfallWindow& w, const QPoint& p) {
    return w.grab().toImage().pixel(p);
}

class RecordingOverlay : public IWaterfallOverlay {
public:
    std::vector<WaterfallGesture> gestures;
    int paints = 0;
    bool take = true;
    std::optional<QPointF> mark; // painted as a red 3 x 3 square
    std::uint64_t markSerial = 0;
    double markIndex = 0;

    void PaintOverlay(QPainter& painter, const IWaterfallView& view) override {
        ++paints;
        mark = view.PointOf(markSerial, markIndex);
        if (mark)
            painter.fillRect(QRectF(mark->x() - 1.5, mark->y() - 1.5, 3, 3), Qt::red);
    }
    bool OnGesture(const WaterfallGesture& g, IWaterfallView&) override {
        gestures.push_back(g);
        return take;
    }
};

// Draws a blue 3 x 3 square into the picture at a line's sample, once a render; `changes` is
// what it says of itself.
class StampingOverlay : public IWaterfallOverlay {
public:
    std::uint64_t serial = 0;
    double index = 0;
    std::uint64_t changes = 0;
    int stamps = 0;

    void PaintOverlay(QPainter&, const IWaterfallView&) override {}
    bool OnGesture(const WaterfallGesture&, IWaterfallView&) override { return false; }
    void StampPicture(QImage& picture, const QRect& clip, const IWaterfallView& view) override {
        ++stamps;
        if (const auto at = view.PointOf(serial, index))
            for (int y = int(at->y()) - 1; y <= int(at->y()) + 1; ++y)
                for (int x = int(at->x()) - 1; x <= int(at->x()) + 1; ++x)
                    if (clip.contains(x, y))
                        picture.setPixel(x, y, qRgb(0, 0, 255));
    }
    std::uint64_t StampChanges() const override { return changes; }
};

} // namespace

TEST(WaterfallPointing, MarksDrawnIntoThePictureGoWithEachRenderAndLeaveNothingBehind) {
    TempSettings files;
    auto w = Shown(files);
    StampingOverlay overlay;
    w->AddOverlay(&overlay);
    Feed(*w, 12);
    const QRect area = w->PictureArea();
    const QPoint at(area.left() + 200, area.top() + 4);
    const auto pick = w->PickAt(at);
    ASSERT_TRUE(pick.has_value());
    overlay.serial = pick->serial;
    overlay.index = pick->lineIndex + 0.5;
    const QRgb blue = qRgb(0, 0, 255);
    // Live: the mark's first render shows it (the newer lines' renders a line lower each).
    ++overlay.changes;
    EXPECT_EQ(PaintedAt(*w, at), blue);
    const int stamps = overlay.stamps;
    w->grab();
    EXPECT_EQ(overlay.stamps, stamps) << "painted again without a new render: nothing to draw";
    Feed(*w, 10, 13);
    QImage painted = w->grab().toImage();
    EXPECT_EQ(painted.pixel(at + QPoint(0, 10)), blue);
    EXPECT_EQ(painted.pixel(at), ShadeOf(w->PickAt(at)->serial)) << "the old place shows its line";

    // Held: a change of the marks draws a clean picture for them; a removed overlay leaves none.
    w->SetPaused(true);
    const QPoint held = at + QPoint(0, 10);
    EXPECT_EQ(PaintedAt(*w, held), blue);
    overlay.serial = w->PickAt(at)->serial;
    ++overlay.changes;
    painted = w->grab().toImage();
    EXPECT_EQ(painted.pixel(at), blue);
    EXPECT_EQ(painted.pixel(held), ShadeOf(w->PickAt(held)->serial));
    // Scrolled back, the held picture drawn anew carries the mark at its new place.
    const std::uint64_t top = w->PickAt(area.topLeft())->serial;
    w->ScrollBackTo(w->Scrollback().NewestSerial() - (top - 2));
    const auto back = w->PointOf(overlay.serial, overlay.index);
    ASSERT_TRUE(back.has_value());
    // Two lines older at the top: the mark's line two rows higher.
    const QPoint moved(int(back->x()), int(back->y()));
    EXPECT_EQ(moved, at - QPoint(0, 2));
    EXPECT_EQ(PaintedAt(*w, moved), blue);
    w->ScrollBackTo(w->Scrollback().NewestSerial() - top);
    w->RemoveOverlay(&overlay);
    const QRgb gone = PaintedAt(*w, at);
    EXPECT_EQ(gone, ShadeOf(w->PickAt(at)->serial));
    // One that never changed, too, once removed.
    StampingOverlay still;
    still.serial = overlay.serial;
    still.index = overlay.index;
    w->AddOverlay(&still);
    EXPECT_EQ(PaintedAt(*w, at), blue);
    w->RemoveOverlay(&still);
    EXPECT_EQ(PaintedAt(*w, at), gone);
    // Live again, the engine's picture too.
    w->AddOverlay(&overlay);
    w->SetPaused(false);
    Feed(*w, 2, 23);
    const auto mark = w->PointOf(overlay.serial, overlay.index);
    ASSERT_TRUE(mark.has_value());
    const QPoint now(int(mark->x()), int(mark->y()));
    EXPECT_EQ(PaintedAt(*w, now), blue);
    w->RemoveOverlay(&overlay);
    const QRgb after = PaintedAt(*w, now); // a clean picture, with every line come
    EXPECT_EQ(after, ShadeOf(w->PickAt(now)->serial));
}

TEST(WaterfallPointing, APointGivesTheLineShownThereWithItsFactsSideAndRanges) {
    TempSettings files;
    auto w = Shown(files);
    Feed(*w, 10);
    const QRect area = w->PictureArea();
    // Drawn every second line from the third: ten lines in, the picture shows nine.
    const QPoint top(area.center().x(), area.top());
    auto pick = w->PickAt(top);
    ASSERT_TRUE(pick.has_value());
    EXPECT_EQ(pick->serial, 9u);
    EXPECT_EQ(PaintedAt(*w, top), ShadeOf(9));
    const QPoint lower(area.left() + 30, area.top() + 5);
    pick = w->PickAt(lower);
    ASSERT_TRUE(pick.has_value());
    EXPECT_EQ(pick->serial, 4u);
    EXPECT_EQ(PaintedAt(*w, lower), ShadeOf(4));
    EXPECT_DOUBLE_EQ(pick->facts.time, Facts(4).time);
    EXPECT_EQ(pick->lineLength, 2 * kSide);
    EXPECT_FALSE(w->PickAt(QPoint(area.center().x(), area.top() + 9)).has_value()) << "no line there yet";
    EXPECT_FALSE(w->PickAt(QPoint(area.left() - 1, area.top())).has_value());

    // Across: port far range at the left edge, nadir in the middle, starboard far at the right.
    const struct {
        int x;
        geo::Side side;
        std::uint32_t fromNadirAtLeast, fromNadirAtMost;
    } across[] = {
        {area.left(), geo::Side::Port, kSide - 1, kSide - 1},
        {area.right(), geo::Side::Starboard, kSide - 1, kSide - 1},
        {area.left() + area.width() / 2 - 2, geo::Side::Port, 0, 2},
        {area.left() + area.width() / 2 + 1, geo::Side::Starboard, 0, 2},
        {area.left() + area.width() / 4, geo::Side::Port, kSide / 2 - 2, kSide / 2 + 1},
    };
    for (const auto& c : across) {
        SCOPED_TRACE(c.x);
        pick = w->PickAt(QPoint(c.x, area.top() + 1));
        ASSERT_TRUE(pick.has_value());
        EXPECT_EQ(pick->sample.side, c.side);
        EXPECT_GE(pick->sample.fromNadir, c.fromNadirAtLeast);
        EXPECT_LE(pick->sample.fromNadir, c.fromNadirAtMost);
        // Half a metre a sample, taken at the sample's middle; the ground range on a flat seabed.
        const double slant = (pick->sample.fromNadir + 0.5) * 0.5;
        EXPECT_DOUBLE_EQ(pick->slantRange, slant);
        if (slant <= kAltitude) {
            EXPECT_EQ(pick->groundRange, 0.0);
        } else {
            EXPECT_NEAR(pick->groundRange, std::sqrt(slant * slant - kAltitude * kAltitude), 1e-9);
        }
        ASSERT_TRUE(pick->position.has_value());
        // Abeam of the vehicle at the ground range: heading 30, port at 300, starboard at 120.
        const geo::GeodesicLine way = geo::Inverse({59.5, 10.25}, *pick->position);
        EXPECT_NEAR(way.distance, pick->groundRange, 0.01);
        if (pick->groundRange > 1) {
            EXPECT_NEAR(way.azimuth, c.side == geo::Side::Port ? 300.0 : 120.0, 0.01);
        }
    }
}

TEST(WaterfallPointing, ALineIsFoundAgainWhereverItHasScrolledAndLostWhenItLeaves) {
    TempSettings files;
    auto w = Shown(files);
    Feed(*w, 11);
    const QRect area = w->PictureArea();
    const QPoint at(area.left() + 100, area.top() + 3);
    const auto pick = w->PickAt(at);
    ASSERT_TRUE(pick.has_value());
    const std::uint64_t serial = pick->serial;
    const auto there = w->PointOf(serial, pick->lineIndex + 0.5);
    ASSERT_TRUE(there.has_value());
    // The middle of the sample pointed at: in the row pointed at, within a pixel across (the
    // line is stretched to the picture's width).
    EXPECT_NEAR(there->x(), at.x() + 0.5, 1.0);
    EXPECT_EQ(std::floor(there->y()), at.y());

    // Forty lines on, the line is forty rows lower.
    Feed(*w, 40, 12);
    const auto later = w->PointOf(serial, pick->lineIndex + 0.5);
    ASSERT_TRUE(later.has_value());
    EXPECT_DOUBLE_EQ(later->y(), there->y() + 40);
    EXPECT_DOUBLE_EQ(later->x(), there->x());
    const auto again = w->PickAt(*later);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->serial, serial);
    EXPECT_EQ(again->lineIndex, pick->lineIndex);
    EXPECT_EQ(w->PickOf(serial, pick->lineIndex)->slantRange, pick->slantRange);

    // Past the foot of the picture it is off the screen, though still kept.
    Feed(*w, static_cast<std::uint64_t>(area.height()), 52);
    EXPECT_FALSE(w->PointOf(serial, pick->lineIndex + 0.5).has_value());
    EXPECT_TRUE(w->PickOf(serial, pick->lineIndex).has_value());
    EXPECT_FALSE(w->PointOf(serial + 100'000, 0).has_value());
}

TEST(WaterfallPointing, ALivePictureFillsTheStripsPlaceFromTheHistoryWhenTheStripGoes) {
    TempSettings files;
    auto w = Shown(files);
    Feed(*w, 601);
    ASSERT_TRUE(w->IsLive());
    const int bottom = w->PictureArea().bottom();
    w->SetReadoutShown(false);
    ASSERT_GT(w->PictureArea().bottom(), bottom);
    const QPoint low(w->PictureArea().center().x(), w->PictureArea().bottom());
    const auto pick = w->PickAt(low);
    ASSERT_TRUE(pick.has_value());
    EXPECT_EQ(PaintedAt(*w, low), ShadeOf(pick->serial));
}

TEST(WaterfallPointing, TheProfilersRangeScaleStartsWithATickAtZeroMetresAndStepsBelowAMetre) {
    // 400 samples over the range, drawn down the picture's height from its top edge.
    for (double range : {100.0, 4.0}) {
        TempSettings files;
        auto w = Shown(files, true);
        for (std::uint64_t i = 1; i <= 11; ++i) {
            const Line line(400, ValueOf(i));
            geo::LineFacts f = Facts(i, true, 400);
            f.range = range;
            w->Update(line.data(), static_cast<std::uint32_t>(line.size()), f);
        }
        const QRect area = w->PictureArea();
        // A tick is a short yellow dash from the left edge at its range's row.
        const auto tickAt = [&](const QImage& painted, double metres) {
            const int y = area.top() + static_cast<int>(metres * area.height() / range);
            for (int dy = 0; dy <= 1; ++dy) {
                bool all = true;
                for (int x = area.left() + 1; x <= area.left() + 5; ++x)
                    all = all && painted.pixel(x, y + dy) == qRgb(255, 255, 0);
                if (all)
                    return true;
            }
            return false;
        };
        EXPECT_FALSE(tickAt(w->grab().toImage(), 0)) << range << " m";
        w->SetRangeScaleShown(true);
        const QImage painted = w->grab().toImage();
        EXPECT_TRUE(tickAt(painted, 0)) << range << " m";
        // Over 4 m the picture's hundreds of pixels leave room for ticks a metre apart.
        if (range < 10)
            EXPECT_TRUE(tickAt(painted, 1)) << range << " m";
    }
}

TEST(WaterfallPointing, PauseHoldsThePictureWhileLinesGoOnIntoTheHistory) {
    TempSettings files;
    auto w = Shown(files);
    Feed(*w, 21);
    const QRect area = w->PictureArea();
    const QPoint top(area.center().x(), area.top());
    ASSERT_EQ(PaintedAt(*w, top), ShadeOf(21));
    w->SetPaused(true);
    EXPECT_FALSE(w->IsLive());
    Feed(*w, 30, 22);
    EXPECT_EQ(w->Scrollback().NewestSerial(), 51u);
    EXPECT_EQ(PaintedAt(*w, top), ShadeOf(21)) << "held";
    EXPECT_EQ(PaintedAt(*w, top + QPoint(0, 20)), ShadeOf(1));
    EXPECT_EQ(w->PickAt(top)->serial, 21u);
    // The scroll bar tells how far behind the newest the picture is.
    EXPECT_EQ(w->ScrollBar()->value(), 30);
    // A new look shows on the held picture at once: Inverse Grey, then back.
    w->GetMenu()->FindItem(CWaterfallWindow::ID_PALETTE_INVERSE_GREY)->trigger();
    const int g = ValueOf(21) / 2;
    EXPECT_EQ(PaintedAt(*w, top), qRgb(255 - g, 255 - g, 255 - g));
    w->GetMenu()->FindItem(CWaterfallWindow::ID_PALETTE_GREYSCALE)->trigger();
    EXPECT_EQ(PaintedAt(*w, top), ShadeOf(21));

    w->SetPaused(false);
    EXPECT_TRUE(w->IsLive());
    Feed(*w, 1, 52);
    EXPECT_EQ(PaintedAt(*w, top), ShadeOf(51)) << "the engine draws every second line";
    EXPECT_EQ(w->PickAt(top)->serial, 51u);
}

TEST(WaterfallPointing, TheWheelAndTheScrollBarGoBackThroughTheHistoryAndForwardToTheNewest) {
    TempSettings files;
    auto w = Shown(files);
    Feed(*w, 601); // more lines than the picture has rows
    const QRect area = w->PictureArea();
    const QPoint top(area.center().x(), area.top());
    ASSERT_EQ(w->PickAt(top)->serial, 601u);

    // One notch towards the operator: twenty lines further back.
    QWheelEvent back(QPointF(top), QPointF(w->mapToGlobal(top)), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w.get(), &back);
    EXPECT_EQ(w->PickAt(top)->serial, 581u);
    EXPECT_EQ(PaintedAt(*w, top), ShadeOf(581));
    EXPECT_EQ(w->ScrollBar()->value(), 20);
    // New lines do not move a picture scrolled back.
    Feed(*w, 5, 602);
    EXPECT_EQ(w->PickAt(top)->serial, 581u);
    EXPECT_EQ(w->ScrollBar()->value(), 25);

    // Back to the oldest line kept, and on past it: the picture ends there.
    w->ScrollBar()->setValue(w->ScrollBar()->maximum());
    EXPECT_EQ(w->PickAt(top)->serial, 1u);
    EXPECT_EQ(PaintedAt(*w, top), ShadeOf(1));
    EXPECT_FALSE(w->PickAt(top + QPoint(0, 1)).has_value());
    EXPECT_EQ(PaintedAt(*w, top + QPoint(0, 1)), qRgb(0, 0, 0));

    // Forward to the newest: live again.
    QWheelEvent forward(QPointF(top), QPointF(w->mapToGlobal(top)), QPoint(), QPoint(0, 120 * 1000),
                        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w.get(), &forward);
    EXPECT_TRUE(w->IsLive());
    EXPECT_EQ(w->ScrollBar()->value(), 0);
}

TEST(WaterfallPointing, ZoomKeepsTheSampleUnderTheMouseAndShowsItLarger) {
    TempSettings files;
    auto w = Shown(files);
    Feed(*w, 301);
    const QRect area = w->PictureArea();
    const QPoint at(area.left() + area.width() / 3, area.top() + 40);
    const auto before = w->PickAt(at);
    ASSERT_TRUE(before.has_value());
    for (int zoom : {2, 4, 1}) {
        SCOPED_TRACE(zoom);
        w->SetZoom(zoom, QPointF(at));
        EXPECT_EQ(w->Zoom(), zoom);
        const auto after = w->PickAt(at);
        ASSERT_TRUE(after.has_value());
        EXPECT_EQ(after->serial, before->serial);
        EXPECT_NEAR(static_cast<double>(after->lineIndex), before->lineIndex, 1.0);
        EXPECT_EQ(PaintedAt(*w, at), ShadeOf(before->serial));
        // Each line is zoom rows tall now.
        const auto below = w->PickAt(at + QPoint(0, zoom));
        ASSERT_TRUE(below.has_value());
        EXPECT_EQ(below->serial, before->serial - 1);
        // And the menu marks the zoom.
        EXPECT_TRUE(w->GetMenu()->IsMenuItemChecked(zoom == 4   ? CWaterfallWindow::ID_VIEW_ZOOM_4
                                                    : zoom == 2 ? CWaterfallWindow::ID_VIEW_ZOOM_2
                                                                : CWaterfallWindow::ID_VIEW_ZOOM_1));
    }
}

TEST(WaterfallPointing, AResizeRefillsThePictureFromTheLongHistory) {
    TempSettings files;
    auto w = Shown(files);
    Feed(*w, 300);
    w->MoveWindow(w->GetWindowRect().adjusted(0, 0, 40, 60));
    ASSERT_TRUE(WaitFor([&] { return w->IsResizePending(); }));
    ASSERT_TRUE(WaitFor([&] { return !w->IsTimerRunning(CWaterfallWindow::TIMER_DRAG_END); }));
    const CDibSurface& raw = w->Image().RawSurface();
    // Far beyond the engine's own hundred lines, every row holds its line.
    for (std::uint32_t k = 0; k < 300 && k < raw.Rows(); ++k)
        ASSERT_EQ(raw.Pixel(raw.Stride() / 2, k), ValueOf(300 - k)) << "row " << k;
    const QRect area = w->PictureArea();
    EXPECT_EQ(PaintedAt(*w, QPoint(area.center().x(), area.top() + 250)), ShadeOf(50));
}

TEST(WaterfallPointing, TheReadoutFollowsTheMouseAndSaysWhenThereIsNoPosition) {
    TempSettings files;
    auto w = Shown(files);
    ASSERT_TRUE(w->IsReadoutShown());
    Feed(*w, 5);
    Feed(*w, 6, 6, false); // lines 6 to 11 without navigation
    const QRect area = w->PictureArea();
    ASSERT_FALSE(w->ReadoutRect().isEmpty());
    EXPECT_GT(w->ReadoutRect().top(), area.bottom());
    // Tall enough for a whole line of its text with a margin above and below, and at the foot.
    EXPECT_GE(w->ReadoutRect().height(), w->fontMetrics().height() + 2);
    EXPECT_EQ(w->ReadoutRect().bottom(), w->GetClientRect().bottom());

    // Line 5 (the engine shows up to 11 with a redraw on the eleventh): row 6.
    QTest::mouseMove(w.get(), QPoint(area.right(), area.top() + 6));
    ASSERT_TRUE(WaitFor([&] { return !w->ReadoutText().isEmpty(); }));
    const QString withNav = w->ReadoutText();
    // Starboard far range: sample 199, its middle at 99.75 m; the seabed 97.7 m out; 59.5 N
    // 10.25 E at heading 30 puts it north-east... in degrees, minutes and seconds.
    EXPECT_TRUE(withNav.startsWith("Stbd  Slant 99.8 m  Ground 97.7 m  ")) << withNav.toStdString();
    EXPECT_TRUE(withNav.contains("59 : ")) << withNav.toStdString();
    EXPECT_TRUE(withNav.contains("   N  10 : ")) << withNav.toStdString();
    EXPECT_TRUE(withNav.contains("Hdg 30.0  Depth 42.0 m  Alt 20.0 m")) << withNav.toStdString();

    QTest::mouseMove(w.get(), QPoint(area.left(), area.top() + 1));
    ASSERT_TRUE(WaitFor([&] { return w->ReadoutText() != withNav; }));
    const QString without = w->ReadoutText();
    EXPECT_TRUE(without.startsWith("Port  Slant 99.8 m  Ground -- m  no position  "))
        << without.toStdString();

    // Painted in the strip, in the read-outs' dark scheme.
    const QImage painted = w->grab().toImage();
    EXPECT_EQ(painted.pixel(w->ReadoutRect().right() - 2, w->ReadoutRect().center().y()), qRgb(0, 35, 0));

    // Off: the picture takes the strip's place.
    const int bottomWithStrip = area.bottom();
    w->SetReadoutShown(false);
    EXPECT_GT(w->PictureArea().bottom(), bottomWithStrip);
    EXPECT_TRUE(w->ReadoutRect().isEmpty());
    EXPECT_FALSE(w->GetMenu()->IsMenuItemChecked(CWaterfallWindow::ID_VIEW_READOUT));
}

TEST(WaterfallPointing, TheProfilerReadsOutTwoWayTimeAndDepthBelowTheTransducer) {
    TempSettings files;
    auto w = Shown(files, true);
    EXPECT_FALSE(w->IsReadoutShown()) << "off by default for the profiler";
    w->SetReadoutShown(true);
    // 400 samples over 100 m: a quarter metre a sample.
    Feed(*w, 11, 1, true, 400);
    const QRect area = w->PictureArea();
    // The newest column at the right, range from the top: the middle of the column is sample 200.
    const QPoint at(area.right(), area.top() + area.height() / 2);
    const auto pick = w->PickAt(at);
    ASSERT_TRUE(pick.has_value());
    EXPECT_NEAR(pick->lineIndex, 200.0, 1.0);
    w->PointAt(QPointF(at));
    const double depth = (pick->lineIndex + 0.5) * 0.25;
    const QString expected =
        QString::asprintf("TWT %.3f ms  Depth %.2f m below the transducer", depth * 2 / 1.5, depth);
    EXPECT_TRUE(w->ReadoutText().startsWith(expected)) << w->ReadoutText().toStdString();
}

TEST(WaterfallPointing, TheRangeScaleMarksSlantRangeAlongTheTopEdgeOnlyWhenAskedFor) {
    TempSettings files;
    auto w = Shown(files);
    w->SetReadoutShown(false);
    Feed(*w, 11);
    const QRect area = w->PictureArea();
    const auto yellowAt = [&](const QImage& painted, double metres, int side) {
        // Nadir in the middle; 200 samples of half a metre a side.
        const double x = area.left() + area.width() * (1.0 + side * metres / kRange) / 2.0;
        for (int dx = -1; dx <= 1; ++dx)
            if (painted.pixel(static_cast<int>(x) + dx, area.top() + 2) == qRgb(255, 255, 0))
                return true;
        return false;
    };
    EXPECT_FALSE(yellowAt(w->grab().toImage(), 50, 1));
    EXPECT_FALSE(w->GetMenu()->IsMenuItemChecked(CWaterfallWindow::ID_VIEW_RANGE_SCALE));
    w->SetRangeScaleShown(true);
    EXPECT_TRUE(w->GetMenu()->IsMenuItemChecked(CWaterfallWindow::ID_VIEW_RANGE_SCALE));
    const QImage painted = w->grab().toImage();
    // A 600-pixel picture over 200 m: ticks every 20 m, so 20, 40, ... on both sides.
    for (double metres : {20.0, 40.0, 60.0, 80.0})
        for (int side : {-1, 1})
            EXPECT_TRUE(yellowAt(painted, metres, side)) << metres << " m, side " << side;
    EXPECT_FALSE(yellowAt(painted, 30, 1));

    // The 100 m labels at the picture's two edges are drawn whole inside it: yellow reaches from
    // the edge across the label's whole width (a label centred on its tick would show only its
    // inner half, "0 m" on the port side).
    const QFontMetrics metrics(w->font());
    const int width = metrics.horizontalAdvance(QStringLiteral("100 m"));
    const auto yellowInColumns = [&](int from, int to) {
        for (int x = from; x <= to; ++x)
            for (int y = area.top(); y <= area.top() + 8 + metrics.height(); ++y)
                if (const QRgb c = painted.pixel(x, y);
                    qRed(c) > 120 && qGreen(c) > 120 && qBlue(c) < qRed(c) / 2)
                    return true;
        return false;
    };
    EXPECT_TRUE(yellowInColumns(area.left() + width * 3 / 4, area.left() + width - 1)) << "port edge";
    EXPECT_TRUE(yellowInColumns(area.right() + 1 - width, area.right() - width * 3 / 4)) << "starboard edge";
}

TEST(WaterfallPointing, TheChipIsTheWaterfallAroundTheSampleNewerLinesUp) {
    TempSettings files;
    auto w = Shown(files);
    // A line of a ramp across, so columns tell samples apart.
    for (std::uint64_t i = 1; i <= 200; ++i) {
        Line line(2 * kSide);
        for (std::uint32_t j = 0; j < line.size(); ++j)
            line[j] = static_cast<std::uint8_t>(i % 2 == 0 ? j / 2 : 250);
        w->Update(line.data(), static_cast<std::uint32_t>(line.size()), Facts(i));
    }
    const QImage chip = w->Chip(100, 150);
    ASSERT_EQ(chip.size(), QSize(128, 128));
    // Row 63 is the line itself (an even one, the ramp), row 64 the one before (250, at 127 on
    // screen), row 0 line 163.
    const auto grey = [](int v) { return qRgb(v / 2, v / 2, v / 2); };
    EXPECT_EQ(chip.pixel(64, 63), grey(150 / 2));
    EXPECT_EQ(chip.pixel(0, 63), grey((150 - 64) / 2));
    EXPECT_EQ(chip.pixel(64, 64), grey(250));
    EXPECT_EQ(chip.pixel(64, 0), grey(250));     // line 163, odd
    EXPECT_EQ(chip.pixel(64, 1), grey(150 / 2)); // line 162
    // Beyond the newest line: black.
    const QImage edge = w->Chip(190, 5);
    EXPECT_EQ(edge.pixel(64, 0), qRgb(0, 0, 0));
    EXPECT_EQ(edge.pixel(0, 63), qRgb(0, 0, 0)) << "left of the line's first sample";
    EXPECT_TRUE(w->Chip(5000, 0).isNull());
}

TEST(WaterfallPointing, OverlaysPaintOverThePictureAndTakeTheGestures) {
    TempSettings files;
    auto w = Shown(files);
    RecordingOverlay overlay;
    w->AddOverlay(&overlay);
    Feed(*w, 11);
    const QRect area = w->PictureArea();
    const QPoint at(area.left() + 200, area.top() + 4);
    const auto pick = w->PickAt(at);
    ASSERT_TRUE(pick.has_value());
    overlay.markSerial = pick->serial;
    overlay.markIndex = pick->lineIndex + 0.5;
    QImage painted = w->grab().toImage();
    EXPECT_GT(overlay.paints, 0);
    ASSERT_TRUE(overlay.mark.has_value());
    EXPECT_EQ(painted.pixel(at), qRgb(255, 0, 0));
    // Ten lines later the mark has moved down with its line.
    Feed(*w, 10, 12);
    painted = w->grab().toImage();
    EXPECT_EQ(painted.pixel(at + QPoint(0, 10)), qRgb(255, 0, 0));
    EXPECT_NE(painted.pixel(at), qRgb(255, 0, 0));

    // Double-click, a key over the picture, a drag with the right button and with Shift.
    const QPoint start = area.topLeft() + QPoint(100, 30), end = area.topLeft() + QPoint(160, 50);
    QTest::mouseDClick(w.get(), Qt::LeftButton, {}, start);
    QTest::mouseMove(w.get(), start);
    QTest::keyClick(w.get(), Qt::Key_M);
    QTest::mousePress(w.get(), Qt::RightButton, {}, start);
    QTest::mouseMove(w.get(), end);
    QTest::mouseRelease(w.get(), Qt::RightButton, {}, end);
    const QPoint windowAt = w->pos();
    QTest::mousePress(w.get(), Qt::LeftButton, Qt::ShiftModifier, start);
    QTest::mouseMove(w.get(), end);
    QTest::mouseRelease(w.get(), Qt::LeftButton, Qt::ShiftModifier, end);
    ProcessEventsFor(50);
    EXPECT_EQ(w->pos(), windowAt) << "a measuring drag does not move the window";

    std::vector<WaterfallGesture::Kind> kinds;
    for (const auto& g : overlay.gestures)
        if (g.kind != WaterfallGesture::DragMove || kinds.empty() ||
            kinds.back() != WaterfallGesture::DragMove)
            kinds.push_back(g.kind);
    const std::vector<WaterfallGesture::Kind> expected{
        WaterfallGesture::DoubleClick, WaterfallGesture::Key,      WaterfallGesture::DragMove,
        WaterfallGesture::DragEnd,     WaterfallGesture::DragMove, WaterfallGesture::DragEnd};
    EXPECT_EQ(kinds, expected);
    ASSERT_FALSE(overlay.gestures.empty());
    EXPECT_EQ(overlay.gestures[0].at, QPointF(start));
    for (const auto& g : overlay.gestures) {
        if (g.kind == WaterfallGesture::Key) {
            EXPECT_EQ(g.key, Qt::Key_M);
            EXPECT_EQ(g.at, QPointF(start));
        }
        if (g.kind == WaterfallGesture::DragEnd) {
            EXPECT_EQ(g.from, QPointF(start));
            EXPECT_EQ(g.at, QPointF(end));
        }
    }

    // Removed, it is neither painted nor asked.
    w->RemoveOverlay(&overlay);
    const int paints = overlay.paints;
    const std::size_t gestures = overlay.gestures.size();
    w->grab();
    QTest::mouseDClick(w.get(), Qt::LeftButton, {}, start);
    EXPECT_EQ(overlay.paints, paints);
    EXPECT_EQ(overlay.gestures.size(), gestures);
}

TEST(WaterfallPointing, ALineWithoutFactsSplitsAtItsMiddleAndNothingLiesPastItsEnd) {
    TempSettings files;
    auto w = Shown(files);
    for (int i = 0; i < 3; ++i) {
        const Line line(100, 50);
        w->Update(line.data(), 100); // no facts at all
    }
    const QRect area = w->PictureArea();
    const auto right = w->PickAt(QPoint(area.right(), area.top()));
    ASSERT_TRUE(right.has_value());
    EXPECT_EQ(right->sample.side, geo::Side::Starboard);
    EXPECT_EQ(right->sample.fromNadir, 49u);
    EXPECT_EQ(right->slantRange, 0.0) << "no range known";
    EXPECT_FALSE(right->position.has_value());
    EXPECT_EQ(w->PickAt(QPoint(area.left(), area.top()))->sample.fromNadir, 49u);
    EXPECT_FALSE(w->PickOf(right->serial, 100).has_value());
    EXPECT_TRUE(w->PickOf(right->serial, 99).has_value());
}

TEST(WaterfallPointing, TheMenuAndCtrlWheelZoomAndScrollbackOffGoesBackToTheNewest) {
    TempSettings files;
    auto w = Shown(files);
    Feed(*w, 301);
    const QRect area = w->PictureArea();
    const QPoint at(area.center().x(), area.top() + 30);
    QTest::mouseMove(w.get(), at);
    ASSERT_TRUE(WaitFor([&] { return !w->ReadoutText().isEmpty(); }));
    const struct {
        int id, zoom;
    } items[] = {{CWaterfallWindow::ID_VIEW_ZOOM_4, 4},
                 {CWaterfallWindow::ID_VIEW_ZOOM_2, 2},
                 {CWaterfallWindow::ID_VIEW_ZOOM_1, 1}};
    for (const auto& item : items) {
        w->GetMenu()->FindItem(item.id)->trigger();
        EXPECT_EQ(w->Zoom(), item.zoom);
    }
    // Ctrl + wheel away from the operator zooms in, towards zooms out, at most 4x.
    const auto wheel = [&](int delta) {
        QWheelEvent e(QPointF(at), QPointF(w->mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w.get(), &e);
    };
    const std::uint64_t under = w->PickAt(at)->serial;
    wheel(120);
    EXPECT_EQ(w->Zoom(), 2);
    wheel(120);
    wheel(120);
    EXPECT_EQ(w->Zoom(), 4);
    EXPECT_EQ(w->PickAt(at)->serial, under);
    wheel(-120);
    EXPECT_EQ(w->Zoom(), 2);
    wheel(-120);
    wheel(-120);
    EXPECT_EQ(w->Zoom(), 1);

    w->ScrollBackTo(100);
    EXPECT_FALSE(w->IsLive());
    w->GetMenu()->FindItem(CWaterfallWindow::ID_VIEW_SCROLLBACK)->trigger();
    EXPECT_FALSE(w->IsScrollbackOn());
    EXPECT_FALSE(w->ScrollBar()->isVisible());
    EXPECT_TRUE(w->IsLive());
    EXPECT_EQ(w->PickAt(QPoint(at.x(), area.top()))->serial, 301u);
}

TEST(WaterfallPointing, AHeldPictureIsDrawnAgainWhenTheStripGoesAndAnOverlayShowsAtOnce) {
    TempSettings files;
    auto w = Shown(files);
    Feed(*w, 601);
    w->SetPaused(true);
    const int bottom = w->PictureArea().bottom();
    w->SetReadoutShown(false);
    ASSERT_GT(w->PictureArea().bottom(), bottom);
    // Where the strip was, the held picture now shows its lines.
    const QPoint low(w->PictureArea().center().x(), w->PictureArea().bottom());
    const auto pick = w->PickAt(low);
    ASSERT_TRUE(pick.has_value());
    EXPECT_EQ(PaintedAt(*w, low), ShadeOf(pick->serial));
    // Across the whole line, its first column too.
    for (int x : {w->PictureArea().left(), w->PictureArea().right()}) {
        const QPoint at(x, low.y());
        EXPECT_EQ(PaintedAt(*w, at), ShadeOf(w->PickAt(at)->serial)) << "column " << x;
    }

    // Nothing else left to paint, then an overlay comes: it is painted without being asked.
    ProcessEventsFor(100);
    RecordingOverlay overlay;
    w->AddOverlay(&overlay);
    EXPECT_TRUE(WaitFor([&] { return overlay.paints > 0; }, 1000));
    w->RemoveOverlay(&overlay);
}

TEST(WaterfallPointing, AHeldProfilerPictureHasItsNewestColumnAtTheRightEdge) {
    TempSettings files;
    auto w = Shown(files, true);
    Feed(*w, 40, 1, true, 300);
    w->SetPaused(true);
    ASSERT_FALSE(w->IsLive());
    const QRect area = w->PictureArea();
    const std::uint64_t newest = w->PickAt(QPoint(area.right(), area.center().y()))->serial;
    EXPECT_EQ(PaintedAt(*w, QPoint(area.right(), area.center().y())), ShadeOf(newest));
    EXPECT_EQ(PaintedAt(*w, QPoint(area.right() - 1, area.center().y())), ShadeOf(newest - 1));
    EXPECT_EQ(PaintedAt(*w, QPoint(area.right() - 30, area.center().y())), ShadeOf(newest - 30));
    EXPECT_EQ(PaintedAt(*w, QPoint(area.right() - static_cast<int>(newest), area.center().y())),
              qRgb(0, 0, 0))
        << "before the first line";
}

TEST(WaterfallPointing, TheStripShowsItsTextAndChangesItWithTheMouse) {
    TempSettings files;
    auto w = Shown(files);
    Feed(*w, 21);
    const QRect strip = w->ReadoutRect();
    const auto greenPixels = [&] {
        const QImage painted = w->grab().toImage();
        int green = 0;
        for (int y = strip.top(); y <= strip.bottom(); ++y)
            for (int x = strip.left(); x <= strip.right(); ++x)
                green += qGreen(painted.pixel(x, y)) > 120 && qRed(painted.pixel(x, y)) < 60 ? 1 : 0;
        return green;
    };
    EXPECT_EQ(greenPixels(), 0) << "nothing under the mouse yet";
    const QRect area = w->PictureArea();
    w->PointAt(QPointF(area.left() + 3, area.top() + 3));
    const int first = greenPixels();
    EXPECT_GT(first, 50);
    w->PointAt(QPointF(area.right() - 3, area.top() + 3));
    EXPECT_NE(greenPixels(), first) << "another text";
}

TEST(WaterfallPointing, TheViewChoicesAreKeptInTheNewerWindowsSettingsFile) {
    TempSettings files;
    CExtraSettings extras(files.Folder());
    {
        auto hf = Shown(files);
        hf->LoadViewOptions(extras); // nothing stored: the defaults
        EXPECT_TRUE(hf->IsReadoutShown());
        EXPECT_FALSE(hf->IsRangeScaleShown());
        EXPECT_TRUE(hf->IsScrollbackOn());
        hf->SetReadoutShown(false);
        hf->SetRangeScaleShown(true);
        hf->SetScrollbackOn(false);
        hf->StoreViewOptions(extras);
        auto sbp = Shown(files, true);
        sbp->LoadViewOptions(extras);
        EXPECT_FALSE(sbp->IsReadoutShown()) << "the profiler's own default";
        sbp->SetRangeScaleShown(true);
        sbp->StoreViewOptions(extras);
    }
    ASSERT_TRUE(extras.Save());
    CExtraSettings again(files.Folder());
    ASSERT_TRUE(again.Load());
    EXPECT_FALSE(again.Flag("waterfall.hf.readout", true));
    auto hf = Shown(files);
    hf->LoadViewOptions(again);
    EXPECT_FALSE(hf->IsReadoutShown());
    EXPECT_TRUE(hf->IsRangeScaleShown());
    EXPECT_FALSE(hf->IsScrollbackOn());
    EXPECT_FALSE(hf->GetMenu()->IsMenuItemChecked(CWaterfallWindow::ID_VIEW_SCROLLBACK));
    auto sbp = Shown(files, true);
    sbp->LoadViewOptions(again);
    EXPECT_TRUE(sbp->IsRangeScaleShown());
    EXPECT_TRUE(sbp->IsScrollbackOn());
}

TEST(WaterfallPointing, TheLaybackPutsSamplesBehindTheVehicle) {
    TempSettings files;
    auto w = Shown(files);
    Feed(*w, 10);
    const QRect area = w->PictureArea();
    const QPoint at(area.right(), area.top() + 1); // starboard's far range
    const auto plain = w->PickAt(at);
    ASSERT_TRUE(plain.has_value() && plain->position.has_value());

    CExtraSettings extras(files.Folder());
    EXPECT_DOUBLE_EQ(LaybackOf(extras), 0.0); // not set: the sonar is on the vehicle
    ASSERT_TRUE(extras.SetNumber(kLaybackKey, 30.0));
    EXPECT_DOUBLE_EQ(LaybackOf(extras), 30.0);
    ASSERT_TRUE(extras.SetNumber(kLaybackKey, -5.0));
    EXPECT_DOUBLE_EQ(LaybackOf(extras), 0.0) << "a layback ahead of the vehicle is not one";

    w->SetLayback(30.0);
    const auto laid = w->PickAt(at);
    ASSERT_TRUE(laid.has_value() && laid->position.has_value());
    EXPECT_DOUBLE_EQ(laid->groundRange, plain->groundRange);
    // 30 m astern (heading 30: toward 210), then abeam to starboard.
    const geo::GeodesicLine fromPlain = geo::Inverse(*plain->position, *laid->position);
    EXPECT_NEAR(fromPlain.distance, 30.0, 0.01);
    EXPECT_NEAR(fromPlain.azimuth, 210.0, 0.05);
    EXPECT_NEAR(geo::Distance({59.5, 10.25}, *laid->position), std::hypot(30.0, plain->groundRange), 0.01);
}
