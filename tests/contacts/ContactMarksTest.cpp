#include "contacts/ContactMarks.h"
#include "contacts/ContactStore.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <cmath>
#include <deque>
#include <gtest/gtest.h>

namespace {

// A waterfall as the overlay sees it, worked out here from the line geometry alone: one pixel row
// per line, the newest at the top; the line's samples spread evenly across the picture's width.
class FakeView : public IWaterfallView {
public:
    static constexpr int kWidth = 1000;
    static constexpr int kHeight = 200;
    static constexpr std::uint32_t kSamplesPerSide = 500;
    static constexpr double kRange = 50.0; // 0.1 m a sample

    explicit FakeView(int channel = 0) : channel_(channel) {}

    // A line at time t; with navigation unless told otherwise.
    void AddLine(double t, bool withNav = true, double altitude = 10.0) {
        geo::LineFacts facts;
        facts.time = t;
        facts.range = kRange;
        facts.samplesPerSide = kSamplesPerSide;
        if (withNav)
            facts.nav = geo::NavFix{t, 59.9, 10.7 + (t - 1000) * 1e-5, 90.0, altitude, 30.0};
        lines_.push_back({++serial_, facts});
        if (lines_.size() > 400)
            lines_.pop_front(); // the window keeps only so many
    }
    std::uint64_t NewestSerial() const { return serial_; }
    // Scrolled back: the top row shows the line this many behind the newest.
    void SetBehind(std::size_t lines) { behind_ = lines; }

    int SonarChannel() const override { return channel_; }
    QRect PictureRect() const override { return QRect(0, 0, kWidth, kHeight); }
    std::optional<WaterfallPick> PickAt(const QPointF& p) const override {
        const int row = int(std::floor(p.y()));
        if (p.x() < 0 || p.x() >= kWidth || row < 0 || row >= kHeight ||
            std::size_t(row) + behind_ >= lines_.size())
            return std::nullopt;
        const auto& line = lines_[lines_.size() - 1 - behind_ - std::size_t(row)];
        return PickOf(line.serial, std::uint32_t(p.x() * 2 * kSamplesPerSide / kWidth));
    }
    std::optional<WaterfallPick> PickOf(std::uint64_t serial, std::uint32_t index) const override {
        ++picks;
        for (const auto& line : lines_) {
            if (line.serial != serial)
                continue;
            WaterfallPick pick;
            pick.serial = serial;
            pick.facts = line.facts;
            pick.lineIndex = index;
            pick.lineLength = 2 * kSamplesPerSide;
            pick.sample = *geo::SampleOfLineIndex(kSamplesPerSide, index);
            pick.slantRange = geo::SlantRangeOfSample(line.facts, pick.sample.fromNadir);
            pick.groundRange =
                geo::GroundRange(pick.slantRange, line.facts.nav ? line.facts.nav->altitude : NAN);
            pick.position = geo::SamplePosition(line.facts, pick.sample.side, pick.sample.fromNadir);
            return pick;
        }
        return std::nullopt;
    }
    std::optional<QPointF> PointOf(std::uint64_t serial, double index) const override {
        for (std::size_t k = 0; k + behind_ < lines_.size() && int(k) < kHeight; ++k)
            if (lines_[lines_.size() - 1 - behind_ - k].serial == serial)
                return QPointF(index * kWidth / (2.0 * kSamplesPerSide), k + 0.5);
        return std::nullopt;
    }
    QImage Chip(std::uint64_t, std::uint32_t, int size) const override {
        QImage chip(size, size, QImage::Format_RGB32);
        chip.fill(qRgb(90, 60, 30));
        return chip;
    }
    void RequestRepaint() override { ++repaints; }

    // The x of sample k from nadir on a side.
    static double XOf(geo::Side side, std::uint32_t fromNadir) {
        return (geo::LineIndexOfSample(kSamplesPerSide, side, fromNadir) + 0.5) * kWidth /
               (2.0 * kSamplesPerSide);
    }

