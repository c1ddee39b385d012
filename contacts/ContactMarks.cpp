#include "contacts/ContactMarks.h"

#include "contacts/ContactStore.h"
#include "geo/Geodesy.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

const QColor kContactColour(255, 230, 0);
const QColor kProposedColour(0, 230, 255);
const QColor kEventColour(255, 120, 40);
const QColor kMeasureColour(80, 255, 80);

double Length(const QPointF& v) {
    return std::hypot(v.x(), v.y());
}

QString MetresText(double metres) {
    return QString::number(metres, 'f', metres < 100 ? 2 : 1) + QStringLiteral(" m");
}

} // namespace

CContactMarks::CContactMarks(CContactList& list, CContactStore& store, std::function<std::string()> recording)
    : list_(list), store_(store), recording_(std::move(recording)) {
    list_.AddListener([this](CContactList::Change change, int index) {
        ++changes_;
        if (change != CContactList::Change::Added)
            ++rewrites_;
        if (change == CContactList::Change::Added && !byTimeStale_) {
            // Mostly the newest of all, so it goes at the end.
            if (const double time = list_.At(index).time; !std::isnan(time))
                byTime_.insert(std::upper_bound(byTime_.begin(), byTime_.end(), std::make_pair(time, index)),
                               {time, index});
        } else if (change != CContactList::Change::Changed) {
            byTimeStale_ = true;
        }
        if (change == CContactList::Change::Reset) {
            windows_.clear();
            labels_.clear();
        } else if (change == CContactList::Change::Removing) {
            const int number = list_.At(index).number;
            labels_.erase(number);
            for (auto& [channel, marks] : windows_) {
                marks.found.erase(number);
                marks.notFound.erase(number);
            }
        }
    });
}

ContactSource CContactMarks::SourceOf(int channel) {
    return channel == 0   ? ContactSource::HighFrequency
           : channel == 1 ? ContactSource::LowFrequency
                          : ContactSource::None;
}

std::optional<CContactMarks::Visible> CContactMarks::VisibleLines(const IWaterfallView& view) const {
    // The newest line is at the picture's top, the oldest at its foot (or where the lines end).
    const QRect picture = view.PictureRect();
    if (picture.isEmpty())
        return std::nullopt;
    const double x = picture.center().x() + 0.5;
    const auto top = view.PickAt(QPointF(x, picture.top() + 0.5));
    if (!top)
        return std::nullopt;
    std::optional<WaterfallPick> bottom;
    for (double y = picture.bottom() + 0.5; y > picture.top() && !bottom; y -= 8)
        bottom = view.PickAt(QPointF(x, y));
    if (!bottom)
        bottom = top;
    return Visible{bottom->serial, top->serial, bottom->facts.time, top->facts.time};
}

std::optional<CContactMarks::Found> CContactMarks::LineOf(const Contact& entry, const IWaterfallView& view,
                                                          const Visible& visible) {
    WindowMarks& marks = windows_[view.SonarChannel()];
    if (const auto it = marks.found.find(entry.number); it != marks.found.end()) {
        if (it->second.serial >= visible.oldest && it->second.serial <= visible.newest)
            return it->second;
    }
    if (const auto it = marks.notFound.find(entry.number); it != marks.notFound.end()) {
        // Nothing in the lines searched, and the newer ones are all later than the entry.
        const NotFound& searched = it->second;
        if (visible.oldest >= searched.oldest &&
            (visible.newest <= searched.newest || searched.newestTime > entry.time))
            return std::nullopt;
    }
    const auto accept = [&](std::uint64_t serial) -> std::optional<Found> {
        const auto pick = view.PickOf(serial, 0);
        if (!pick || std::fabs(pick->facts.time - entry.time) > kTimeTolerance)
            return std::nullopt;
        const Found found{serial, pick->lineLength};
        marks.found[entry.number] = found;
        marks.notFound.erase(entry.number);
        return found;
    };
    if (entry.lineSerial && *entry.lineSerial >= visible.oldest && *entry.lineSerial <= visible.newest)
        if (auto found = accept(*entry.lineSerial))
            return found;
    // Played again, or read back from an earlier run: the line of the same time. Times rise
    // with the serials, so halve the visible serials.
    std::uint64_t low = visible.oldest, high = visible.newest;
    while (low < high) {
        const std::uint64_t mid = low + (high - low) / 2;
        const auto pick = view.PickOf(mid, 0);
        if (!pick)
            break;
        if (pick->facts.time < entry.time)
            low = mid + 1;
        else
            high = mid;
    }
    for (const std::uint64_t serial : {low, low > visible.oldest ? low - 1 : low})
        if (auto found = accept(serial))
            return found;
    marks.notFound[entry.number] = {visible.oldest, visible.newest, visible.newestTime};
    return std::nullopt;
}

