#pragma once
// The contacts on the side-scan waterfalls: a numbered mark on each contact of that waterfall and
// a line across at each event, scrolling with the seabed (found again by their line, or by their
// time in a recording played anew); a double-click or the key M marks a contact at the sample;
// a measuring drag from a contact to the far end of its shadow gives its height, any other drag
// a distance, put on the contact at either end of it.
//
// One object serves every window it is added to; it learns about each from the view it is given
// and keeps what it found there by the window's sonar channel (the console has one window a
// channel). The contacts' marks go into the window's picture once a render (StampPicture), copied
// from a picture of each mark made once; events and measurements are painted over it.

#include "contacts/ContactList.h"
#include "imagery/WaterfallOverlay.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

class CContactStore;

class CContactMarks : public IWaterfallOverlay {
public:
    // A press this close to a mark starts on that contact (pixels).
    static constexpr double kGrabRadius = 10.0;
    // A line whose time is this close to a contact's is the contact's line (s): the files keep
    // times to the millisecond, and pings come no faster than a few hundred a second.
    static constexpr double kTimeTolerance = 0.002;
    // A contact's circle is centred this far from its picture's left edge (pixels).
    static constexpr int kSpriteCentre = 7;

    // recording: the file name entries made now carry ("" when live).
    CContactMarks(CContactList& list, CContactStore& store, std::function<std::string()> recording = {});

    // Events' lines and the measuring drag; the contacts' marks go into the picture itself.
    void PaintOverlay(QPainter& painter, const IWaterfallView& view) override;
    bool OnGesture(const WaterfallGesture& gesture, IWaterfallView& view) override;
    // The contacts' marks (circle and label), their pixels copied into the picture.
    void StampPicture(QImage& picture, const QRect& clip, const IWaterfallView& view) override;
    std::uint64_t StampChanges() const override { return changes_; }

    // Told the number of every contact marked here (the Contacts window shows it).
    void SetMarkedListener(std::function<void(int number)> listener) { onMarked_ = std::move(listener); }

    // The waterfall a sonar channel's window shows; None for the profiler's.
    static ContactSource SourceOf(int channel);

    // Marks a contact at a point of the view, as a double-click does; its number, or 0 when no
    // side-scan sample is there.
    int MarkAt(IWaterfallView& view, const QPointF& point);
    // Where the entry's mark is on the view now (for an event: its line at the picture's middle).
    std::optional<QPointF> MarkPoint(const Contact& entry, const IWaterfallView& view);
    // The contact whose mark is nearest point within kGrabRadius, 0 for none.
    int ContactNear(const IWaterfallView& view, const QPointF& point);

    // What a measuring drag from `from` to `to` gives: a height when it starts on a contact and
    // ends farther out on the same side, else a distance between the two samples' places.
    struct Measurement {
        enum Kind { None, Height, Distance } kind = None;
        double metres = 0;
        int contact = 0; // the contact it belongs to, 0 for none
    };
    Measurement Measure(const IWaterfallView& view, const QPointF& from, const QPointF& to);
    // The last measurement that belonged to no contact, shown until the next drag, its ends
    // scrolling with the seabed.
    const Measurement& LooseMeasurement() const { return loose_; }

    // The text beside a contact's mark: "12", with its height and distance when measured.
    static QString LabelOf(const Contact& entry);

private:
    struct Visible {
        std::uint64_t oldest = 0, newest = 0;
        double oldestTime = 0, newestTime = 0;
    };
    struct Found {
        std::uint64_t serial = 0;
        std::uint32_t lineLength = 0;
    };
    // Where a search found nothing, and the lines it looked through.
    struct NotFound {
        std::uint64_t oldest = 0, newest = 0;
        double newestTime = 0;
    };
    struct CachedLabel;
    // A contact's sample on its line, and its mark.
    struct Placed {
        std::uint64_t serial = 0;
        double index = 0; // the sample's middle
        CachedLabel* label = nullptr;
    };
    struct WindowMarks {
        std::unordered_map<int, Found> found;
        std::unordered_map<int, NotFound> notFound;
        // The contacts last stamped here, the list's rewrites and length then, and the times
        // their lines span.
        std::vector<Placed> placed;
        std::uint64_t placedRewrites = ~std::uint64_t{0};
        int placedRows = 0;
        double placedFrom = 0, placedTo = 0;
    };
    std::optional<Visible> VisibleLines(const IWaterfallView& view) const;
    std::optional<Found> LineOf(const Contact& entry, const IWaterfallView& view, const Visible& visible);
    std::optional<QPointF> MarkPointIn(const Contact& entry, const IWaterfallView& view,
                                       const Visible& visible);
    std::optional<Placed> MarkSampleIn(const Contact& entry, const IWaterfallView& view,
                                       const Visible& visible);
    int ContactNearIn(const IWaterfallView& view, const Visible& visible, const QPointF& point);
    // The entries whose time lies within the visible lines' (and a tolerance), by row.
    template <typename Visit> void ForEachVisible(const Visible& visible, Visit visit);
    template <typename Visit> void ForEachVisible(double fromTime, double toTime, Visit visit);
    CachedLabel& Label(const Contact& entry, bool event);

    CContactList& list_;
    CContactStore& store_;
    std::function<std::string()> recording_;
    std::function<void(int)> onMarked_;
    // The line each entry was found on, by window (channel) and number. A line keeps its serial
    // for the whole run, so once found an entry needs no search while that line is on screen.
    std::map<int, WindowMarks> windows_;
    // A mark's picture, and what it was drawn from (the figures compared as bits, NaN too);
    // its drawn pixels as runs along its rows, to be copied.
    struct Run {
        int y, x, length;
        qsizetype to = 0,
                  from = 0; // its first pixel's byte in the picture from the mark's corner, in the mark
    };
    struct CachedLabel {
        ContactKind kind = ContactKind::Contact;
        std::uint64_t heightBits = 0, distanceBits = 0;
        QImage image;
        std::vector<Run> runs;
        qsizetype stride = 0; // the picture's row the runs' places were worked out for
    };
    std::unordered_map<int, CachedLabel> labels_;
    // The circles every mark of a kind shares (contact, proposed), drawn once.
    std::map<ContactKind, QImage> circles_;
    QFont font_;
    std::optional<QFontMetrics> metrics_;
    // Rows of the list by time (entries without a time left out), made again after a change.
    std::vector<std::pair<double, int>> byTime_;
    bool byTimeStale_ = true;
    std::uint64_t changes_ = 0;  // every change of the list
    std::uint64_t rewrites_ = 0; // every change but an entry added at its end
    struct Drag {
        int channel = -1;
        QPointF from, at;
    };
    std::optional<Drag> drag_;
    Measurement loose_;
    int looseChannel_ = -1;
    Placed looseFrom_, looseTo_; // its ends' samples
};