    mutable int picks = 0;
    int repaints = 0;

private:
    struct Line {
        std::uint64_t serial;
        geo::LineFacts facts;
    };
    int channel_;
    std::deque<Line> lines_;
    std::uint64_t serial_ = 0;
    std::size_t behind_ = 0;
};

class ContactMarksTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        store_ = std::make_unique<CContactStore>(list_, dir_.path().toStdString() + "/");
        marks_ = std::make_unique<CContactMarks>(list_, *store_, [] { return std::string("line7.xtf"); });
        for (int i = 0; i < 150; ++i)
            view_.AddLine(1000.0 + i * 0.1);
    }
    static WaterfallGesture Gesture(WaterfallGesture::Kind kind, QPointF at, QPointF from = {}, int key = 0) {
        WaterfallGesture g;
        g.kind = kind;
        g.at = at;
        g.from = from;
        g.key = key;
        return g;
    }
    QImage Painted(FakeView& view) {
        QImage image(FakeView::kWidth, FakeView::kHeight, QImage::Format_RGB32);
        image.fill(Qt::black);
        // As the window does: the marks into the picture, then the painter over it.
        marks_->StampPicture(image, image.rect(), view);
        QPainter painter(&image);
        marks_->PaintOverlay(painter, view);
        return image;
    }
    static bool AnyColourNear(const QImage& image, QPointF at, int radius, QRgb colour) {
        for (int y = int(at.y()) - radius; y <= int(at.y()) + radius; ++y)
            for (int x = int(at.x()) - radius; x <= int(at.x()) + radius; ++x)
                if (image.rect().contains(x, y) && image.pixel(x, y) == colour)
                    return true;
        return false;
    }

    QTemporaryDir dir_;
    CContactList list_;
    std::unique_ptr<CContactStore> store_;
    std::unique_ptr<CContactMarks> marks_;
    FakeView view_;
};

const QRgb kYellow = qRgb(255, 230, 0);

TEST_F(ContactMarksTest, ADoubleClickOrMMarksAContactWithTheSampleItsPlaceAndAChip) {
    // Row 20 is the line 20 lines behind the newest; starboard sample 199 from nadir.
    const QPointF at(FakeView::XOf(geo::Side::Starboard, 199), 20.5);
    ASSERT_TRUE(marks_->OnGesture(Gesture(WaterfallGesture::DoubleClick, at), view_));
    ASSERT_EQ(list_.Count(), 1);
    const Contact& c = list_.At(0);
    EXPECT_EQ(c.kind, ContactKind::Contact);
    EXPECT_NEAR(c.time, 1000.0 + 129 * 0.1, 1e-9);
    EXPECT_EQ(c.side, geo::Side::Starboard);
    EXPECT_NEAR(c.slantRange, 19.95, 1e-9);                           // (199 + 0.5) x 0.1 m
    EXPECT_NEAR(c.groundRange, std::sqrt(19.95 * 19.95 - 100), 1e-9); // altitude 10 m
    ASSERT_TRUE(c.position.has_value());
    EXPECT_EQ(c.source, ContactSource::HighFrequency);
    EXPECT_EQ(c.lineSerial, view_.NewestSerial() - 20);
    EXPECT_EQ(c.recording, "line7.xtf");
    EXPECT_EQ(c.chip, "contact-0001.png");
    EXPECT_FALSE(store_->LoadChip(c).isNull());

    // The key M marks too; other keys and the profiler's window do not.
    EXPECT_TRUE(marks_->OnGesture(Gesture(WaterfallGesture::Key, at, {}, Qt::Key_M), view_));
    EXPECT_FALSE(marks_->OnGesture(Gesture(WaterfallGesture::Key, at, {}, Qt::Key_N), view_));
    FakeView profiler(2);
    profiler.AddLine(1000);
    EXPECT_FALSE(marks_->OnGesture(Gesture(WaterfallGesture::DoubleClick, QPointF(10, 0.5)), profiler));
    EXPECT_EQ(marks_->MarkAt(profiler, QPointF(10, 0.5)), 0);
    const QPointF noLine(10, 180.5);
    EXPECT_FALSE(marks_->OnGesture(Gesture(WaterfallGesture::DoubleClick, noLine), view_));
    EXPECT_FALSE(marks_->OnGesture(Gesture(WaterfallGesture::Key, noLine, {}, Qt::Key_M), view_));
    EXPECT_EQ(list_.Count(), 2);
}