std::optional<QPointF> CContactMarks::MarkPoint(const Contact& entry, const IWaterfallView& view) {
    const auto visible = VisibleLines(view);
    return visible ? MarkPointIn(entry, view, *visible) : std::nullopt;
}

std::optional<QPointF> CContactMarks::MarkPointIn(const Contact& entry, const IWaterfallView& view,
                                                  const Visible& visible) {
    const auto at = MarkSampleIn(entry, view, visible);
    return at ? view.PointOf(at->serial, at->index) : std::nullopt;
}

std::optional<CContactMarks::Placed>
CContactMarks::MarkSampleIn(const Contact& entry, const IWaterfallView& view, const Visible& visible) {
    const ContactSource source = SourceOf(view.SonarChannel());
    if (source == ContactSource::None || std::isnan(entry.time))
        return std::nullopt;
    const bool event = entry.kind == ContactKind::Event;
    if (!event && entry.source != source)
        return std::nullopt;
    if (entry.time < visible.oldestTime - kTimeTolerance || entry.time > visible.newestTime + kTimeTolerance)
        return std::nullopt;
    const auto line = LineOf(entry, view, visible);
    if (!line)
        return std::nullopt;
    const std::uint32_t index = event ? line->lineLength / 2 : entry.sample;
    if (index >= line->lineLength)
        return std::nullopt;
    return Placed{line->serial, index + 0.5, nullptr};
}

QString CContactMarks::LabelOf(const Contact& entry) {
    QString text = QString::number(entry.number);
    if (entry.kind == ContactKind::Event)
        text.prepend(QLatin1Char('E'));
    if (std::isfinite(entry.height))
        text += QStringLiteral("  H ") + MetresText(entry.height);
    if (std::isfinite(entry.distance))
        text += QStringLiteral("  D ") + MetresText(entry.distance);
    return text;
}

CContactMarks::CachedLabel& CContactMarks::Label(const Contact& entry, bool event) {
    // Drawing is the dear part of a mark: each is drawn once into a small picture, its circle
    // (centred kSpriteCentre from its left, halfway down) and its label, and kept until what it
    // shows changes, so a render of the waterfall copies the runs of pixels it drew.
    CachedLabel& cached = labels_[entry.number];
    std::uint64_t heightBits = 0, distanceBits = 0;
    std::memcpy(&heightBits, &entry.height, sizeof heightBits);
    std::memcpy(&distanceBits, &entry.distance, sizeof distanceBits);
    if (cached.image.isNull() || cached.kind != entry.kind || cached.heightBits != heightBits ||
        cached.distanceBits != distanceBits) {
        if (!metrics_) {
            font_.setPixelSize(10);
            font_.setBold(true);
            font_.setStyleStrategy(QFont::NoAntialias);
            metrics_.emplace(font_);
        }
        const QFont& font = font_;
        const QFontMetrics& metrics = *metrics_;
        const QString text = LabelOf(entry);
        const int circle = event ? 0 : 2 * kSpriteCentre;
        const QSize labelSize(metrics.horizontalAdvance(text) + 3, metrics.height());
        const QSize size(circle + labelSize.width(), std::max(circle, labelSize.height()));
        const QColor colour = event                                 ? kEventColour
                              : entry.kind == ContactKind::Proposed ? kProposedColour
                                                                    : kContactColour;
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        // Every pixel fully drawn or fully clear (no soft edges, an opaque label): a drawn pixel
        // is copied as it is, a clear one left alone.
        if (!event) {
            QImage& ring = circles_[entry.kind];
            if (ring.isNull()) {
                ring = QImage(circle, circle, QImage::Format_ARGB32_Premultiplied);
                ring.fill(Qt::transparent);
                QPainter r(&ring);
                r.setRenderHint(QPainter::Antialiasing, false);
                r.setPen(QPen(colour, 2, entry.kind == ContactKind::Proposed ? Qt::DotLine : Qt::SolidLine));
                r.drawEllipse(QPointF(kSpriteCentre, kSpriteCentre), kSpriteCentre - 1.5,
                              kSpriteCentre - 1.5);
            }
            p.drawImage(QPoint(0, (size.height() - circle) / 2), ring);
        }
        const QRect labelRect(QPoint(circle, (size.height() - labelSize.height()) / 2), labelSize);
        p.fillRect(labelRect, QColor(0, 0, 0));
        p.setFont(font);
        p.setPen(colour);
        p.drawText(labelRect, Qt::AlignCenter, text);
        p.end();
        std::vector<Run> runs;
        const int width = image.width();
        for (int y = 0; y < image.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < width;) {
                if (qAlpha(row[x]) == 0) {
                    ++x;
                    continue;
                }
                const int start = x;
                while (x < width && qAlpha(row[x]) != 0)
                    ++x;
                runs.push_back({y, start, x - start});
            }
        }
        cached = {entry.kind, heightBits, distanceBits, std::move(image), std::move(runs), 0};
    }
    return cached;
}

