#include "imagery/CursorReadout.h"

#include "nav/PositionFormat.h"

#include <cmath>

namespace readout {
namespace {

QString Metres(double value) {
    return std::isfinite(value) ? QString::asprintf("%.1f m", value) : QStringLiteral("-- m");
}

} // namespace

QString TimeOfDay(double secondsSince1970) {
    if (!std::isfinite(secondsSince1970))
        return QStringLiteral("--:--:--");
    const double day = std::fmod(secondsSince1970, 86400.0);
    const double inDay = day < 0 ? day + 86400.0 : day;
    const auto hundredths = static_cast<long long>(std::floor(inDay * 100.0));
    const long long seconds = hundredths / 100;
    return QString::asprintf("%02lld:%02lld:%02lld.%02lld", seconds / 3600, seconds / 60 % 60, seconds % 60,
                             hundredths % 100);
}

QString SideScan(const WaterfallPick& pick, int positionFormat) {
    QString text = pick.sample.side == geo::Side::Port ? QStringLiteral("Port") : QStringLiteral("Stbd");
    if (pick.facts.SlantPerSample() > 0) {
        text += QStringLiteral("  Slant ") + Metres(pick.slantRange);
        text += QStringLiteral("  Ground ") + Metres(pick.groundRange);
    } else {
        text += QStringLiteral("  no range");
    }
    if (pick.position) {
        text += QStringLiteral("  ") +
                CPositionFormat::Degrees(pick.position->latitude, CPositionFormat::Latitude, positionFormat);
        text += QStringLiteral("  ") + CPositionFormat::Degrees(pick.position->longitude,
                                                                CPositionFormat::Longitude, positionFormat);
    } else {
        text += QStringLiteral("  no position");
    }
    text += QStringLiteral("  ") + TimeOfDay(pick.facts.time);
    if (pick.facts.nav) {
        const geo::NavFix& nav = *pick.facts.nav;
        text += QString::asprintf("  Hdg %.1f", nav.heading);
        text += QStringLiteral("  Depth ") + Metres(nav.depth);
        text += QStringLiteral("  Alt ") + Metres(nav.altitude);
    }
    return text;
}

QString Profiler(const WaterfallPick& pick) {
    const double perSample = pick.facts.SlantPerSample();
    if (!(perSample > 0))
        return QStringLiteral("no range  ") + TimeOfDay(pick.facts.time);
    // The depth is the one-way range; the two-way time is that range there and back.
    const double depth = pick.slantRange;
    const double twoWayMs = 2.0 * depth / geo::kSoundSpeed * 1000.0;
    return QString::asprintf("TWT %.3f ms  Depth %.2f m below the transducer  ", twoWayMs, depth) +
           TimeOfDay(pick.facts.time);
}

} // namespace readout