TEST_F(ContactMarksTest, AMarkIsDrawnWhereItsSampleIsAndScrollsWithTheSeabedUntilItsLineIsGone) {
    const QPointF at(FakeView::XOf(geo::Side::Port, 300), 5.5);
    const int number = marks_->MarkAt(view_, at);
    ASSERT_GT(number, 0);
    ASSERT_TRUE(AnyColourNear(Painted(view_), at, 8, kYellow));
    for (int i = 0; i < 60; ++i)
        view_.AddLine(1015.0 + i * 0.1);
    const auto moved = marks_->MarkPoint(*list_.Find(number), view_);
    ASSERT_TRUE(moved.has_value());
    EXPECT_DOUBLE_EQ(moved->y(), 65.5);
    EXPECT_DOUBLE_EQ(moved->x(), at.x());
    const QImage after = Painted(view_);
    EXPECT_TRUE(AnyColourNear(after, *moved, 8, kYellow));
    EXPECT_FALSE(AnyColourNear(after, at, 3, kYellow));
    for (int i = 0; i < 200; ++i)
        view_.AddLine(1021.0 + i * 0.1);
    EXPECT_FALSE(marks_->MarkPoint(*list_.Find(number), view_).has_value());
    // A mark on the other side scan's waterfall is not drawn here.
    FakeView lowFrequency(1);
    lowFrequency.AddLine(list_.Find(number)->time);
    EXPECT_FALSE(marks_->MarkPoint(*list_.Find(number), lowFrequency).has_value());
}

TEST_F(ContactMarksTest, AMarksPixelsGoIntoThePictureAsDrawnTheSeabedShowingWhereItIsClear) {
    const QRgb seabed = qRgb(90, 60, 30);
    const auto stamped = [&](const QRect& clip) {
        QImage image(FakeView::kWidth, FakeView::kHeight, QImage::Format_RGB32);
        image.fill(seabed);
        marks_->StampPicture(image, clip, view_);
        return image;
    };
    const QPointF at(FakeView::XOf(geo::Side::Starboard, 100), 40.5);
    const int number = marks_->MarkAt(view_, at);
    ASSERT_GT(number, 0);
    const int x = int(at.x()), y = int(at.y());
    QImage image = stamped(QRect(0, 0, FakeView::kWidth, FakeView::kHeight));
    // The circle about the sample, the seabed within it; its number to the right on black.
    EXPECT_EQ(image.pixel(x, y), seabed);
    EXPECT_TRUE(AnyColourNear(image, at, 6, kYellow));
    bool black = false, seabedLeft = false;
    for (int dx = 8; dx < 30; ++dx)
        black = black || image.pixel(x + dx, y) == qRgb(0, 0, 0);
    EXPECT_TRUE(black);
    for (int dy = -6; dy <= 6; ++dy)
        seabedLeft = seabedLeft || image.pixel(x - 7, y + dy) != seabed;
    EXPECT_FALSE(seabedLeft) << "nothing left of the circle";
    // Nothing outside the clip, however near the mark: a clip ending at the sample keeps all
    // of the mark right of it out, and the part left of it in.
    image = stamped(QRect(0, 0, x + 1, FakeView::kHeight));
    for (int dy = -7; dy <= 7; ++dy)
        for (int dx = 1; dx < 40; ++dx)
            ASSERT_EQ(image.pixel(x + dx, y + dy), seabed) << dx << ", " << dy;
    EXPECT_TRUE(AnyColourNear(image, at, 6, kYellow));
    // A picture of another pixel format is left alone.
    QImage other(FakeView::kWidth, FakeView::kHeight, QImage::Format_RGB888);
    other.fill(seabed);
    marks_->StampPicture(other, other.rect(), view_);
    EXPECT_FALSE(AnyColourNear(other.convertToFormat(QImage::Format_RGB32), at, 8, kYellow));
}