template <typename Visit> void CContactMarks::ForEachVisible(const Visible& visible, Visit visit) {
    ForEachVisible(visible.oldestTime - kTimeTolerance, visible.newestTime + kTimeTolerance, visit);
}

template <typename Visit> void CContactMarks::ForEachVisible(double from, double to, Visit visit) {
    if (byTimeStale_) {
        byTime_.clear();
        const auto& entries = list_.Entries();
        for (std::size_t row = 0; row < entries.size(); ++row)
            if (!std::isnan(entries[row].time))
                byTime_.emplace_back(entries[row].time, int(row));
        std::sort(byTime_.begin(), byTime_.end());
        byTimeStale_ = false;
    }
    auto it = std::lower_bound(byTime_.begin(), byTime_.end(), std::make_pair(from, -1));
    for (; it != byTime_.end() && it->first <= to; ++it)
        visit(list_.At(it->second));
}

void CContactMarks::StampPicture(QImage& picture, const QRect& clip, const IWaterfallView& view) {
    if (SourceOf(view.SonarChannel()) == ContactSource::None || list_.Count() == 0)
        return;
    // Pixels of 32 bits, as the window's pictures are, to take the marks' pixels as they are.
    if (picture.format() != QImage::Format_RGB32 && picture.format() != QImage::Format_ARGB32_Premultiplied)
        return;
    const QRect area = clip & picture.rect();
    const auto visible = VisibleLines(view);
    if (!visible || area.isEmpty())
        return;
    // The contacts' samples as last found here, brought up to date: entries gone or changed and a
    // view moved back or narrowed find them all again; lines come in at the newest edge add
    // the entries of their times; lines gone at the foot take theirs away.
    WindowMarks& marks = windows_[view.SonarChannel()];
    const double from = visible->oldestTime - kTimeTolerance, to = visible->newestTime + kTimeTolerance;
    const auto place = [&](const Contact& entry) {
        if (entry.kind == ContactKind::Event)
            return;
        if (auto at = MarkSampleIn(entry, view, *visible)) {
            at->label = &Label(entry, false);
            marks.placed.push_back(*at);
        }
    };
    if (marks.placedRewrites != rewrites_ || from < marks.placedFrom || to < marks.placedTo) {
        marks.placed.clear();
        ForEachVisible(from, to, place);
    } else {
        if (to > marks.placedTo)
            ForEachVisible(std::nextafter(marks.placedTo, to), to, place);
        // Entries added since (at the list's end) within the times placed before.
        for (int row = marks.placedRows; row < list_.Count(); ++row)
            if (const Contact& entry = list_.At(row); entry.time <= marks.placedTo)
                place(entry);
    }
    std::erase_if(marks.placed, [&](const Placed& p) { return p.serial < visible->oldest; });
    marks.placedRewrites = rewrites_;
    marks.placedRows = list_.Count();
    marks.placedFrom = from;
    marks.placedTo = to;

    // The picture's rows found once; a mark's runs copied straight into them.
    uchar* const bits = picture.bits();
    const qsizetype stride = picture.bytesPerLine();
    for (const Placed& placed : marks.placed) {
        const auto at = view.PointOf(placed.serial, placed.index);
        if (!at)
            continue;
        CachedLabel& label = *placed.label;
        // Whole pixels, as the picture's own.
        const int left = int(std::floor(at->x() + 0.5)) - kSpriteCentre;
        const int top = int(std::floor(at->y() + 0.5)) - label.image.height() / 2;
        const uchar* const spriteBits = label.image.constBits();
        const qsizetype spriteStride = label.image.bytesPerLine();
        if (area.contains(QRect(QPoint(left, top), label.image.size()))) {
            if (label.stride != stride) {
                for (Run& run : label.runs) {
                    run.to = run.y * stride + run.x * qsizetype(sizeof(QRgb));
                    run.from = run.y * spriteStride + run.x * qsizetype(sizeof(QRgb));
                }
                label.stride = stride;
            }
            uchar* const origin = bits + top * stride + left * qsizetype(sizeof(QRgb));
            for (const Run& run : label.runs) {
                // A circle's edge is two pixels at a time: copied here, not through a call.
                if (run.length == 2)
                    std::memcpy(origin + run.to, spriteBits + run.from, 2 * sizeof(QRgb));
                else
                    std::memcpy(origin + run.to, spriteBits + run.from,
                                std::size_t(run.length) * sizeof(QRgb));
            }
            continue;
        }
        // Across the picture's edge: each run cut to it.
        for (const Run& run : label.runs) {
            const int y = top + run.y;
            if (y < area.top() || y > area.bottom())
                continue;
            const int from = std::max(left + run.x, area.left());
            const int to = std::min(left + run.x + run.length, area.right() + 1);
            if (from < to)
                std::memcpy(bits + y * stride + from * qsizetype(sizeof(QRgb)),
                            spriteBits + run.y * spriteStride + (from - left) * qsizetype(sizeof(QRgb)),
                            std::size_t(to - from) * sizeof(QRgb));
        }
    }
}

