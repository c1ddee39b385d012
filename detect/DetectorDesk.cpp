#include "detect/DetectorDesk.h"

#include "contacts/ContactList.h"
#include "link/DisplayRouting.h"
#include "settings/ExtraSettings.h"
#include "settings/Layback.h"

#include <QMetaObject>
#include <QPointer>
#include <cmath>

namespace {

// The side-scan channels of the display routing, in the worker's numbering.
int WorkerChannel(int channel) {
    switch (channel) {
    case kSonarChannelHighFrequency:
        return 0;
    case kSonarChannelLowFrequency:
        return 1;
    default:
        return -1;
    }
}

} // namespace

CDetectorDesk::CDetectorDesk(CExtraSettings& extras, CContactList& list, QObject* parent)
    : QObject(parent), extras_(extras), list_(list), worker_([this] {
          // On the worker's thread: only post.
          QMetaObject::invokeMethod(this, &CDetectorDesk::TakeProposals, Qt::QueuedConnection);
      }) {
    enabled_ = extras_.Flag(kEnabledKey, false);
    options_.sensitivity = extras_.Number(kSensitivityKey, 0.5, 0.0, 1.0);
    options_.layback = LaybackOf(extras_);
    worker_.SetOptions(options_);
}

void CDetectorDesk::SetEnabled(bool on) {
    if (on == enabled_) {
        return;
    }
    enabled_ = on;
    extras_.SetFlag(kEnabledKey, on);
    if (!on) {
        // What the worker still holds is dropped with the restart's proposals.
        discard_ = true;
        worker_.Restart();
        worker_.Drain();
        worker_.Take();
        discard_ = false;
    }
}

void CDetectorDesk::SetSensitivity(double sensitivity) {
    options_.sensitivity = std::clamp(std::isfinite(sensitivity) ? sensitivity : 0.5, 0.0, 1.0);
    extras_.SetNumber(kSensitivityKey, options_.sensitivity);
    worker_.SetOptions(options_);
}

void CDetectorDesk::Restart() {
    if (enabled_) {
        worker_.Restart();
    }
}

void CDetectorDesk::OnSonarLine(int channel, const std::uint8_t* bytes, std::uint32_t count,
                                const geo::LineFacts& facts) {
    const int c = WorkerChannel(channel);
    if (!enabled_ || c < 0 || facts.samplesPerSide == 0 || count < 2 * facts.samplesPerSide) {
        return;
    }
    worker_.Submit(c, bytes, count, facts);
}

void CDetectorDesk::Settle() {
    worker_.Drain();
    TakeProposals();
}

void CDetectorDesk::TakeProposals() {
    for (const detect::Proposal& p : worker_.Take()) {
        if (discard_ || !enabled_) {
            continue;
        }
        const detect::Detection& d = p.detection;
        Contact c;
        c.time = d.time;
        c.side = d.side;
        c.position = d.position;
        c.slantRange = d.slantRange;
        c.groundRange = d.groundRange;
        c.source = p.channel == 0 ? ContactSource::HighFrequency : ContactSource::LowFrequency;
        c.height = std::isfinite(d.height) ? d.height : Contact::kNone;
        c.sample = d.lineIndex; // the mark finds its line by the time
        char note[80];
        std::snprintf(note, sizeof note, "detector score %.2f, %d pings", d.score, d.pings);
        c.note = note;
        list_.AddProposed(std::move(c));
    }
}