TEST_F(ContactMarksTest, TheMarksDrawnFollowTheListAsItChanges) {
    // Drawn once, then changed in every way the list changes, each drawn again at once.
    const QPointF first(FakeView::XOf(geo::Side::Port, 200), 30.5);
    const int one = marks_->MarkAt(view_, first);
    EXPECT_TRUE(AnyColourNear(Painted(view_), first, 8, kYellow));
    const auto changes = marks_->StampChanges();
    // An entry of an earlier run, of a time these lines have, added at the list's end.
    Contact earlier;
    earlier.kind = ContactKind::Contact;
    earlier.source = ContactSource::HighFrequency;
    earlier.time = 1000.0 + double(view_.NewestSerial() - 80 - 1) * 0.1; // the line at row 80
    earlier.sample = 700;
    const int two = list_.Add(earlier);
    EXPECT_GT(marks_->StampChanges(), changes);
    const QPointF second((700 + 0.5) * FakeView::kWidth / 1000.0, 80.5);
    QImage image = Painted(view_);
    EXPECT_TRUE(AnyColourNear(image, second, 8, kYellow));
    EXPECT_TRUE(AnyColourNear(image, first, 8, kYellow));
    // Proposed: cyan; back to a contact: yellow.
    const QRgb cyan = qRgb(0, 230, 255);
    Contact proposed = earlier;
    proposed.time += 0.1 * 20;
    const int three = list_.AddProposed(proposed);
    const QPointF third = second - QPointF(0, 20);
    EXPECT_TRUE(AnyColourNear(Painted(view_), third, 8, cyan));
    list_.Accept(three);
    image = Painted(view_);
    EXPECT_TRUE(AnyColourNear(image, third, 8, kYellow));
    EXPECT_FALSE(AnyColourNear(image, third, 8, cyan));
    // Removed: gone; a height measured: its label grows.
    list_.Remove(two);
    image = Painted(view_);
    EXPECT_FALSE(AnyColourNear(image, second, 8, kYellow));
    EXPECT_TRUE(AnyColourNear(image, first, 8, kYellow));
    // The rightmost drawn pixel of the mark's label.
    const auto labelEnd = [&](const QImage& picture) {
        int end = 0;
        for (int y = int(first.y()) - 6; y <= int(first.y()) + 6; ++y)
            for (int x = int(first.x()); x < int(first.x()) + 200; ++x)
                if (picture.pixel(x, y) == kYellow)
                    end = std::max(end, x);
        return end;
    };
    const int plain = labelEnd(image);
    list_.SetHeight(one, 1.25);
    const int withHeight = labelEnd(Painted(view_));
    EXPECT_GT(withHeight, plain + 20);
    list_.SetDistance(one, 3.5);
    EXPECT_GT(labelEnd(Painted(view_)), withHeight + 20);
    // The whole list read back anew.
    list_.Reset({});
    EXPECT_FALSE(AnyColourNear(Painted(view_), first, 8, kYellow));
}