void CContactMarks::PaintOverlay(QPainter& painter, const IWaterfallView& constView) {
    // PickOf and PointOf are queries; the view is not changed.
    auto& view = const_cast<IWaterfallView&>(constView);
    if (SourceOf(view.SonarChannel()) == ContactSource::None)
        return;
    const QRect picture = view.PictureRect();
    const auto visible = VisibleLines(view);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (visible)
        ForEachVisible(*visible, [&](const Contact& entry) {
            if (entry.kind != ContactKind::Event)
                return;
            const auto at = MarkPointIn(entry, view, *visible);
            if (!at)
                return;
            const QImage& label = Label(entry, true).image;
            painter.setPen(QPen(kEventColour, 1, Qt::DashLine));
            painter.drawLine(QPointF(picture.left(), at->y()), QPointF(picture.right(), at->y()));
            painter.drawImage(QPointF(picture.left() + 4, at->y() - label.height() - 1), label);
        });
    // The measuring drag under way, or the last one that went to no contact.
    const auto drawMeasure = [&](const QPointF& from, const QPointF& to, const Measurement& m) {
        painter.setPen(QPen(kMeasureColour, 1));
        painter.drawLine(from, to);
        if (m.kind == Measurement::None)
            return;
        const QString text = (m.kind == Measurement::Height ? QStringLiteral("H ") : QStringLiteral("D ")) +
                             MetresText(m.metres);
        painter.drawText(to + QPointF(6, -6), text);
    };
    if (drag_ && drag_->channel == view.SonarChannel())
        drawMeasure(drag_->from, drag_->at, Measure(view, drag_->from, drag_->at));
    else if (loose_.kind != Measurement::None && looseChannel_ == view.SonarChannel()) {
        // Its ends on their lines, as the marks are: it scrolls with the seabed, and goes once
        // either end is off the picture.
        const auto from = view.PointOf(looseFrom_.serial, looseFrom_.index);
        const auto to = view.PointOf(looseTo_.serial, looseTo_.index);
        if (from && to)
            drawMeasure(*from, *to, loose_);
    }
    painter.restore();
}