TEST_F(ContactMarksTest, MarksComeInWithTheirLinesAndGoWhenTheViewGoesBackPastThem) {
    // Entries of an earlier run whose lines come later: drawn as their lines come in.
    Contact ahead;
    ahead.kind = ContactKind::Contact;
    ahead.source = ContactSource::HighFrequency;
    ahead.time = 1000.0 + 160 * 0.1;
    ahead.sample = 300;
    list_.Add(ahead);
    const QPointF top((300 + 0.5) * FakeView::kWidth / 1000.0, 0.5);
    EXPECT_FALSE(AnyColourNear(Painted(view_), top + QPointF(0, 9), 8, kYellow));
    for (int i = 150; i <= 170; ++i)
        view_.AddLine(1000.0 + i * 0.1);
    EXPECT_TRUE(AnyColourNear(Painted(view_), top + QPointF(0, 10), 7, kYellow));
    // The view back by 60 lines: the mark is past its top; forward again, it is back.
    view_.SetBehind(60);
    EXPECT_FALSE(AnyColourNear(Painted(view_), top + QPointF(0, 10), 7, kYellow));
    const QPointF older(FakeView::XOf(geo::Side::Starboard, 50), 100.5);
    const int marked = marks_->MarkAt(view_, older);
    view_.SetBehind(0);
    QImage image = Painted(view_);
    EXPECT_TRUE(AnyColourNear(image, top + QPointF(0, 10), 7, kYellow));
    EXPECT_TRUE(AnyColourNear(image, older + QPointF(0, 60), 7, kYellow));
    view_.SetBehind(30);
    image = Painted(view_);
    EXPECT_TRUE(AnyColourNear(image, older + QPointF(0, 30), 7, kYellow));
    EXPECT_FALSE(AnyColourNear(image, top + QPointF(0, 10), 7, kYellow));
    EXPECT_GT(marked, 0);
}

TEST_F(ContactMarksTest, ContactsOfAnEarlierRunOrARecordingPlayedAgainAreFoundByTheirTime) {
    Contact earlier;
    earlier.kind = ContactKind::Contact;
    earlier.source = ContactSource::HighFrequency;
    earlier.time = 1000.0 + 77 * 0.1; // serial 78 in this view, but the file says otherwise
    earlier.lineSerial = 5;
    earlier.sample = 123;
    list_.Add(earlier);
    Contact elsewhere = earlier; // a time no line here has
    elsewhere.time = 1000.0 + 77 * 0.1 + 0.003;
    list_.Add(elsewhere);
    const auto at = marks_->MarkPoint(list_.At(0), view_);
    ASSERT_TRUE(at.has_value());
    EXPECT_DOUBLE_EQ(at->y(), double(view_.NewestSerial() - 78) + 0.5);
    EXPECT_DOUBLE_EQ(at->x(), (123 + 0.5) * FakeView::kWidth / 1000.0);
    EXPECT_FALSE(marks_->MarkPoint(list_.At(1), view_).has_value());

    // Once found, painting asks the window for no line again, however often it paints; nor for
    // the entry that is not there.
    Painted(view_);
    const int before = view_.picks;
    for (int i = 0; i < 10; ++i)
        Painted(view_);
    EXPECT_LE(view_.picks - before, 10 * 20); // the two picks that find the visible lines, per paint
    // Nor, as newer lines come, for the entry not found among lines that were all later than it
    // (the picture full, so that its foot moves a line at a time).
    for (int i = 150; i < 210; ++i)
        view_.AddLine(1000.0 + i * 0.1);
    EXPECT_FALSE(marks_->MarkPoint(list_.At(1), view_).has_value());
    for (int i = 210; i < 220; ++i) {
        view_.AddLine(1000.0 + i * 0.1);
        const int picks = view_.picks;
        EXPECT_FALSE(marks_->MarkPoint(list_.At(1), view_).has_value());
        EXPECT_LE(view_.picks - picks, 3) << "line " << i; // the visible lines' ends, no search
    }
}

TEST_F(ContactMarksTest, WithoutNavigationAContactKeepsItsTimeAndRangesButNoPosition) {
    FakeView blind;
    for (int i = 0; i < 10; ++i)
        blind.AddLine(2000 + i, false);
    const int number = marks_->MarkAt(blind, QPointF(FakeView::XOf(geo::Side::Port, 99), 2.5));
    const Contact& c = *list_.Find(number);
    EXPECT_FALSE(c.position.has_value());
    EXPECT_NEAR(c.slantRange, 9.95, 1e-9);
    EXPECT_TRUE(std::isnan(c.groundRange));
    EXPECT_DOUBLE_EQ(c.time, 2007.0);
}

TEST_F(ContactMarksTest, ADragFromAContactToItsShadowsEndGivesItsHeightAndAnyOtherDragADistance) {
    struct Case {
        const char* what;
        geo::Side startSide;
        std::uint32_t start; // sample from nadir where the drag starts
        int startRow;
        geo::Side endSide;
        std::uint32_t end;
        int endRow;
        bool onContact; // the drag starts on the contact's mark
        CContactMarks::Measurement::Kind kind;
        double metres;
    };
    // Slant ranges are (k + 0.5) x 0.1 m, the altitude 10 m; the distance along one line abeam is
    // the difference of the ground ranges.
    const auto slant = [](double k) { return (k + 0.5) * 0.1; };
    const auto ground = [&](double k) { return std::sqrt(slant(k) * slant(k) - 100.0); };
    const Case cases[] = {
        {"height", geo::Side::Starboard, 299, 40, geo::Side::Starboard, 399, 40, true,
         CContactMarks::Measurement::Height, 10.0 * (slant(399) - slant(299)) / slant(399)},
        {"height, port", geo::Side::Port, 250, 40, geo::Side::Port, 450, 41, true,
         CContactMarks::Measurement::Height, 10.0 * (slant(450) - slant(250)) / slant(250 + 200)},
        {"towards nadir is a distance", geo::Side::Starboard, 299, 40, geo::Side::Starboard, 199, 40, true,
         CContactMarks::Measurement::Distance, ground(302) - ground(199)},
        {"distance on open seabed", geo::Side::Starboard, 150, 60, geo::Side::Starboard, 450, 60, false,
         CContactMarks::Measurement::Distance, ground(450) - ground(150)},
        {"across nadir", geo::Side::Port, 200, 60, geo::Side::Starboard, 200, 60, false,
         CContactMarks::Measurement::Distance, 2 * ground(200)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        list_.Reset({});
        const QPointF from(FakeView::XOf(c.startSide, c.start), c.startRow + 0.5);
        const QPointF to(FakeView::XOf(c.endSide, c.end), c.endRow + 0.5);
        int contact = 0;
        if (c.onContact)
            contact = marks_->MarkAt(view_, from);
        // Grabbed a few pixels off the mark: the contact's own range counts, not the press point's.
        const QPointF press = c.onContact ? from + QPointF(3, 1) : from;
        const CContactMarks::Measurement m = marks_->Measure(view_, press, to);
        EXPECT_EQ(m.kind, c.kind);
        EXPECT_NEAR(m.metres, c.metres, c.kind == CContactMarks::Measurement::Height ? 1e-9 : 0.01);
        EXPECT_EQ(m.contact, contact);
        // Let go: the figure is on the contact, or shown loose, and the window paints it.
        marks_->OnGesture(Gesture(WaterfallGesture::DragMove, to, press), view_);
        const int repaints = view_.repaints;
        EXPECT_TRUE(marks_->OnGesture(Gesture(WaterfallGesture::DragEnd, to, press), view_));
        EXPECT_GT(view_.repaints, repaints);
        if (contact != 0) {
            const Contact& measured = *list_.Find(contact);
            const double kept =
                c.kind == CContactMarks::Measurement::Height ? measured.height : measured.distance;
            EXPECT_NEAR(kept, c.metres, 0.01);
            EXPECT_NE(CContactMarks::LabelOf(measured).indexOf(QString::number(c.metres, 'f', 2)), -1);
        } else {
            EXPECT_EQ(marks_->LooseMeasurement().kind, c.kind);
        }
    }
    // While the drag is under way its line and figure are drawn, the figure beside its end.
    list_.Reset({});
    const QPointF dragFrom(FakeView::XOf(geo::Side::Starboard, 150), 80.5);
    const QPointF dragTo(FakeView::XOf(geo::Side::Starboard, 450), 80.5);
    marks_->OnGesture(Gesture(WaterfallGesture::DragMove, dragTo, dragFrom), view_);
    const QImage dragging = Painted(view_);
    const QRgb green = qRgb(80, 255, 80);
    EXPECT_EQ(dragging.pixel(int((dragFrom.x() + dragTo.x()) / 2), 80), green);
    bool figure = false;
    for (int y = int(dragTo.y()) - 20; y < int(dragTo.y()) - 2; ++y)
        for (int x = int(dragTo.x()) + 6; x < int(dragTo.x()) + 70 && x < FakeView::kWidth; ++x)
            figure = figure || dragging.pixel(x, y) == green;
    EXPECT_TRUE(figure);
    marks_->OnGesture(Gesture(WaterfallGesture::DragEnd, dragTo, dragFrom), view_);
    // A distance that ends on a contact belongs to it.
    list_.Reset({});
    const QPointF target(FakeView::XOf(geo::Side::Starboard, 400), 30.5);
    const int number = marks_->MarkAt(view_, target);
    const QPointF open(FakeView::XOf(geo::Side::Starboard, 100), 30.5);
    EXPECT_EQ(marks_->Measure(view_, open, target).contact, number);
}

TEST_F(ContactMarksTest, AMeasurementOfNoContactScrollsWithTheSeabedAndGoesWithIt) {
    const QRgb green = qRgb(80, 255, 80);
    const QPointF from(FakeView::XOf(geo::Side::Starboard, 100), 20.5);
    const QPointF to(FakeView::XOf(geo::Side::Starboard, 400), 50.5);
    marks_->OnGesture(Gesture(WaterfallGesture::DragMove, to, from), view_);
    ASSERT_TRUE(marks_->OnGesture(Gesture(WaterfallGesture::DragEnd, to, from), view_));
    ASSERT_EQ(marks_->LooseMeasurement().kind, CContactMarks::Measurement::Distance);
    const QPointF middle = (from + to) / 2;
    EXPECT_TRUE(AnyColourNear(Painted(view_), middle, 1, green));
    // Thirty lines on, the line from one end to the other is thirty rows lower.
    for (int i = 0; i < 30; ++i)
        view_.AddLine(1015.0 + i * 0.1);
    QImage image = Painted(view_);
    EXPECT_TRUE(AnyColourNear(image, middle + QPointF(0, 30), 1, green));
    EXPECT_FALSE(AnyColourNear(image, middle, 3, green));
    // Shown in its own window only.
    FakeView lowFrequency(1);
    for (int i = 0; i < 150; ++i)
        lowFrequency.AddLine(1000.0 + i * 0.1);
    EXPECT_FALSE(AnyColourNear(Painted(lowFrequency), middle, 30, green));
    // Its far end past the foot: no longer drawn, though still the last measurement.
    for (int i = 0; i < 120; ++i)
        view_.AddLine(1018.0 + i * 0.1);
    image = Painted(view_);
    for (int y = 0; y < FakeView::kHeight; ++y)
        ASSERT_NE(image.pixel(int(middle.x()), y), green) << y;
    EXPECT_EQ(marks_->LooseMeasurement().kind, CContactMarks::Measurement::Distance);
}

TEST_F(ContactMarksTest, EventsAreALineAcrossBothSideScanWaterfallsAtTheirTime) {
    Contact event;
    event.kind = ContactKind::Event;
    event.time = 1000.0 + 100 * 0.1;
    list_.Add(event);
    FakeView lowFrequency(1);
    for (int i = 0; i < 150; ++i)
        lowFrequency.AddLine(1000.0 + i * 0.1);
    for (FakeView* view : {&view_, &lowFrequency}) {
        const auto at = marks_->MarkPoint(list_.At(0), *view);
        ASSERT_TRUE(at.has_value());
        EXPECT_DOUBLE_EQ(at->y(), 49.5);
        const QImage image = Painted(*view);
        const QRgb orange = qRgb(255, 120, 40);
        EXPECT_TRUE(image.pixel(2, 49) == orange || image.pixel(3, 49) == orange ||
                    image.pixel(1, 49) == orange);
        EXPECT_TRUE(image.pixel(FakeView::kWidth - 3, 49) == orange ||
                    image.pixel(FakeView::kWidth - 2, 49) == orange ||
                    image.pixel(FakeView::kWidth - 4, 49) == orange);
    }
}

} // namespace