int CContactMarks::MarkAt(IWaterfallView& view, const QPointF& point) {
    const ContactSource source = SourceOf(view.SonarChannel());
    if (source == ContactSource::None)
        return 0;
    const auto pick = view.PickAt(point);
    if (!pick)
        return 0;
    Contact c;
    c.kind = ContactKind::Contact;
    c.time = pick->facts.time;
    c.side = pick->sample.side;
    c.position = pick->position; // none: kept with its time and ranges only
    c.slantRange = pick->slantRange > 0 ? pick->slantRange : Contact::kNone;
    c.groundRange = pick->groundRange;
    c.source = source;
    c.lineSerial = pick->serial;
    c.sample = pick->lineIndex;
    if (recording_)
        c.recording = recording_();
    const int number = list_.Add(std::move(c));
    windows_[view.SonarChannel()].found[number] = {pick->serial, pick->lineLength};
    store_.SaveChip(number, view.Chip(pick->serial, pick->lineIndex, 128));
    view.RequestRepaint();
    if (onMarked_)
        onMarked_(number);
    return number;
}

int CContactMarks::ContactNear(const IWaterfallView& view, const QPointF& point) {
    const auto visible = VisibleLines(view);
    return visible ? ContactNearIn(view, *visible, point) : 0;
}

int CContactMarks::ContactNearIn(const IWaterfallView& view, const Visible& visible, const QPointF& point) {
    int best = 0;
    double bestDistance = kGrabRadius;
    ForEachVisible(visible, [&](const Contact& entry) {
        if (entry.kind == ContactKind::Event)
            return;
        if (const auto at = MarkPointIn(entry, view, visible)) {
            const double d = Length(*at - point);
            if (d <= bestDistance) {
                bestDistance = d;
                best = entry.number;
            }
        }
    });
    return best;
}

CContactMarks::Measurement CContactMarks::Measure(const IWaterfallView& view, const QPointF& from,
                                                  const QPointF& to) {
    Measurement m;
    const auto end = view.PickAt(to);
    const auto start = view.PickAt(from);
    if (!end || !start)
        return m;
    const int fromContact = ContactNear(view, from);
    if (const Contact* target = list_.Find(fromContact)) {
        // From the contact out to its shadow's far end on the same side: H = altitude x shadow
        // length / slant range to the shadow's end, all slant ranges (geo::ShadowHeight).
        const double contactSlant =
            std::isfinite(target->slantRange) ? target->slantRange : start->slantRange;
        if (target->side && end->sample.side == *target->side && end->slantRange > contactSlant &&
            end->facts.nav) {
            const double height =
                geo::ShadowHeight(end->facts.nav->altitude, end->slantRange - contactSlant, end->slantRange);
            if (std::isfinite(height))
                return {Measurement::Height, height, fromContact};
        }
    }
    if (start->position && end->position) {
        m.kind = Measurement::Distance;
        m.metres = geo::Distance(*start->position, *end->position);
        m.contact = fromContact != 0 ? fromContact : ContactNear(view, to);
    }
    return m;
}

bool CContactMarks::OnGesture(const WaterfallGesture& gesture, IWaterfallView& view) {
    if (SourceOf(view.SonarChannel()) == ContactSource::None)
        return false;
    switch (gesture.kind) {
    case WaterfallGesture::DoubleClick:
        return MarkAt(view, gesture.at) != 0;
    case WaterfallGesture::Key:
        return gesture.key == Qt::Key_M && MarkAt(view, gesture.at) != 0;
    case WaterfallGesture::DragMove:
        drag_ = Drag{view.SonarChannel(), gesture.from, gesture.at};
        view.RequestRepaint();
        return true;
    case WaterfallGesture::DragEnd: {
        drag_.reset();
        const Measurement m = Measure(view, gesture.from, gesture.at);
        loose_ = {};
        if (m.kind == Measurement::Height)
            list_.SetHeight(m.contact, m.metres);
        else if (m.kind == Measurement::Distance && m.contact != 0)
            list_.SetDistance(m.contact, m.metres);
        else if (m.kind == Measurement::Distance) {
            // A distance has both ends on lines (their places measured it).
            const auto from = view.PickAt(gesture.from);
            const auto to = view.PickAt(gesture.at);
            if (from && to) {
                loose_ = m;
                looseChannel_ = view.SonarChannel();
                looseFrom_ = {from->serial, from->lineIndex + 0.5, nullptr};
                looseTo_ = {to->serial, to->lineIndex + 0.5, nullptr};
            }
        }
        view.RequestRepaint();
        return true;
    }
    }
    return false;
}
